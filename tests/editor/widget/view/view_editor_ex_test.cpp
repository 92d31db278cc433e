/*
 * Exercises HexEditorEx through the ViewTest fixture's `editor` and its Core(). It covers the
 * defaults of a new editor, the settings text (CR LF separated `Key=Value` lines: what is written,
 * how loading reads it, and how a bad value stops the load), wheel zoom, shortcut routing with and
 * without host actions, bookmark keys, context menus, selection on insert, and saving without a
 * file name. Settings checks split GetSettingsText() with Lines and look lines up with HasLine.
 * Error checks catch EHexEditor and compare what() with the expected message.
 */
#include <string>
#include <vector>

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QWheelEvent>

#include "editor/core/hex_error.h"
#include "view_fixture.h"

namespace quillon {

namespace {

// Cuts text at each CR LF into lines without their terminators, so "A=1\r\nB=2\r\n" gives {"A=1",
// "B=2"} and empty text gives no lines; the expectation records text whose last line lacks CR LF.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << "every line ends in CR LF";
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// Exact whole-line match anywhere in the list, so callers can check a setting without pinning its
// position.
bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class EditorExTest : public ViewTest {
protected:
    // Sends one wheel event at the centre of cell (4, 2) with `delta` as the vertical angle delta:
    // 120 is one notch up and -120 one notch down. The global point is mapped from the same local
    // point so the two agree.
    void Wheel(int delta, Qt::KeyboardModifiers modifiers) {
        const QPointF point = CellCenter(4, 2);
        QWheelEvent wheel(point, Viewport()->mapToGlobal(point), QPoint(), QPoint(0, delta),
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(Viewport(), &wheel);
    }
};

} // namespace

TEST_F(EditorExTest, DefaultsOfANewEditor) {
    EXPECT_TRUE(editor->CreateBackup());
    EXPECT_EQ(editor->BackupExtension(), ".bak");
    EXPECT_FALSE(editor->OleDragDrop());
    EXPECT_FALSE(editor->ClipboardAsHexText());
    EXPECT_FALSE(editor->FlushClipboardAtShutDown());
    EXPECT_TRUE(editor->SupportsOtherClipFormats());
    EXPECT_TRUE(editor->UseEditorFontForPrinting());
    EXPECT_TRUE(editor->ZoomOnWheel());
    EXPECT_EQ(editor->PrintOptions().MarginLeft(), 20);
    EXPECT_EQ(editor->PrintOptions().MarginTop(), 15);
    EXPECT_EQ(editor->PrintOptions().MarginRight(), 25);
    EXPECT_EQ(editor->PrintOptions().MarginBottom(), 25);
    // UseEditorFontForPrinting is on, so a new editor's print font equals its screen font.
    EXPECT_EQ(editor->PrintFont().font, editor->Font());
    EXPECT_EQ(editor->Font().family(), "Courier New");
    EXPECT_EQ(editor->Font().pointSize(), 11);
}

TEST_F(EditorExTest, SettingsTextOfANewEditor) {
    const std::vector<std::string> lines = Lines(editor->GetSettingsText());
    ASSERT_EQ(lines.size(), 65u);
    EXPECT_EQ(lines[0], "CreateBackup=True");
    EXPECT_EQ(lines[1], "BackupExtension=.bak");
    EXPECT_EQ(lines[12], "PrintOptions.Flags=pfSelectionBold,pfMonochrome");
    EXPECT_EQ(lines[64], "FindProgress=False");
    for (const char* line :
         {"PrintFont.Name=Courier New", "PrintFont.Style=", "Font.Size=11", "Font.Charset=1",
          "BytesPerRow=16", "BytesPerColumn=2", "Translation=tkAsIs", "CaretKind=ckAuto",
          "Colors.ChangedText=128", "Colors.Background=-16777211", "MaskChar=46", "GutterWidth=-1",
          "MaxUndo=1048576", "RulerBytesPerUnit=-1", "Font.Color=-16777208",
          "PrintOptions.PageHeader=", "BytesPerBlock=-1", "DrawGutter3D=True"}) {
        EXPECT_TRUE(HasLine(lines, line)) << line;
    }
}

// Changes settings of several kinds (bool, flag set, non-ASCII text with '&', colour, enum, core
// values and font style), then loads the text into a separate editor. Identical output proves that
// every written line reads back to the same value.
TEST_F(EditorExTest, SettingsTextRoundTrip) {
    editor->SetCreateBackup(false);
    editor->PrintOptions().SetFlags(HexPrintFlag::pfSelectionOnly |
                                    HexPrintFlag::pfCurrentViewOnly);
    editor->PrintOptions().SetPageHeader(QString::fromUtf8("Страница &p"));
    editor->Colors().SetOffset(clMedGray);
    editor->SetCaretKind(HexCaretKind::ckBottom);
    Core().SetBytesPerRow(8);
    Core().SetTranslation(HexTranslationKind::tkDos8);
    QFont font = editor->Font();
    font.setBold(true);
    font.setItalic(true);
    editor->SetFont(font);
    const std::string text = editor->GetSettingsText();
    // A font style is written as comma-separated style names with no brackets.
    EXPECT_NE(text.find("Font.Style=fsBold,fsItalic\r\n"), std::string::npos);

    HexEditorEx other;
    other.SetSettingsText(text);
    EXPECT_EQ(other.GetSettingsText(), text);
    EXPECT_EQ(other.Core().BytesPerRow(), 8);
    EXPECT_EQ(other.PrintOptions().PageHeader(), QString::fromUtf8("Страница &p"));
}

TEST_F(EditorExTest, SettingsLoadRules) {
    // The text mixes CR LF and LF endings, uses a lower-case key, sets the non-public WantTabs,
    // gives BytesPerRow twice, has a line without '=', and writes a flag set in brackets with
    // spaces. None of these stops the load.
    editor->SetSettingsText("readonlyview=True\r\nWantTabs=False\nBytesPerRow=8\nBytesPerRow=4\n"
                            "no equals sign\nPrintOptions.Flags=[pfMonochrome, pfSelectionOnly]");
    EXPECT_TRUE(Core().ReadOnlyView()) << "names in any case";
    // WantTabs stays true even though the text says False: a key that is not public is skipped
    // when loading.
    EXPECT_TRUE(Core().WantTabs()) << "not a public setting";
    EXPECT_EQ(Core().BytesPerRow(), 8) << "a key given twice applies its first value";
    EXPECT_EQ(editor->PrintOptions().Flags(),
              HexPrintFlag::pfMonochrome | HexPrintFlag::pfSelectionOnly);
}

// Each case loads a good line, the bad line and another good line into a fresh editor. The load
// throws EHexEditor quoting the raw value, keeps what was applied before the bad line, applies
// nothing after it, and leaves the paint lock count at 0. Booleans accept only True/False (not
// "Yes" or "1"); MaskChar 256 fails and BytesPerUnit accepts only 1, 2, 4 or 8.
TEST_F(EditorExTest, SettingsValueThatDoesNotConvertStopsTheLoad) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"ZoomOnWheel=Yes", "Invalid property value \"Yes\""},
        {"ZoomOnWheel=1", "Invalid property value \"1\""},
        {"GutterWidth=1x", "Invalid property value \"1x\""},
        {"GutterWidth=", "Invalid property value \"\""},
        {"CaretKind=ckRound", "Invalid property value \"ckRound\""},
        {"Colors.Grid=clPink", "Invalid property value \"clPink\""},
        {"PrintOptions.Flags=pfNothing", "Invalid property value \"pfNothing\""},
        {"MaskChar=256", "Invalid property value \"256\""},
        {"BytesPerUnit=7", "Invalid bytes per unit value 7, allowed: 1,2,4,8"},
    };
    for (const auto& [line, message] : cases) {
        HexEditorEx fresh;
        try {
            fresh.SetSettingsText("DrawGridLines=True\n" + line + "\nShowRuler=True\n");
            // Reached only when the bad line loads without throwing.
            ADD_FAILURE() << line << " loaded";
        } catch (const EHexEditor& error) {
            EXPECT_EQ(error.what(), message) << line;
        }
        EXPECT_TRUE(fresh.DrawGridLines()) << "the line before stays applied: " << line;
        EXPECT_FALSE(fresh.Core().ShowRuler()) << "the line after is not applied: " << line;
        EXPECT_EQ(fresh.PaintLockCount(), 0) << "the paint lock is released: " << line;
    }
}

