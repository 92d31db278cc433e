// Edit, code page, position, mark and offset commands on the real window, with the settings they
// store.
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>

#include "app/position_commands.h"
#include "main_window_fixture.h"

namespace quillon::app::testing {
namespace {

// Each byte holds the low eight bits of its index, so a position can be told from its value.
QByteArray Bytes(int count) {
    QByteArray bytes(count, '\0');
    for (int i = 0; i < count; ++i) {
        bytes[i] = static_cast<char>(i);
    }
    return bytes;
}

// One edit enables Undo; undoing it restores "abcd" and moves the step to Redo, which puts the 'z'
// back.
TEST_F(MainWindowTest, UndoAndRedoFollowTheEditorsChanges) {
    OpenComputerFile("edit.bin", "abcd");
    EXPECT_FALSE(Action("M2_Edit_Undo")->isEnabled());
    Core().ChangeByte('a', 'z', 0, 2, 2);
    EXPECT_TRUE(Action("M2_Edit_Undo")->isEnabled());
    EXPECT_FALSE(Action("M2_Edit_Redo")->isEnabled());
    Trigger("M2_Edit_Undo");
    EXPECT_EQ(Document(), "abcd");
    EXPECT_FALSE(Action("M2_Edit_Undo")->isEnabled());
    EXPECT_TRUE(Action("M2_Edit_Redo")->isEnabled());
    Trigger("M2_Edit_Redo");
    EXPECT_EQ(Document(), "zbcd");
}

// The two selected bytes "01" are copied and pasted at 5, overwriting bytes 5 and 6 rather than
// inserting, so the length stays 10. Action states are read only after Settle.
TEST_F(MainWindowTest, CopyAndPasteGoThroughTheClipboard) {
    OpenComputerFile("clip.bin", "0123456789");
    Core().SelectRange(0, 1);
    Settle();
    EXPECT_TRUE(Action("M2_Edit_Copy")->isEnabled());
    EXPECT_TRUE(Action("M2_Edit_CopyFile")->isEnabled());
    Trigger("M2_Edit_Copy");
    Settle();
    Core().SetSelectionStart(5);
    Settle();
    EXPECT_TRUE(Action("M2_Edit_Paste")->isEnabled());
    Trigger("M2_Edit_Paste");
    EXPECT_EQ(Document(), "0123401789");
    EXPECT_TRUE(prompts.Errors().isEmpty()) << prompts.Errors().join("\n").toStdString();
}

// Each toggle stores the state as "1" or "0" under Edit/ReadOnly.
TEST_F(MainWindowTest, ReadOnlyTogglesTheEditorAndStoresItsState) {
    Trigger("M2_Edit_ReadOnly");
    EXPECT_TRUE(Core().ReadOnlyView());
    EXPECT_EQ(Stored("Edit", "ReadOnly"), "1");
    Trigger("M2_Edit_ReadOnly");
    EXPECT_FALSE(Core().ReadOnlyView());
    EXPECT_EQ(Stored("Edit", "ReadOnly"), "0");
}

// Each item sets translation, the unicode flag and bytes per column, two only in unicode; the
// stored CodePage is the item's row tag. The four-byte document lets unicode mode be accepted.
TEST_F(MainWindowTest, CodePagesSetTheTranslationAndStoreTheirTag) {
    OpenComputerFile("text.bin", "even");
    const struct {
        const char* item;
        HexTranslationKind translation;
        bool unicode;
        int bytesPerColumn;
    } cases[] = {{"IBMASCII1", HexTranslationKind::tkDos8, false, 1},
                 {"EBCDIC1", HexTranslationKind::tkBCD, false, 1},
                 {"UNICODE1", HexTranslationKind::tkAsIs, true, 2},
                 {"ANSii1", HexTranslationKind::tkAsIs, false, 1}};
    for (const auto& c : cases) {
        Trigger(c.item);
        EXPECT_TRUE(Action(c.item)->isChecked()) << c.item;
        EXPECT_EQ(Core().Translation(), c.translation) << c.item;
        EXPECT_EQ(Core().UnicodeChars(), c.unicode) << c.item;
        EXPECT_EQ(Core().BytesPerColumn(), c.bytesPerColumn) << c.item;
        EXPECT_EQ(Stored("View", "CodePage"), QString::number(Window().Actions().Row(c.item).tag))
            << c.item;
    }
    EXPECT_TRUE(prompts.Errors().isEmpty());
}

// With a three-byte document unicode mode is refused with an error, yet the item stays checked and
// no CodePage is written.
TEST_F(MainWindowTest, UnicodeOnAnOddDocumentStaysCheckedShowsTheErrorAndStoresNothing) {
    OpenComputerFile("odd.bin", "odd");
    Trigger("UNICODE1");
    EXPECT_TRUE(Action("UNICODE1")->isChecked());
    EXPECT_EQ(prompts.Errors(), QStringList{"Cannot use unicode mode with odd-sized files"});
    EXPECT_EQ(Stored("View", "CodePage"), "<none>");
}

TEST_F(MainWindowTest, TheInformationPanelFollowsItsCommandAndTheSelection) {
    OpenComputerFile("values.bin", QByteArray("\x41\x02\x03", 3));
    Trigger("M4_View_Info");
    // The first check also passes when the window itself is not shown, so isHidden carries the
    // real assertion.
    EXPECT_TRUE(Window().findChild<QWidget*>("pInfo")->isVisible() || !Window().isVisible());
    EXPECT_FALSE(Window().findChild<QWidget*>("pInfo")->isHidden());
    EXPECT_EQ(Stored("View", "InfoPanel"), "1");

    Core().SetSelectionStart(0);
    Settle();
    // lHexWin shows the selected bytes in hex: the caret at 0 gives "41", the range 0 to 1 gives
    // "4102".
    EXPECT_EQ(Window().findChild<QLineEdit*>("lHexWin")->text(), "41");
    Core().SelectRange(0, 1);
    Settle();
    EXPECT_EQ(Window().findChild<QLineEdit*>("lHexWin")->text(), "4102");
    EXPECT_EQ(Label("lPos"), "0");
    Core().SetSelectionStart(2);
    Settle();
    EXPECT_EQ(Label("lPos"), "2");

    Trigger("M4_View_Info");
    EXPECT_TRUE(Window().findChild<QWidget*>("pInfo")->isHidden());
    EXPECT_EQ(Stored("View", "InfoPanel"), "0");
}

// Menu indices start at 0 while labels start at 1, so item 2 reads "#3".
TEST_F(MainWindowTest, MarksAreSetAtTheCaretAndGoneToFromTheirMenus) {
    OpenComputerFile("marks.bin", Bytes(300));
    auto* setMenu = Window().findChild<QMenu*>("M5_Pos_Copy_Mark_Set");
    auto* getMenu = Window().findChild<QMenu*>("M5_Pos_Copy_Mark_Get");
    ASSERT_EQ(setMenu->actions().size(), 10);
    ASSERT_EQ(getMenu->actions().size(), 10);
    EXPECT_EQ(setMenu->actions()[2]->text(), "Позиция #3");
    EXPECT_EQ(setMenu->actions()[2]->statusTip(), "Установить в Позиция #3");
    EXPECT_EQ(getMenu->actions()[2]->statusTip(), "Перейти в Позиция #3");

    Core().SetSelectionStart(200);
    setMenu->actions()[2]->trigger();
    // Setting mark 2 at the caret stores 200 and checks its item.
    EXPECT_EQ(Window().Positions().GetMark(2), 200u);
    EXPECT_TRUE(setMenu->actions()[2]->isChecked());
    Core().SetSelectionStart(0);
    setMenu->actions()[3]->trigger();
    EXPECT_EQ(Window().Positions().GetMark(3), 0u);

    Core().SetSelectionStart(10);
    getMenu->actions()[2]->trigger();
    EXPECT_EQ(Core().SelectionStart(), 200);
    // Mark 5 was never set, so going to it moves to 0.
    getMenu->actions()[5]->trigger();
    EXPECT_EQ(Core().SelectionStart(), 0);

    // Indices outside 0 to 9 read as 0, and FindItemByTag finds no item for them.
    EXPECT_EQ(Window().Positions().GetMark(-1), 0u);
    EXPECT_EQ(Window().Positions().GetMark(10), 0u);
    EXPECT_EQ(PositionCommands::FindItemByTag(9, setMenu), setMenu->actions()[9]);
    EXPECT_EQ(PositionCommands::FindItemByTag(10, setMenu), nullptr);
    EXPECT_EQ(PositionCommands::FindItemByTag(-1, setMenu), nullptr);
}

// "50" is capped at 30, "0" leaves empty menus, and text or a negative count falls back to 10. The
// window is recreated so each value is read afresh.
TEST_F(MainWindowTest, MarkCountComesFromTheSettingsAndFallsBack) {
    const struct {
        const char* stored;
        int marks;
    } cases[] = {{"50", 30}, {"0", 0}, {"abc", 10}, {"-3", 10}, {"7", 7}};
    for (const auto& c : cases) {
        window.reset();
        WriteSettings(QByteArray("[General]\nMarkCount=") + c.stored + "\n");
        EXPECT_EQ(Window().Positions().MarkCount(), c.marks) << c.stored;
        EXPECT_EQ(Window().findChild<QMenu*>("M5_Pos_Copy_Mark_Get")->actions().size(), c.marks)
            << c.stored;
    }
}

// The prompt's default is the caret, 17, in eight hex digits, "00000011".
TEST_F(MainWindowTest, GoToReadsTheBoxInTheOffsetDisplaysRadix) {
    OpenComputerFile("goto.bin", Bytes(300));
    Core().SetSelectionStart(17);
    prompts.inputAnswers.push_back("FF");
    Trigger("M5_Pos_SetPos");
    EXPECT_EQ(prompts.inputPrompts.last(), "Перейти|Введите номер позиции (Hex)|00000011");
    EXPECT_EQ(Core().SelectionStart(), 255);

    const struct {
        const char* answer;
        int position;
    } hexCases[] = {{"zz", 255}, {"12C", 255}, {"0", 0}};
    // "zz" is not hex and 0x12C is 300, past the last byte 299; both leave the caret at 255.
    for (const auto& c : hexCases) {
        prompts.inputAnswers.push_back(c.answer);
        Trigger("M5_Pos_SetPos");
        EXPECT_EQ(Core().SelectionStart(), c.position) << c.answer;
    }

    Trigger("M4_View_OffSetFMT_Dec");
    prompts.inputAnswers.push_back("299");
    Trigger("M5_Pos_SetPos");
    // In decimal the default shows the position unpadded, and 299 is the last byte.
    EXPECT_EQ(prompts.inputPrompts.last(), "Перейти|Введите номер позиции (Dec)|0");
    EXPECT_EQ(Core().SelectionStart(), 299);
    Trigger("M5_Pos_SetPos"); // cancelled: the default text, the same position
    EXPECT_EQ(Core().SelectionStart(), 299);
    EXPECT_TRUE(prompts.Errors().isEmpty());
}

// A 300-byte document ends at 299; the copied hex position is padded to eight digits, the decimal
// one is not.
TEST_F(MainWindowTest, StartEndAndCopyingThePosition) {
    OpenComputerFile("ends.bin", Bytes(300));
    Trigger("M5_Pos_SetEnd");
    EXPECT_EQ(Core().SelectionStart(), 299);
    Trigger("M5_Pos_SetStart");
    EXPECT_EQ(Core().SelectionStart(), 0);
    Core().SetSelectionStart(255);
    Trigger("M5_Pos_Copy_Hex");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "000000FF");
    Trigger("M5_Pos_Copy_Dec");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "255");
}

