#pragma once

#include <QDialog>
#include <QPushButton>
#include <exception>
#include <functional>

#include "editor/core/hex_color.h"

class QCheckBox;

namespace quillon {
class HexEditorEx;
}

namespace quillon::app {

class SettingsFile;

// A small button showing a colour; clicking it opens the colour dialog, and a colour chosen
// there is reported through OnChange. Its tag says which editor colour it stands for.
class ColorPickButton : public QPushButton {
    Q_OBJECT

public:
    explicit ColorPickButton(int tag, QWidget* parent = nullptr);

    int Tag() const { return tag_; }
    Color SelectedColor() const { return color_; }
    // Shows the colour without reporting it.
    void SetSelectedColor(Color color);
    // What choosing a colour in the dialog does: shows it and reports it.
    void ChooseColor(Color color);

    std::function<void(ColorPickButton& picker)> OnChange;

private:
    void OpenColorDialog();
    void ShowSwatch();

    int tag_;
    Color color_ = clBlack;
};

// The options: the editor's ten colours, grid lines and the 3D gutter. Every change goes to the
// editor at once and is written to the settings file; there is no apply or cancel step.
class OptionsDialog : public QDialog {
    Q_OBJECT

public:
    using ErrorEvent = std::function<void(const std::exception& error)>;

    // Takes the editor's current colours and switches, so build it after the settings have
    // been loaded.
    OptionsDialog(HexEditorEx& editor, SettingsFile& settings, QWidget* parent = nullptr);

    ColorPickButton* Picker(int tag) const;

    // A setting that could not be written; unset, the error is shown in a critical box.
    ErrorEvent OnError;

private:
    void BuildControls();
    void FormCreate();
    void sColorSelect1Change(ColorPickButton& picker);
    void sCheckBox1Click(bool checked);
    void sCheckBox2Click(bool checked);
    void WriteSetting(const QString& key, const QString& value);

    HexEditorEx& editor_;
    SettingsFile& settings_;
    ColorPickButton* pickers_[10] = {};
    QCheckBox* gridLines_ = nullptr;
    QCheckBox* gutter3D_ = nullptr;
};

} // namespace quillon::app
