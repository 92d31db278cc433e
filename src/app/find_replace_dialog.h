#pragma once

#include <chrono>
#include <memory>

#include <QDialog>

#include "app/find_replace.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace quillon {

class HexEditorEx;

// "Поиск / Замена": finds a text or hexadecimal byte string in the editor and replaces it once or
// everywhere. Created once with the main window and shown on demand; Find next repeats the last
// search without showing it.
class FindReplaceDialog : public QDialog, private app::FindMessages {
    Q_OBJECT

public:
    // How Replace All shares the time with the event loop: pending events run at most every
    // eventInterval, and a progress box with a cancel button appears after progressDelay.
    struct ReplaceAllPacing {
        std::chrono::milliseconds eventInterval{20};
        std::chrono::milliseconds progressDelay{500};
    };

    FindReplaceDialog(HexEditorEx& editor, QWidget* parent);
    ~FindReplaceDialog() override;

    // Empties both texts and shows the dialog (modal) for finding or for replacing.
    void ShowFindDialog(bool replace);
    // Repeats the search after the current selection with the dialog's texts and options, in
    // find mode, without showing the dialog.
    void FindNext();

    const ReplaceAllPacing& Pacing() const { return pacing_; }
    void SetPacing(const ReplaceAllPacing& pacing) { pacing_ = pacing; }

private:
    class ReplaceAllPump;

    void BuildControls();
    void PlaceControls(bool replace);
    void CenterOnScreen();
    void FindClicked();
    void ReplaceAllClicked();
    // One command; errors the editor raises end it in the critical box, as every command's do.
    bool RunSearch(bool replaceAll);
    void TakeOptions();
    QWidget* MessageParent();

    void ShowError(const std::string& text) override;
    void ShowInformation(const std::string& text) override;

    app::FindReplace command_;
    ReplaceAllPacing pacing_;

    QGroupBox* searchGroup_ = nullptr;
    QLabel* findLabel_ = nullptr;
    QLineEdit* findEdit_ = nullptr;
    QLabel* replaceLabel_ = nullptr;
    QLineEdit* replaceEdit_ = nullptr;
    QGroupBox* optionsGroup_ = nullptr;
    QCheckBox* inSelectionBox_ = nullptr;
    QCheckBox* ignoreCaseBox_ = nullptr;
    QGroupBox* kindGroup_ = nullptr;
    QRadioButton* textKind_ = nullptr;
    QRadioButton* hexKind_ = nullptr;
    QPushButton* findButton_ = nullptr;
    QPushButton* replaceAllButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
};

} // namespace quillon
