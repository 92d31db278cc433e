#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>

class QGroupBox;
class QLabel;
class QLineEdit;

namespace quillon {
class HexEditorEx;
}

namespace quillon::app {

// The information panel on the left of the main window: what the main window knows of the open
// document (name, folder, short name, size, position) and the selected bytes read as one number
// in the Windows and the Motorola byte order. Display only. It starts hidden; the main window's
// Information command shows and hides it.
class ValuePanel : public QWidget {
    Q_OBJECT

public:
    static constexpr int kDesignWidth = 193;

    explicit ValuePanel(HexEditorEx& editor, QWidget* parent = nullptr);

    // The texts of the file group, as the main window prepares them.
    void SetFileFacts(const QString& shownName, const QString& folder, const QString& dosName,
                      const QString& sizeText, const QString& sizeBytesText);
    // The position group, always in decimal.
    void SetPositions(std::int32_t position, std::int32_t total);

    // Value >= 0: shows it with at least `digits` hexadecimal digits. Value < 0: reads the
    // selection (or the caret's byte) of the editor whenever the document is not empty.
    void UpdateValues(std::int32_t value, int digits);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct ValueGroup {
        QLineEdit* hex;
        QLineEdit* decimal;
        QLineEdit* bits;
        QLineEdit* character;
    };

    void BuildFileGroup();
    void BuildPositionGroup();
    ValueGroup BuildValueGroup(const char* name, const QString& title, int top, const char* suffix);
    QGroupBox* MakeGroupBox(const char* name, const QString& title, int top, int height);
    class ValueLabel;
    // A value label on the row `top`, after its caption when it has one.
    ValueLabel* MakeValueLabel(QGroupBox* group, const char* name, int top, const QString& caption);
    // Keeps the group boxes as wide as the panel and the values at their right edge.
    void pInfoResize();

    HexEditorEx& editor_;
    QGroupBox* fileGroup_ = nullptr;
    QGroupBox* positionGroup_ = nullptr;
    QGroupBox* windowsGroup_ = nullptr;
    QGroupBox* motorolaGroup_ = nullptr;
    ValueLabel* fileName_ = nullptr;
    ValueLabel* fileDir_ = nullptr;
    ValueLabel* dosFileName_ = nullptr;
    ValueLabel* fileSize_ = nullptr;
    ValueLabel* fileSizeBytes_ = nullptr;
    ValueLabel* position_ = nullptr;
    ValueLabel* allPositions_ = nullptr;
    ValueGroup windows_{};
    ValueGroup motorola_{};
};

} // namespace quillon::app