// With no document SetEnd is disabled, so it is enabled by hand to reach the editor's own check,
// whose error text is then shown.
TEST_F(MainWindowTest, GoingToTheEndOfAnEmptyDocumentShowsTheEditorsError) {
    Trigger("M1_File_Close");
    Window().Positions().ChooseOffsetFormat(0);
    Action("M5_Pos_SetEnd")->setEnabled(true);
    Trigger("M5_Pos_SetEnd");
    EXPECT_EQ(prompts.Errors(), QStringList{"Invalid selection start"});
}

// The hex text is taken from the editor before switching and must come back unchanged after
// switching back; OffSetView stores 1 for decimal and 0 for hex.
TEST_F(MainWindowTest, TheOffsetDisplaySwitchesBetweenTheEditorsFormatAndDecimal) {
    OpenComputerFile("offsets.bin", Bytes(300));
    const std::string hexText = Core().OffsetText(256);
    Trigger("M4_View_OffSetFMT_Dec");
    EXPECT_TRUE(Action("M4_View_OffSetFMT_Dec")->isChecked());
    EXPECT_FALSE(Action("M4_View_OffSetFMT_Hex")->isChecked());
    EXPECT_EQ(Core().OffsetText(256), "256");
    EXPECT_EQ(Stored("View", "OffSetView"), "1");
    Trigger("M4_View_OffSetFMT_Hex");
    EXPECT_EQ(Core().OffsetText(256), hexText);
    EXPECT_NE(hexText, "256");
    EXPECT_EQ(Stored("View", "OffSetView"), "0");
}

} // namespace
} // namespace quillon::app::testing
