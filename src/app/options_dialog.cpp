/*
 * Builds the options dialog: one tab holding a grid of colour pickers and two check boxes, plus a
 * Close button. The constructor builds the controls, then FormCreate fixes the size, centres the
 * dialog and fills the controls from the editor. After that, each picker's OnChange and each box's
 * click applies the value to the editor at once and writes it under "View" in the settings file. A
 * failed write goes to OnError, or to a critical box when OnError is unset. Loading uses
 * SetSelectedColor and setChecked, which raise neither OnChange nor clicked, so opening the dialog
 * writes nothing back.
 */
#include "app/options_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/settings_file.h"
#include "editor/widget/hex_colors.h"
#include "editor/widget/hex_editor_ex.h"

namespace quillon::app {

namespace {

constexpr int kClientWidth = 499;
constexpr int kClientHeight = 336;
constexpr int kRowsPerColumn = 5;
// The swatch drawn inside each picker; kPickerSize leaves a margin around it.
const QSize kSwatchSize(28, 12);
const QSize kPickerSize(44, 22);

// The labels of the pickers, by tag; each is also its picker's hint.
const char* const kColorLabels[kColorSettingCount] = {
    "Текст",
    "Текст Hex значений",
    "Фон",
    "Изменённый текст",
    "Фон изменённого текста",
    "Позиция",
    "Фон позиции",
    "Тукущая позиция",
    "Фон текущей позиции",
    "Разделитель",
};

// The tool tip shows on hover and the status tip in the window's status bar.
void SetHint(QWidget* widget, const QString& hint) {
    widget->setToolTip(hint);
    widget->setStatusTip(hint);
}

} // namespace

ColorPickButton::ColorPickButton(int tag, QWidget* parent) : QPushButton(parent), tag_(tag) {
    // Names run from sColorSelect1 upward, so tag 0 gets sColorSelect1.
    setObjectName(QStringLiteral("sColorSelect%1").arg(tag + 1));
    setProperty("Tag", tag);
    // Without this, Enter pressed anywhere in the dialog could click a focused picker and open the
    // colour dialog.
    setAutoDefault(false);
    setFixedSize(kPickerSize);
    setIconSize(kSwatchSize);
    ShowSwatch();
    connect(this, &QPushButton::clicked, this, &ColorPickButton::OpenColorDialog);
}

void ColorPickButton::SetSelectedColor(Color color) {
    color_ = color;
    ShowSwatch();
}

void ColorPickButton::ChooseColor(Color color) {
    SetSelectedColor(color);
    if (OnChange) {
        OnChange(*this);
    }
}

void ColorPickButton::OpenColorDialog() {
    // The dialog starts on the current colour, resolved against the button's palette, and its
    // title is the tooltip, which is the picker's label. An invalid result means the user
    // cancelled, and then nothing changes.
    const QColor chosen = QColorDialog::getColor(ResolveColor(color_, palette()), this, toolTip());
    if (chosen.isValid()) {
        ChooseColor(Rgb(static_cast<std::uint8_t>(chosen.red()),
                        static_cast<std::uint8_t>(chosen.green()),
                        static_cast<std::uint8_t>(chosen.blue())));
    }
}

// Redraws the icon from color_, so every colour change must come through here to show.
void ColorPickButton::ShowSwatch() {
    QPixmap swatch(kSwatchSize);
    swatch.fill(ResolveColor(color_, palette()));
    QPainter painter(&swatch);
    painter.setPen(palette().color(QPalette::Shadow));
    // A pixmap rectangle drawn with a pen falls one pixel outside on the right and bottom.
    // Shrinking it by one keeps the 28x12 border inside the pixmap.
    painter.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    // Painting must end before the pixmap becomes the icon.
    painter.end();
    setIcon(QIcon(swatch));
}

OptionsDialog::OptionsDialog(HexEditorEx& editor, SettingsFile& settings, QWidget* parent)
    : QDialog(parent), editor_(editor), settings_(settings) {
    setObjectName("TForm4");
    setWindowTitle("Опции");
    BuildControls();
    FormCreate();
}

ColorPickButton* OptionsDialog::Picker(int tag) const {
    return tag >= 0 && tag < kColorSettingCount ? pickers_[tag] : nullptr;
}

void OptionsDialog::BuildControls() {
    auto* pages = new QTabWidget(this);
    pages->setObjectName("sPageControl1");
    auto* viewPage = new QWidget(pages);
    viewPage->setObjectName("sTabSheet1");
    pages->addTab(viewPage, "Вид");

    auto* colors = new QGroupBox("Цвета", viewPage);
    colors->setObjectName("sGroupBox1");
    auto* colorGrid = new QGridLayout(colors);
    colorGrid->setHorizontalSpacing(8);
    colorGrid->setContentsMargins(8, 8, 8, 8);
    // Pickers fill columns of kRowsPerColumn rows, each picker beside its label. Tag 7, for
    // example, goes to row 7 % 5 = 2 and column 7 / 5 * 2 = 2, with its label in column 3.
    for (int tag = 0; tag < kColorSettingCount; ++tag) {
        const QString text = kColorLabels[tag];
        auto* picker = new ColorPickButton(tag, colors);
        SetHint(picker, text);
        // Every picker shares one handler, which tells the colours apart by the picker's tag.
        picker->OnChange = [this](ColorPickButton& changed) {
            sColorSelect1Change(changed);
        };
        auto* label = new QLabel(text, colors);
        label->setObjectName(QStringLiteral("sLabel%1").arg(tag + 1));
        label->setBuddy(picker);
        const int row = tag % kRowsPerColumn;
        const int column = tag / kRowsPerColumn * 2;
        colorGrid->addWidget(picker, row, column);
        colorGrid->addWidget(label, row, column + 1);
        pickers_[tag] = picker;
    }
    // Columns 1 and 3 hold the labels and take the spare width, so the pickers keep their fixed
    // size.
    colorGrid->setColumnStretch(1, 1);
    colorGrid->setColumnStretch(3, 1);

    gridLines_ = new QCheckBox("Показывать разделители", viewPage);
    gridLines_->setObjectName("sCheckBox1");
    connect(gridLines_, &QCheckBox::clicked, this, &OptionsDialog::sCheckBox1Click);
    gutter3D_ = new QCheckBox("Показывать колонки", viewPage);
    gutter3D_->setObjectName("sCheckBox2");
    connect(gutter3D_, &QCheckBox::clicked, this, &OptionsDialog::sCheckBox2Click);

    auto* pageLayout = new QVBoxLayout(viewPage);
    pageLayout->setContentsMargins(8, 8, 8, 8);
    pageLayout->addWidget(colors);
    pageLayout->addWidget(gridLines_);
    pageLayout->addWidget(gutter3D_);
    pageLayout->addStretch();

    auto* close = new QPushButton("Закрыть", this);
    close->setObjectName("sBitBtn1");
    SetHint(close, "Закрыть опции");
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages);
    layout->addLayout(buttons);
}