TEST_F(EditorExTest, QueryPublicPropertyVetoes) {
    std::vector<std::string> asked;
    int locksDuringLoad = 0;
    // The handler is asked about each property name both when the text is written and when it is
    // loaded. Vetoing Font.Name drops it from the output and makes the loader skip it. It also
    // records the highest paint lock count seen while being asked.
    editor->OnQueryPublicProperty = [&](const std::string& name, bool& isPublic) {
        asked.push_back(name);
        locksDuringLoad = std::max(locksDuringLoad, editor->PaintLockCount());
        if (name == "Font.Name") {
            isPublic = false;
        }
    };
    const std::string text = editor->GetSettingsText();
    // The leading "\n" keeps "PrintFont.Name=" from matching; PrintFont.Name is still written.
    EXPECT_EQ(text.find("\nFont.Name="), std::string::npos);
    EXPECT_NE(text.find("\nPrintFont.Name="), std::string::npos);
    // 65 lines less the vetoed Font.Name.
    EXPECT_EQ(Lines(text).size(), 64u);
    // WantTabs is not public even though the handler never vetoes it.
    EXPECT_FALSE(editor->IsPublicProperty("WantTabs")) << "never public";
    editor->SetSettingsText("Font.Name=Serif\nShowRuler=True");
    EXPECT_EQ(editor->Font().family(), "Courier New");
    EXPECT_TRUE(Core().ShowRuler());
    EXPECT_EQ(locksDuringLoad, 1) << "painting is locked while the settings load";
    EXPECT_EQ(editor->PaintLockCount(), 0);
}

