// The settings file as the window reads it at start and writes it on each change.
#include <QFileInfo>

#include "app/options_dialog.h"
#include "main_window_fixture.h"

namespace quillon::app::testing {
namespace {

TEST_F(MainWindowTest, WithoutASettingsFileTheDesignDefaultsApplyAndNothingIsWritten) {
    // Building the window reads the absent file without creating it.
    Window();
    EXPECT_EQ(Window().Positions().MarkCount(), 10);
    EXPECT_FALSE(Action("M2_Edit_ReadOnly")->isChecked());
    EXPECT_FALSE(Core().ReadOnlyView());
    EXPECT_TRUE(Window().findChild<QWidget*>("pInfo")->isHidden());
    EXPECT_TRUE(Action("ANSii1")->isChecked());
    EXPECT_TRUE(Action("M4_View_OffSetFMT_Hex")->isChecked());
    EXPECT_EQ(Editor().Colors().EvenColumn(), clNavy);
    EXPECT_EQ(Editor().Colors().ChangedText(), clRed);
    EXPECT_TRUE(Editor().DrawGridLines());
    EXPECT_TRUE(Editor().DrawGutter3D());
    EXPECT_FALSE(QFileInfo::exists(SettingsPath()));
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(MainWindowTest, StoredChoicesAreAppliedWithoutBeingWrittenBack) {
    // CodePage=2 selects EBCDIC1 and the tkBCD translation, OffSetView=2 the decimal offsets,
    // Colors1 both hex columns, and $00112233 is read as hex for the background.
    const QByteArray text = "[Edit]\nReadOnly=1\n[View]\nInfoPanel=1\nCodePage=2\nOffSetView=2\n"
                            "Colors1=clLime\nColors2=$00112233\nShowGrid=0\nShowGutter=0\n";
    WriteSettings(text);
    Window();
    EXPECT_TRUE(Action("M2_Edit_ReadOnly")->isChecked());
    EXPECT_TRUE(Core().ReadOnlyView());
    EXPECT_FALSE(Window().findChild<QWidget*>("pInfo")->isHidden());
    EXPECT_TRUE(Action("EBCDIC1")->isChecked());
    EXPECT_EQ(Core().Translation(), HexTranslationKind::tkBCD);
    EXPECT_TRUE(Action("M4_View_OffSetFMT_Dec")->isChecked());
    EXPECT_EQ(Editor().Colors().EvenColumn(), clLime);
    EXPECT_EQ(Editor().Colors().OddColumn(), clLime);
    EXPECT_EQ(Editor().Colors().Background(), 0x00112233u);
    EXPECT_FALSE(Editor().DrawGridLines());
    EXPECT_FALSE(Editor().DrawGutter3D());
    // The file still matches the written text byte for byte, so applying stored choices writes
    // nothing back.
    EXPECT_EQ(SettingsText(), text);
}

TEST_F(MainWindowTest, BadValuesFallBackAndLaterChangesAreStillWritten) {
    // Neither CodePage value changes the code page, and the bad MarkCount and Colors0 keep their
    // defaults, while the valid Colors3 still applies; none of this shows a message.
    WriteSettings("[General]\nMarkCount=many\n[View]\nCodePage=x\nColors0=notacolour\n"
                  "Colors3=clBlue\nCodePage=9\n");
    Window();
    EXPECT_EQ(Window().Positions().MarkCount(), 10);
    EXPECT_TRUE(Action("ANSii1")->isChecked());
    EXPECT_EQ(Editor().FontColor(), clWindowText);
    EXPECT_EQ(Editor().Colors().ChangedText(), clBlue);
    EXPECT_TRUE(prompts.messages.empty());

    // Toggling read-only writes the new value even though the file held values that were not
    // accepted.
    Trigger("M2_Edit_ReadOnly");
    EXPECT_EQ(Stored("Edit", "ReadOnly"), "1");
}

TEST_F(MainWindowTest, AFailedWriteIsShownAndTheChoiceStaysForTheSession) {
    WriteFile("blocker", "a file where the settings folder should be");
    // The settings path runs through a regular file, so the folder cannot be made and the write
    // fails; the window is built directly because Window() would replace this path.
    services.settingsPath = folder.filePath("blocker/Options.ini");
    window = std::make_unique<MainWindow>(services);
    Trigger("M2_Edit_ReadOnly");
    EXPECT_TRUE(Core().ReadOnlyView());
    // Exactly one error is shown, and it names the settings file.
    ASSERT_EQ(prompts.Errors().size(), 1);
    EXPECT_TRUE(prompts.Errors().first().contains("Options.ini"));
}

TEST_F(MainWindowTest, TheOptionsDialogChangesTheEditorAndWritesColors1) {
    // Picker 1 is the hex text colour: it sets both columns and writes the colour by its name.
    Window().Options().Picker(1)->ChooseColor(clMaroon);
    EXPECT_EQ(Editor().Colors().EvenColumn(), clMaroon);
    EXPECT_EQ(Editor().Colors().OddColumn(), clMaroon);
    EXPECT_EQ(Stored("View", "Colors1"), "clMaroon");
}

TEST_F(MainWindowTest, ChoicesMadeInOneRunAreThereInTheNext) {
    Trigger("M2_Edit_ReadOnly");
    Trigger("M4_View_Info");
    Trigger("IBMASCII1");
    Trigger("M4_View_OffSetFMT_Dec");
    Window().Options().Picker(2)->ChooseColor(clCream);
    // Everything below runs on a new window that only the settings file can have told these
    // choices.
    window.reset();

    EXPECT_TRUE(Action("M2_Edit_ReadOnly")->isChecked());
    EXPECT_FALSE(Window().findChild<QWidget*>("pInfo")->isHidden());
    EXPECT_TRUE(Action("IBMASCII1")->isChecked());
    EXPECT_TRUE(Action("M4_View_OffSetFMT_Dec")->isChecked());
    EXPECT_EQ(Editor().Colors().Background(), clCream);
}

} // namespace
} // namespace quillon::app::testing
