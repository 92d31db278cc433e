// The options dialog: what it shows at start, and each change reaching the editor and the file.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <memory>

#include "app/options_dialog.h"
#include "app/settings_file.h"
#include "editor/widget/hex_editor_ex.h"

namespace quillon::app {
namespace {

// The dialog is built on first use, so a test can set the editor first; it is declared last and so
// destroyed before the editor and settings file it was given.
class OptionsDialogTest : public ::testing::Test {
protected:
    OptionsDialog& Dialog() {
        if (!dialog) {
            dialog = std::make_unique<OptionsDialog>(editor, settings);
        }
        return *dialog;
    }
    QString Stored(const QString& key) { return settings.ReadString("View", key, "<none>"); }
    QCheckBox* CheckBox(const char* name) { return Dialog().findChild<QCheckBox*>(name); }

    QTemporaryDir folder;
    // Declared after folder, so the temporary folder exists when the file object is made; nothing
    // is written until a choice is made.
    SettingsFile settings{folder.filePath("Options.ini")};
    HexEditorEx editor;
    std::unique_ptr<OptionsDialog> dialog;
};

TEST_F(OptionsDialogTest, TheHexTextColourSetsBothColumnsAndWritesColors1) {
    Dialog().Picker(1)->ChooseColor(clRed);
    EXPECT_EQ(editor.Colors().EvenColumn(), clRed);
    EXPECT_EQ(editor.Colors().OddColumn(), clRed);
    EXPECT_EQ(Stored("Colors1"), "clRed");
}

TEST_F(OptionsDialogTest, EachPickerSetsItsColourAndWritesItsKey) {
    const Color chosen = 0x00123456;
    // Tags run from 0 while object names count from 1, so tag 2 is sColorSelect3; each tag gets a
    // distinct colour so a crossed key would show.
    for (int tag = 0; tag < kColorSettingCount; ++tag) {
        ColorPickButton* picker =
            Dialog().findChild<ColorPickButton*>(QStringLiteral("sColorSelect%1").arg(tag + 1));
        ASSERT_NE(picker, nullptr) << tag;
        EXPECT_EQ(picker->Tag(), tag);
        picker->ChooseColor(chosen + static_cast<Color>(tag));
        EXPECT_EQ(EditorColor(editor, tag), chosen + static_cast<Color>(tag)) << tag;
        // These colours are stored as $ and eight uppercase hex digits: tag 2 gives 0x00123458,
        // stored as "$00123458", where clRed above was stored by name.
        EXPECT_EQ(Stored(ColorSettingKey(tag)),
                  QStringLiteral("$%1")
                      .arg(chosen + static_cast<Color>(tag), 8, 16, QChar('0'))
                      .toUpper())
            << tag;
    }
}

TEST_F(OptionsDialogTest, StartsWithTheEditorsColoursAndSwitchesAndWritesNothing) {
    editor.Colors().SetBackground(clCream);
    editor.SetFontColor(clMaroon);
    editor.SetDrawGridLines(true);
    editor.SetDrawGutter3D(false);

    // The pickers and boxes start from the editor: picker 2 is the background, picker 0 the font
    // colour, sCheckBox1 the grid lines and sCheckBox2 the 3D gutter.
    EXPECT_EQ(Dialog().Picker(2)->SelectedColor(), clCream);
    EXPECT_EQ(Dialog().Picker(0)->SelectedColor(), clMaroon);
    EXPECT_EQ(Dialog().Picker(1)->SelectedColor(), editor.Colors().EvenColumn());
    EXPECT_TRUE(CheckBox("sCheckBox1")->isChecked());
    EXPECT_FALSE(CheckBox("sCheckBox2")->isChecked());
    // Showing the current values must not create the settings file.
    EXPECT_FALSE(QFile::exists(settings.Path()));
}

TEST_F(OptionsDialogTest, CheckBoxesSwitchGridAndGutterAndWriteTheirKeys) {
    editor.SetDrawGridLines(false);
    editor.SetDrawGutter3D(true);

    // Each click flips the switch on the editor and writes it as "1" or "0" at once.
    CheckBox("sCheckBox1")->click();
    EXPECT_TRUE(editor.DrawGridLines());
    EXPECT_EQ(Stored("ShowGrid"), "1");

    CheckBox("sCheckBox2")->click();
    EXPECT_FALSE(editor.DrawGutter3D());
    EXPECT_EQ(Stored("ShowGutter"), "0");

    CheckBox("sCheckBox1")->click();
    EXPECT_FALSE(editor.DrawGridLines());
    EXPECT_EQ(Stored("ShowGrid"), "0");
}

TEST_F(OptionsDialogTest, AFailedWriteIsReportedAndTheColourStaysApplied) {
    // A plain file named Data stands where the settings folder would be, so writing
    // Data/Options.ini fails.
    QFile blocker(folder.filePath("Data"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SettingsFile unwritable(folder.filePath("Data/Options.ini"));
    OptionsDialog options(editor, unwritable);
    QString reported;
    options.OnError = [&](const std::exception& error) {
        reported = error.what();
    };

    // Picker 5 is the offset colour; it reaches the editor although the write fails, and OnError
    // gets an exception whose text holds the path.
    options.Picker(5)->ChooseColor(clLime);

    EXPECT_EQ(editor.Colors().Offset(), clLime);
    EXPECT_TRUE(reported.contains(unwritable.Path())) << reported.toStdString();
}

TEST_F(OptionsDialogTest, HasItsCaptionsHintsAndFixedSize) {
    EXPECT_EQ(Dialog().windowTitle(), "Опции");
    EXPECT_EQ(Dialog().size(), QSize(499, 336));
    // Equal minimum and maximum sizes keep the dialog at 499 by 336.
    EXPECT_EQ(Dialog().minimumSize(), Dialog().maximumSize());
    auto* pages = Dialog().findChild<QTabWidget*>();
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->count(), 1);
    EXPECT_EQ(pages->tabText(0), "Вид");
    EXPECT_EQ(Dialog().Picker(7)->toolTip(), "Тукущая позиция");
    EXPECT_EQ(Dialog().Picker(4)->toolTip(), "Фон изменённого текста");
    auto* label = Dialog().findChild<QLabel*>("sLabel2");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "Текст Hex значений");
    // The label is tied as buddy to picker 1, the hex text colour.
    EXPECT_EQ(label->buddy(), Dialog().Picker(1));
    EXPECT_EQ(CheckBox("sCheckBox1")->text(), "Показывать разделители");
    EXPECT_EQ(CheckBox("sCheckBox2")->text(), "Показывать колонки");
    auto* close = Dialog().findChild<QPushButton*>("sBitBtn1");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text(), "Закрыть");
    EXPECT_EQ(close->toolTip(), "Закрыть опции");
}

} // namespace
} // namespace quillon::app