TEST_F(EditorExTest, WheelZoom) {
    // 1600 bytes give 100 rows at 16 bytes per row, enough to scroll from top row 2 in either
    // direction.
    Load(Counting(16 * 100));
    struct Case {
        std::int32_t bytesPerRow;
        int delta;
        Qt::KeyboardModifiers modifiers;
        std::int32_t expected;
        bool scrolls;
    };
    // Ctrl+wheel changes bytes per row by 1 per notch (down 16→15, up 16→17) and stops at 1 and
    // 256; at a limit, or with Alt or no modifier, the wheel scrolls instead.
    const std::vector<Case> cases{
        {16, -120, Qt::ControlModifier, 15, false},
        {16, 120, Qt::ControlModifier, 17, false},
        {1, -120, Qt::ControlModifier, 1, true},
        {256, 120, Qt::ControlModifier, 256, true},
        {16, -120, Qt::ControlModifier | Qt::AltModifier, 16, true},
        {16, -120, Qt::NoModifier, 16, true},
    };
    for (const Case& c : cases) {
        Core().SetBytesPerRow(c.bytesPerRow);
        Core().SetTopRow(2);
        Wheel(c.delta, c.modifiers);
        EXPECT_EQ(Core().BytesPerRow(), c.expected) << c.bytesPerRow << " " << c.delta;
        // A wheel-up scroll lowers TopRow, so only a downward scroll shows as TopRow > 2.
        EXPECT_EQ(Core().TopRow() > 2, c.scrolls && c.delta < 0) << c.bytesPerRow << " " << c.delta;
    }
    Core().SetBytesPerRow(16);
    Core().SetUnicodeChars(true);
    // With unicode characters the step is 2 and the lower limit is 2, so a row holds whole
    // two-byte characters: 16→14 and 16→18.
    const std::vector<Case> unicodeCases{
        {16, -120, Qt::ControlModifier, 14, false},
        {16, 120, Qt::ControlModifier, 18, false},
        {2, -120, Qt::ControlModifier, 2, true},
        {256, 120, Qt::ControlModifier, 256, true},
    };
    for (const Case& c : unicodeCases) {
        Core().SetBytesPerRow(c.bytesPerRow);
        Wheel(c.delta, c.modifiers);
        EXPECT_EQ(Core().BytesPerRow(), c.expected)
            << "unicode " << c.bytesPerRow << " " << c.delta;
    }
    Core().SetUnicodeChars(false);
    Core().SetBytesPerRow(16);
    QFont font = editor->Font();
    font.setPointSize(3);
    editor->SetFont(font);
    // Ctrl+Shift+wheel changes the font size by one point per notch, down to a lowest size of 2.
    Wheel(-120, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(editor->Font().pointSize(), 2);
    Wheel(-120, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(editor->Font().pointSize(), 2) << "stops at 2";
    Wheel(120, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(editor->Font().pointSize(), 3);
    // With ZoomOnWheel off, Ctrl+wheel does not change bytes per row.
    editor->SetZoomOnWheel(false);
    Wheel(120, Qt::ControlModifier);
    EXPECT_EQ(Core().BytesPerRow(), 16);
}

TEST_F(EditorExTest, ExtraShortcutsWithoutAHost) {
    // Without a host window the editor handles Ctrl+A, Ctrl+Z and Ctrl+Shift+Z itself.
    Load(Counting(8));
    Key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Core().SelectionCount(), 8);
    // Column 16 is byte 7's first digit (byte n uses columns 2 + 2n and 3 + 2n), so typing F makes
    // 0x07 become 0xF7.
    Core().MoveCaretToCell({16, 2});
    Type("F");
    EXPECT_EQ(Core().ByteAt(7), 0xF7);
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Core().ByteAt(7), 0x07);
    Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Core().ByteAt(7), 0xF7);
}