void OptionsDialog::FormCreate() {
    setFixedSize(kClientWidth, kClientHeight);
    // Centres on the primary screen's free area. With 1920x1040 free at 0,0, the dialog goes to
    // ((1920-499)/2, (1040-336)/2) = (710, 352). With no screen, Qt's own position stays.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        move(available.x() + (available.width() - width()) / 2,
             available.y() + (available.height() - height()) / 2);
    }
    for (int tag = 0; tag < kColorSettingCount; ++tag) {
        // SetSelectedColor shows the colour without calling OnChange, so loading does not write to
        // the settings.
        pickers_[tag]->SetSelectedColor(EditorColor(editor_, tag));
    }
    gridLines_->setChecked(editor_.DrawGridLines());
    gutter3D_->setChecked(editor_.DrawGutter3D());
}

void OptionsDialog::sColorSelect1Change(ColorPickButton& picker) {
    // The editor changes first. If the write below fails, the new colour stays on screen but is
    // not saved.
    SetEditorColor(editor_, picker.Tag(), picker.SelectedColor());
    WriteSetting(ColorSettingKey(picker.Tag()),
                 QString::fromStdString(ColorToString(picker.SelectedColor())));
}

void OptionsDialog::sCheckBox1Click(bool checked) {
    editor_.SetDrawGridLines(checked);
    // Switches are stored as "1" or "0".
    WriteSetting("ShowGrid", checked ? "1" : "0");
}

void OptionsDialog::sCheckBox2Click(bool checked) {
    editor_.SetDrawGutter3D(checked);
    WriteSetting("ShowGutter", checked ? "1" : "0");
}

// The change stays applied to the editor when it cannot be written.
void OptionsDialog::WriteSetting(const QString& key, const QString& value) {
    // Only std::exception is caught, so other throws pass through to the caller.
    try {
        settings_.WriteSetting("View", key, value);
    } catch (const std::exception& error) {
        if (OnError) {
            OnError(error);
        } else {
            QMessageBox::critical(this, "Quillon", QString::fromUtf8(error.what()));
        }
    }
}

} // namespace quillon::app
