// The document life cycle on the real window: open, close, save, save as, import, copy to file,
// the panel's file texts and the commands enabled with a document.
#include <QLocale>
#include <QProgressDialog>
#include <QTest>

#include "main_window_fixture.h"

namespace quillon::app::testing {
namespace {

// Commands that need a document: disabled at start and after Close, enabled once a file is open.
const char* const kDocumentCommands[] = {
    "M1_File_Save",    "M1_File_SaveAs",  "M1_File_Close",   "M2_Edit_SetAll",  "M2_Edit_Import",
    "M3_Find_Find",    "M3_Find_Replase", "M3_Find_Next",    "M4_View_Update",  "M5_Pos_SetPos",
    "M5_Pos_SetStart", "M5_Pos_SetEnd",   "M5_Pos_Copy_Dec", "M5_Pos_Copy_Hex", "M5_Pos_Copy_Mark"};

// Commands enabled with or without a document.
const char* const kAlwaysEnabled[] = {"M1_Print_View",
                                      "M6_Options",
                                      "M1_Exit",
                                      "M1_File_Open_Comp_File",
                                      "M1_File_Open_Phone_File",
                                      "M1_File_Open_Phone_Seem",
                                      "M2_Edit_ReadOnly",
                                      "M4_View_Info",
                                      "M4_View_CodePage",
                                      "M4_View_OffSetFMT",
                                      "M7_About_Help",
                                      "M7_About_WebLink",
                                      "M7_About_About"};

// Below 1024 the count is shown in bytes; from 1024 it is divided by 1024 with two decimals, and
// from 1048576 by 1048576. 1048575 / 1024 is 1023.999, which rounds to "1024.00 Kb"; 2130706432 /
// 1048576 is exactly 2032. The decimal separator follows the default locale, which is saved and
// restored around the checks.
TEST(FormatSizeTest, BytesKilobytesAndMegabytesWithTheLocalesSeparator) {
    const QLocale previous;
    QLocale::setDefault(QLocale::c());
    const struct {
        qint64 size;
        const char* text;
    } cases[] = {{0, "0 b"},
                 {1023, "1023 b"},
                 {1024, "1.00 Kb"},
                 {1536, "1.50 Kb"},
                 {1048575, "1024.00 Kb"},
                 {1048576, "1.00 Mb"},
                 {2130706432, "2032.00 Mb"}};
    for (const auto& c : cases) {
        EXPECT_EQ(FormatSize(c.size), c.text) << c.size;
    }
    QLocale::setDefault(QLocale(QLocale::Russian));
    EXPECT_EQ(FormatSize(1536), "1,50 Kb");
    QLocale::setDefault(previous);
}

// Before anything is opened the source kind is hodNone and only the always-enabled commands are
// active.
TEST_F(MainWindowTest, StartsWithoutADocumentAndTheTitleAndSizeOfItsDesign) {
    EXPECT_EQ(Window().windowTitle(), "Quillon v1.0.1.25 beta");
    EXPECT_EQ(Window().minimumSize(), QSize(696, 484));
    EXPECT_EQ(Window().Documents().Source().Kind(), hodNone);
    for (const char* name : kDocumentCommands) {
        EXPECT_FALSE(Action(name)->isEnabled()) << name;
    }
    for (const char* name : kAlwaysEnabled) {
        EXPECT_TRUE(Action(name)->isEnabled()) << name;
    }
}

// lFileSize uses FormatSize while lFileSizeBytes always shows the plain count, and lAllPos is the
// document length. Close empties the editor, blanks the name and resets both sizes to "0 b".
TEST_F(MainWindowTest, OpeningAComputerFileFillsThePanelAndEnablesTheDocumentCommands) {
    const QString path = OpenComputerFile("dump.bin", QByteArray(1536, 'x'));
    Settle();
    EXPECT_EQ(Document(), QByteArray(1536, 'x'));
    EXPECT_EQ(Label("lFileName"), "dump.bin");
    EXPECT_EQ(Label("lFileDir"), folder.path());
    EXPECT_EQ(Label("lDosFileName"), "dump.bin");
    EXPECT_EQ(Label("lFileSize"), FormatSize(1536));
    EXPECT_EQ(Label("lFileSizeBytes"), "1536 b");
    EXPECT_EQ(Label("lPos"), "0");
    EXPECT_EQ(Label("lAllPos"), "1536");
    EXPECT_EQ(Window().Documents().Source().Name(), path);
    for (const char* name : kDocumentCommands) {
        EXPECT_TRUE(Action(name)->isEnabled()) << name;
    }

    Trigger("M1_File_Close");
    EXPECT_EQ(Core().DataLength(), 0);
    EXPECT_EQ(Label("lFileName"), "");
    EXPECT_EQ(Label("lFileSize"), "0 b");
    EXPECT_EQ(Label("lFileSizeBytes"), "0 b");
    for (const char* name : kDocumentCommands) {
        EXPECT_FALSE(Action(name)->isEnabled()) << name;
    }
    for (const char* name : kAlwaysEnabled) {
        EXPECT_TRUE(Action(name)->isEnabled()) << name;
    }
    EXPECT_TRUE(prompts.Errors().isEmpty());
}

// Save writes the edit back and clears the modified flag. With backups on, the ".bak" file
// receives the file as it was before this save, here the result of the first save.
TEST_F(MainWindowTest, SaveWritesTheEditedFileBackWithABackupWhenAskedFor) {
    const QString path = OpenComputerFile("data.bin", "ABCD");
    Core().ChangeByte('A', 'Z', 0, 2, 2);
    Trigger("M1_File_Save");
    EXPECT_TRUE(prompts.Errors().isEmpty()) << prompts.Errors().join("\n").toStdString();
    EXPECT_EQ(ReadFile(path), "ZBCD");
    EXPECT_FALSE(Core().IsModified());

    Editor().SetCreateBackup(true);
    Core().ChangeByte('B', 'Y', 1, 4, 2);
    Trigger("M1_File_Save");
    EXPECT_EQ(ReadFile(path), "ZYCD");
    EXPECT_EQ(ReadFile(path + ".bak"), "ZBCD");
}

// The opened path reaches the editor as its file name.
TEST_F(MainWindowTest, TheEditorCarriesTheOpenedFilesNameForPrintingAndDragging) {
    const QString path = OpenComputerFile("named.bin", "12");
    EXPECT_EQ(QString::fromStdString(Core().FileName()), path);
    EXPECT_TRUE(Core().HasFile());
}

// A failed open leaves the document, its source, its marks and the panel untouched, so Save still
// writes to the first file and the name that failed is never created.
TEST_F(MainWindowTest, AFailedOpenKeepsTheDocumentItsSourceAndItsMarks) {
    const QString path = OpenComputerFile("kept.bin", "0123456789");
    Core().SetSelectionStart(5);
    Window().Positions().SetMark(0, 5);
    prompts.openNames.push_back(folder.filePath("missing.bin"));
    Trigger("M1_File_Open_Comp_File");

    ASSERT_EQ(prompts.Errors().size(), 1);
    EXPECT_TRUE(prompts.Errors().first().startsWith("Cannot open"));
    EXPECT_EQ(Document(), "0123456789");
    EXPECT_EQ(Window().Documents().Source().Name(), path);
    EXPECT_EQ(Window().Positions().GetMark(0), 5u);
    EXPECT_EQ(Label("lFileName"), "kept.bin");

    Core().ChangeByte('0', 'X', 0, 2, 2);
    Trigger("M1_File_Save");
    EXPECT_EQ(ReadFile(path), "X123456789");
    EXPECT_EQ(ReadFile(folder.filePath("missing.bin")), "<missing>");
}

// Opening another file resets every mark to 0 and every editor bookmark to position -1; Close
// clears bookmarks the same way.
TEST_F(MainWindowTest, OpeningClearsTheMarksAndTheEditorsBookmarks) {
    OpenComputerFile("first.bin", QByteArray(64, 'a'));
    Window().Positions().SetMark(2, 40);
    Core().ToggleBookmark(3, 40, false);
    OpenComputerFile("second.bin", QByteArray(64, 'b'));
    EXPECT_EQ(Window().Positions().GetMark(2), 0u);
    EXPECT_EQ(Core().GetBookmarks()[3].position, -1);
    Core().ToggleBookmark(4, 10, false);
    Trigger("M1_File_Close");
    EXPECT_EQ(Core().GetBookmarks()[4].position, -1);
}

// Save As proposes the current name and folder with keepPrevious false, writes the copy and leaves
// the document modified and undoable. A later Save still goes to the opened file, and the copy
// keeps what was written.
TEST_F(MainWindowTest, SaveAsProposesTheFilesNameAndFolderAndLeavesSaveOnTheSource) {
    const QString path = OpenComputerFile("source.bin", "abc");
    Core().ChangeByte('a', 'q', 0, 2, 2);
    const QString copy = folder.filePath("copy.bin");
    prompts.saveNames.push_back(copy);
    Trigger("M1_File_SaveAs");
    ASSERT_EQ(prompts.proposals.size(), 1u);
    EXPECT_FALSE(prompts.proposals[0].keepPrevious);
    EXPECT_EQ(prompts.proposals[0].fileName, "source.bin");
    EXPECT_EQ(prompts.proposals[0].folder, folder.path());
    EXPECT_EQ(ReadFile(copy), "qbc");
    EXPECT_TRUE(Core().IsModified());
    EXPECT_TRUE(Core().CanUndo());

    Core().ChangeByte('b', 'r', 1, 4, 2);
    Trigger("M1_File_Save");
    EXPECT_EQ(ReadFile(path), "qrc");
    EXPECT_EQ(ReadFile(copy), "qbc");
}

// Import swaps in the bytes but keeps the source, so the panel still names target.bin and Save
// overwrites it; the imported file is not touched.
TEST_F(MainWindowTest, ImportReplacesTheBytesButSaveStillWritesTheOpenedFile) {
    const QString path = OpenComputerFile("target.bin", "old");
    const QString imported = WriteFile("imported.bin", "new bytes");
    prompts.openNames.push_back(imported);
    Trigger("M2_Edit_Import");
    EXPECT_EQ(Document(), "new bytes");
    EXPECT_EQ(Label("lFileName"), "target.bin");
    EXPECT_EQ(Window().Documents().Source().Name(), path);

    Trigger("M1_File_Save");
    EXPECT_TRUE(prompts.Errors().isEmpty()) << prompts.Errors().join("\n").toStdString();
    EXPECT_EQ(ReadFile(path), "new bytes");
    EXPECT_EQ(ReadFile(imported), "new bytes");
}

TEST_F(MainWindowTest, CopyToFileWritesTheSelectionOnly) {
    OpenComputerFile("whole.bin", "0123456789");
    const QString part = folder.filePath("part.bin");
    prompts.saveNames.push_back(part);
    // The ends may come in either order: SelectRange(6, 3) covers bytes 3 to 6, "3456". Unlike
    // Save As, the proposal has keepPrevious set.
    Core().SelectRange(6, 3);
    Trigger("M2_Edit_CopyFile");
    EXPECT_EQ(ReadFile(part), "3456");
    ASSERT_EQ(prompts.proposals.size(), 1u);
    EXPECT_TRUE(prompts.proposals[0].keepPrevious);
}

// Select All covers all 10 bytes, and Update raises no error.
TEST_F(MainWindowTest, SelectAllAndUpdateActOnTheEditor) {
    OpenComputerFile("all.bin", "0123456789");
    Trigger("M2_Edit_SetAll");
    EXPECT_EQ(Core().SelectionCount(), 10);
    Trigger("M4_View_Update");
    EXPECT_TRUE(prompts.Errors().isEmpty());
}

TEST_F(MainWindowTest, CancelledImportLeavesNoDocumentBoundToTheOldSource) {
    services.progressDelay = std::chrono::milliseconds(0);
    const QString before = OpenComputerFile("before.bin", "kept");
    const QString big = WriteFile("big.bin", QByteArray(4 * 1024 * 1024, 'b'));
    QTimer canceller;
    QObject::connect(&canceller, &QTimer::timeout, [&] {
        if (auto* dialog = Window().findChild<QProgressDialog*>()) {
            dialog->cancel();
        }
    });
    canceller.start(0);
    prompts.openNames.push_back(big);
    Trigger("M2_Edit_Import");
    canceller.stop();

    EXPECT_EQ(prompts.Errors(), QStringList{"Operation Cancelled"});
    EXPECT_EQ(Window().Documents().Source().Kind(), hodNone);
    EXPECT_FALSE(Action("M1_File_Save")->isEnabled());
    EXPECT_EQ(ReadFile(before), "kept");
}

// The flag makes the timer press Escape only once; Escape must cancel the load with the same error
// rather than just hide the dialog.
TEST_F(MainWindowTest, EscapeOnAProgressDialogCancelsTheLoadInsteadOfHidingIt) {
    services.progressDelay = std::chrono::milliseconds(0);
    const QString big = WriteFile("big.bin", QByteArray(4 * 1024 * 1024, 'b'));
    bool pressed = false;
    QTimer escaper;
    QObject::connect(&escaper, &QTimer::timeout, [&] {
        if (auto* dialog = Window().findChild<QProgressDialog*>(); dialog && !pressed) {
            pressed = true;
            QTest::keyClick(dialog, Qt::Key_Escape);
        }
    });
    escaper.start(0);
    prompts.openNames.push_back(big);
    Trigger("M1_File_Open_Comp_File");
    escaper.stop();

    ASSERT_TRUE(pressed);
    EXPECT_EQ(prompts.Errors(), QStringList{"Operation Cancelled"});
    EXPECT_EQ(Core().DataLength(), 0);
}

// After cancelling, the editor is empty, the source is hodNone and no progress dialog remains
// among the window's children.
TEST_F(MainWindowTest, CancellingAProgressDialogLeavesNoHalfLoadedDocument) {
    services.progressDelay = std::chrono::milliseconds(0);
    OpenComputerFile("before.bin", "kept");
    const QString big = WriteFile("big.bin", QByteArray(4 * 1024 * 1024, 'b'));
    bool sawDialog = false;
    QTimer canceller;
    QObject::connect(&canceller, &QTimer::timeout, [&] {
        if (auto* dialog = Window().findChild<QProgressDialog*>()) {
            sawDialog = true;
            dialog->cancel();
        }
    });
    canceller.start(0);
    prompts.openNames.push_back(big);
    Trigger("M1_File_Open_Comp_File");
    canceller.stop();

    ASSERT_TRUE(sawDialog);
    EXPECT_EQ(prompts.Errors(), QStringList{"Operation Cancelled"});
    EXPECT_EQ(Core().DataLength(), 0);
    EXPECT_EQ(Window().Documents().Source().Kind(), hodNone);
    EXPECT_FALSE(Action("M1_File_Save")->isEnabled());
    EXPECT_EQ(Window().findChild<QProgressDialog*>(), nullptr);
}

// Help shows an error and About an information message with the version; the web link hands
// kWebSite to the prompts without a message, so three commands give two messages.
TEST_F(MainWindowTest, HelpAboutAndTheWebSite) {
    Trigger("M7_About_Help");
    Trigger("M7_About_About");
    Trigger("M7_About_WebLink");
    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_EQ(prompts.messages[0].kind, UserPrompts::MessageKind::Error);
    EXPECT_EQ(prompts.messages[0].text, "Ошибка! Справка не найдена");
    EXPECT_EQ(prompts.messages[1].kind, UserPrompts::MessageKind::Information);
    EXPECT_TRUE(prompts.messages[1].text.contains("1.0.1.25 beta"));
    EXPECT_EQ(prompts.urls, QStringList{kWebSite});
}

// Without a handler a phone command shows one message; once SetPhoneOpenHandler is given a
// function, the phone-file command calls it with hodPhoneFile.
TEST_F(MainWindowTest, PhoneCommandsSayPhoneSupportIsMissingUntilAHandlerIsSet) {
    Trigger("M1_File_Open_Phone_Seem");
    ASSERT_EQ(prompts.messages.size(), 1u);
    DocumentKind asked = hodNone;
    Window().Documents().SetPhoneOpenHandler([&](DocumentKind kind) { asked = kind; });
    Trigger("M1_File_Open_Phone_File");
    EXPECT_EQ(asked, hodPhoneFile);
}

} // namespace
} // namespace quillon::app::testing