TEST_F(EditorExTest, HostActionsTakeTheirShortcutsFirst) {
    // The hosted editor sits in a QMainWindow whose actions own Ctrl+A/C/V/Z/X. Each key must
    // reach the host action (5 triggers) and not the editor: nothing gets selected and the typed
    // 0x09 is not undone. The fixture's own editor, not the hosted one, gets the counting bytes.
    Load(Counting(8));
    QMainWindow host;
    auto* hosted = new HexEditorEx(&host);
    host.setCentralWidget(hosted);
    int triggered = 0;
    for (const QKeySequence& keys :
         {QKeySequence("Ctrl+A"), QKeySequence("Ctrl+C"), QKeySequence("Ctrl+V"),
          QKeySequence("Ctrl+Z"), QKeySequence("Ctrl+X")}) {
        auto* action = new QAction(&host);
        action->setShortcut(keys);
        QObject::connect(action, &QAction::triggered, [&] { ++triggered; });
        host.addAction(action);
    }
    host.show();
    host.activateWindow();
    // A window-context QAction shortcut fires only while its window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    hosted->setFocus();
    LoadBytes(hosted->Core(), {0x01, 0x02, 0x03});
    // Cell (3, 2) is byte 0's second digit, so typing 9 makes 0x01 become 0x09.
    hosted->Core().MoveCaretToCell({3, 2});
    QTest::keyClicks(hosted, "9");
    for (const char key : {'A', 'C', 'V', 'Z', 'X'}) {
        QTest::keyClick(hosted, key, Qt::ControlModifier);
    }
    EXPECT_EQ(triggered, 5);
    EXPECT_EQ(hosted->Core().SelectionCount(), 0) << "Ctrl+A went to the host";
    EXPECT_EQ(hosted->Core().ByteAt(0), 0x09) << "Ctrl+Z went to the host";
    // A host action bound to a plain letter does not take typing: B at byte 0's first digit gives
    // 0xB9.
    auto* typing = new QAction(&host);
    typing->setShortcut(QKeySequence("B"));
    host.addAction(typing);
    hosted->Core().MoveCaretToCell({2, 2});
    QTest::keyClicks(hosted, "B");
    EXPECT_EQ(hosted->Core().ByteAt(0), 0xB9) << "plain typing stays with the editor";
}

TEST_F(EditorExTest, BookmarkKeysUseTheDigitRowByPosition) {
    Load(Counting(64));
    Core().MoveCaretToCell({36, 3}); // byte 17, character field
    // Ctrl+Shift+digit toggles the bookmark of that digit, stored as the caret byte and whether
    // the caret is in the character field. The key code here is the shifted symbol, and it still
    // maps to bookmark 1.
    Key(Qt::Key_Exclam, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Core().GetBookmarks()[1], (Bookmark{17, true})) << "the symbol of Shift+1";
    // Built with native scan code 11 and no text; the bookmark number comes from the key's
    // position, not from its key code.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_QuoteDbl, Qt::ControlModifier | Qt::ShiftModifier, 11,
                    0, 0, QString());
    Core().MoveCaretToCell({6, 2});
    QApplication::sendEvent(editor.get(), &press);
    EXPECT_EQ(Core().GetBookmarks()[2], (Bookmark{2, false})) << "the key's position";
    // Pressing Ctrl+Shift+2 again on the same byte clears bookmark 2, leaving position -1.
    Key(Qt::Key_2, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Core().GetBookmarks()[2].position, -1) << "toggled off";
    // Ctrl+1 moves the caret from (6, 2) to bookmark 1's byte and field.
    Key(Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(Core().CurrentCell(), (GridCell{36, 3})) << "Ctrl+digit jumps";
    Key(Qt::Key_1, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(Core().CurrentCell(), (GridCell{36, 3}));
}

TEST_F(EditorExTest, ContextMenus) {
    Load(Counting(64));
    Core().SetShowRuler(true);
    QMenu offsetMenu;
    QMenu dataMenu;
    offsetMenu.addAction("offset");
    dataMenu.addAction("data");
    editor->SetOffsetPopupMenu(&offsetMenu);
    editor->SetPopupMenu(&dataMenu);
    // Returns which menu became visible for one event, then hides both so the next case starts
    // with neither shown.
    const auto contextMenu = [&](QContextMenuEvent::Reason reason, const QPoint& point) {
        QContextMenuEvent event(reason, point, Viewport()->mapToGlobal(point));
        QApplication::sendEvent(Viewport(), &event);
        const bool offset = offsetMenu.isVisible();
        const bool data = dataMenu.isVisible();
        offsetMenu.hide();
        dataMenu.hide();
        return std::pair{offset, data};
    };
    // A mouse request over the gutter (column 0) or the ruler (row 0) opens the offset menu; one
    // over data opens the data menu.
    EXPECT_EQ(contextMenu(QContextMenuEvent::Mouse, CellCenter(0, 3)), std::pair(true, false))
        << "gutter";
    EXPECT_EQ(contextMenu(QContextMenuEvent::Mouse, CellCenter(8, 0)), std::pair(true, false))
        << "ruler";
    EXPECT_EQ(contextMenu(QContextMenuEvent::Mouse, CellCenter(8, 3)), std::pair(false, true))
        << "data";
    // A keyboard request opens the data menu even when the point lies in the gutter.
    EXPECT_EQ(contextMenu(QContextMenuEvent::Keyboard, CellCenter(0, 3)), std::pair(false, true))
        << "the context-menu key";
}

// The core selects what it inserts only while the control is enabled: it has to hear of every
// change of the enabled state.
TEST_F(EditorExTest, InsertSelectsOnlyWhileTheEditorIsEnabled) {
    Load(Counting(8));
    const ByteVector block{0xA0, 0xA1};
    editor->setEnabled(false);
    // Inserts the two bytes at position 3; while the editor is disabled nothing is selected.
    Core().InsertBytes(block.data(), 2, 3, "", false);
    EXPECT_EQ(Core().SelectionAnchor(), -1) << "disabled";
    editor->setEnabled(true);
    Core().InsertBytes(block.data(), 2, 3, "", false);
    // Once enabled again, the two inserted bytes 3..4 are selected.
    EXPECT_EQ(Core().SelectionLower(), 3) << "enabled again";
    EXPECT_EQ(Core().SelectionUpper(), 4);
}

TEST_F(EditorExTest, SaveWithoutAFile) {
    try {
        // A new editor has no file name, so Save throws instead of writing.
        editor->Save();
        ADD_FAILURE() << "saved";
    } catch (const EHexEditor& error) {
        EXPECT_STREQ(error.what(), "No Filename specified");
    }
}

} // namespace quillon
