/*
 * Checks the grid the editor lays out for its data. With the defaults of 16 bytes per row and 2
 * per column, column 0 is the offset gutter, 1 is a narrow column, and 2 to 33 hold one hex digit
 * each. Column 34 is a separator, and 35 to 50 hold one character cell per byte. Rows 0 and 1 are
 * header rows above data row 2. Tests cover widths from columns, blocks and ruler units, the row
 * count, the two-way mapping between positions and cells, and ruler labels. They also cover the
 * refusal of bad layout values, caret focus rules, and the repaints and notices a caret move
 * causes.
 */
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core_fixture.h"
#include "hex_error_matchers.h"

namespace quillon {

using HexLayoutTest = CoreTest;

TEST_F(HexLayoutTest, DefaultColumnsAndWidths) {
    Load(Counting(40));
    ASSERT_EQ(editor.ColCount(), 51);
    EXPECT_EQ(editor.ColWidths(1), 6);
    for (std::int32_t col = 2; col <= 34; ++col) {
        // The last digit of each two-byte column is double width, at 5, 9, ..., 29 and at 33, the
        // row end; the separator at 34 is one character.
        const bool wide = (col >= 5 && col <= 29 && (col - 5) % 4 == 0) || col == 33;
        EXPECT_EQ(editor.ColWidths(col), wide ? 2 * kCharWidth : kCharWidth) << "column " << col;
    }
    for (std::int32_t col = 35; col < 50; ++col) {
        EXPECT_EQ(editor.ColWidths(col), kCharWidth + 1) << "column " << col;
    }
    // The last character cell carries an extra character width.
    EXPECT_EQ(editor.ColWidths(50), 2 * kCharWidth + 1);
    EXPECT_EQ(editor.FirstCharCol(), 35);
    EXPECT_TRUE(editor.IsCharFieldCol(35));
    EXPECT_FALSE(editor.IsCharFieldCol(34));
}

TEST_F(HexLayoutTest, RowsFollowTheLengthAndInsertMode) {
    struct Case {
        std::size_t length;
        bool insertMode;
        std::int32_t rows;
    };
    // Rows are two header rows plus the data rows, with one data row even for no data. In insert
    // mode a length that fills its last row, 16 or 32, gets one more row for the position after
    // the end. 17 bytes need two rows either way.
    for (const Case& c : {Case{0, false, 3}, Case{16, false, 3}, Case{16, true, 4},
                          Case{17, false, 4}, Case{17, true, 4}, Case{32, true, 5}}) {
        Load(Counting(c.length));
        editor.SetInsertMode(c.insertMode);
        EXPECT_EQ(editor.RowCount(), c.rows) << c.length << " bytes, insert " << c.insertMode;
        // Reset so the next Load starts outside insert mode.
        editor.SetInsertMode(false);
    }
}

// Every edit updates the grid size; the host redoes its scroll bars on each layout event, so an
// edit that keeps the rows, widths and heights must raise none.
TEST_F(HexLayoutTest, EditsThatKeepTheLayoutRaiseNoLayoutEvent) {
    const std::uint8_t value = 0xAB;
    const struct {
        const char* name;
        bool insertMode;
        std::function<void(HexEditorCore&)> edit;
    } cases[] = {
        {"typed byte", false,
         [](HexEditorCore& e) {
             // Overwrites byte 5 from 0x05, with the caret on its first digit, column 12 of row 2.
             e.ChangeByte(0x05, 0xAB, 5, 12, 2);
         }},
        {"inserted byte", true,
         [&value](HexEditorCore& e) {
             // 41 bytes still fit three data rows.
             e.InsertBytes(&value, 1, 3, "", false);
         }},
        {"deleted byte", true,
         [](HexEditorCore& e) {
             // 39 bytes remain three rows in insert mode.
             e.DeleteAtCursor(false);
         }},
    };
    for (const auto& c : cases) {
        Load(Counting(40));
        editor.SetInsertMode(c.insertMode);
        // Counted from here so the Load and the mode switch do not count.
        view.layoutChanges = 0;
        c.edit(editor);
        EXPECT_EQ(view.layoutChanges, 0) << c.name;
    }
}

TEST_F(HexLayoutTest, RowHeightsComeFromTheTextHeight) {
    EXPECT_EQ(editor.RowHeight(), kTextHeight + 2);
    // Header rows are zero height until the ruler is shown; with it, row 0 is three pixels taller
    // than a data row.
    EXPECT_EQ(editor.RowHeights(0), 0);
    EXPECT_EQ(editor.RowHeights(1), 0);
    EXPECT_EQ(editor.RowHeights(2), kTextHeight + 2);
    editor.SetShowRuler(true);
    EXPECT_EQ(editor.RowHeights(0), kTextHeight + 5);
}

TEST_F(HexLayoutTest, CellToPositionMapsBothFields) {
    Load(Counting(64));
    struct Case {
        std::int32_t col;
        std::int32_t row;
        std::int32_t position;
        bool inChar;
    };
    // Both digits of a byte map to it, so columns 2 and 3 give byte 0 and 33 gives 15. Cell 36 of
    // row 3 is byte 16 + 1 = 17 in the character field. The gutter, column 1 and the header row
    // fall to position 0 in the hex field.
    for (const Case& c : {Case{2, 2, 0, false}, Case{3, 2, 0, false}, Case{4, 2, 1, false},
                          Case{33, 2, 15, false}, Case{36, 3, 17, true}, Case{0, 2, 0, false},
                          Case{1, 2, 0, false}, Case{50, 4, 47, true}, Case{0, 0, 0, false}}) {
        EXPECT_EQ(editor.CellToPosition(c.col, c.row), c.position) << c.col << "," << c.row;
        EXPECT_EQ(editor.CurrentFieldIsChar(), c.inChar) << c.col << "," << c.row;
    }
}

TEST_F(HexLayoutTest, PositionToCellAndBack) {
    Load(Counting(64));
    // A negative position is placed on the first hex digit, in the hex field even when the
    // character field is asked for.
    EXPECT_EQ(editor.PositionToCell(-1, true), (GridCell{2, 2}));
    // Position 17 is row 2 + 17 / 16 = 3, byte 1 of the row: first digit at 2 + 2 * 1 = 4,
    // character cell at 35 + 1 = 36.
    EXPECT_EQ(editor.PositionToCell(17, false), (GridCell{4, 3}));
    EXPECT_EQ(editor.PositionToCell(17, true), (GridCell{36, 3}));
    // Every position round-trips through its cell in both fields, and mapping back also selects
    // that field.
    for (std::int32_t position = 0; position < 64; ++position) {
        for (const bool inChar : {false, true}) {
            const GridCell cell = editor.PositionToCell(position, inChar);
            EXPECT_EQ(editor.CellToPosition(cell.col, cell.row), position);
            EXPECT_EQ(editor.CurrentFieldIsChar(), inChar);
        }
    }
    EXPECT_EQ(editor.RowOfPosition(31), 3);
    // The row is 2 plus position / 16, so 31 is still row 3 and 32 starts row 4.
    EXPECT_EQ(editor.RowOfPosition(32), 4);
}

TEST_F(HexLayoutTest, OppositeFieldColumns) {
    bool wasInChar = true;
    // The out-parameter is optional and tells which side the given column was on. A hex column
    // maps to its byte's character cell, and a character cell to its byte's first digit.
    EXPECT_EQ(editor.OppositeFieldCol(2, &wasInChar), 35);
    EXPECT_FALSE(wasInChar);
    EXPECT_EQ(editor.OppositeFieldCol(5), 36);
    EXPECT_EQ(editor.OppositeFieldCol(36, &wasInChar), 4);
    EXPECT_TRUE(wasInChar);
}

TEST_F(HexLayoutTest, UnicodeModeHalvesTheCharacterField) {
    Load(Counting(64));
    // Each character cell now covers two bytes, so the field has 8 cells and the grid 2 + 32 + 1 +
    // 8 = 43 columns.
    editor.SetUnicodeChars(true);
    ASSERT_EQ(editor.ColCount(), 43);
    for (std::int32_t j = 0; j < 8; ++j) {
        EXPECT_EQ(editor.CellToPosition(35 + j, 2), 2 * j);
    }
    // Position 5 lies in the unit of bytes 4 and 5, the third cell, 37.
    EXPECT_EQ(editor.PositionToCell(5, true), (GridCell{37, 2}));
    // Cell 36 stands for bytes 2 and 3 and maps to byte 2's first digit, 2 + 2 * 2 = 6.
    EXPECT_EQ(editor.OppositeFieldCol(36), 6);
    EXPECT_EQ(editor.OppositeFieldCol(6), 36);
    EXPECT_EQ(editor.ColWidths(42), 2 * kCharWidth + 1);
    EXPECT_EQ(editor.BytesPerUnit(), 2);
}

TEST_F(HexLayoutTest, LayoutSettersRefuseBadValues) {
    struct Case {
        std::function<void()> set;
        std::string message;
    };
    const std::vector<Case> cases = {
        {[&] { editor.SetBytesPerRow(0); }, "Invalid bytes per line argument"},
        {[&] { editor.SetBytesPerRow(257); }, "Invalid bytes per line argument"},
        {[&] { editor.SetBytesPerColumn(0); }, "Invalid bytes per column argument"},
        {[&] { editor.SetBytesPerColumn(257); }, "Invalid bytes per column argument"},
        {[&] { editor.SetBytesPerUnit(3); }, "Invalid bytes per unit value 3, allowed: 1,2,4,8"},
        {[&] { editor.SetBytesPerUnit(0); }, "Invalid bytes per unit value 0, allowed: 1,2,4,8"},
        {[&] { editor.SetRulerBytesPerUnit(0); },
         "Invalid ruler bytes per unit value 0, allowed: -1,1,2,4,8"},
        {[&] { editor.SetRulerBytesPerUnit(16); },
         "Invalid ruler bytes per unit value 16, allowed: -1,1,2,4,8"},
    };
    for (const Case& c : cases) {
        // Each refused value raises its exact message, including the list of allowed values.
        EXPECT_TRUE(RaisesHexError(c.set, c.message));
    }
    // After all the refusals the defaults are unchanged, the ruler unit still -1.
    EXPECT_EQ(editor.BytesPerRow(), 16);
    EXPECT_EQ(editor.BytesPerColumn(), 2);
    EXPECT_EQ(editor.BytesPerUnit(), 1);
    EXPECT_EQ(editor.RulerBytesPerUnit(), -1);
}

TEST_F(HexLayoutTest, UnicodeModeNarrowsTheAllowedValues) {
    editor.SetUnicodeChars(true);
    // Unicode mode refuses odd row and column widths and any unit but 2, even the otherwise valid
    // 4.
    EXPECT_TRUE(
        RaisesHexError([&] { editor.SetBytesPerRow(15); }, "Invalid bytes per line argument"));
    EXPECT_TRUE(
        RaisesHexError([&] { editor.SetBytesPerColumn(3); }, "Invalid bytes per column argument"));
    EXPECT_TRUE(RaisesHexError([&] { editor.SetBytesPerUnit(4); },
                               "BytesPerUnit must be set to 2 in unicode mode"));
    EXPECT_TRUE(RaisesHexError([&] { editor.SetBytesPerUnit(3); },
                               "BytesPerUnit must be set to 2 in unicode mode"));
    editor.SetBytesPerRow(8);
    // 8 bytes take 16 digit columns and 4 two-byte character cells, plus 3 for the first two
    // columns and the separator.
    EXPECT_EQ(editor.ColCount(), 2 * 8 + 4 + 3);
}

TEST_F(HexLayoutTest, RulerLabelsFollowTheRulerUnit) {
    // Each byte's label is its index in two hex digits, one character per digit column.
    EXPECT_EQ(editor.RulerText(), "000102030405060708090A0B0C0D0E0F");
    editor.SetBytesPerUnit(4);
    // The ruler unit -1 follows the data unit: four-byte units are labelled 0 to 3 in eight digits
    // each.
    EXPECT_EQ(editor.RulerText(), "00000000000000010000000200000003");
    editor.SetRulerBytesPerUnit(1);
    // An explicit ruler unit overrides the data unit.
    EXPECT_EQ(editor.RulerText(), "000102030405060708090A0B0C0D0E0F");
    editor.SetHexLowerCase(true);
    EXPECT_EQ(editor.RulerText().substr(20), "0a0b0c0d0e0f");
    editor.SetRulerBytesPerUnit(2);
    // Two-byte ruler units give eight labels of four digits each.
    EXPECT_EQ(editor.RulerText(), "00000001000200030004000500060007");
}

TEST_F(HexLayoutTest, RulerCells) {
    editor.SetBytesPerUnit(2);
    // Each digit column shows one character of its unit's label: the unit of bytes 2 and 3 is
    // "0001" over columns 6 to 9, so 8 shows "0" and 9 shows "1".
    EXPECT_EQ(editor.RulerCellText(2), "0");
    EXPECT_EQ(editor.RulerCellText(8), "0");
    EXPECT_EQ(editor.RulerCellText(9), "1");
    // The separator shows two spaces, and the gutter nothing.
    EXPECT_EQ(editor.RulerCellText(34), "  ");
    // Character field: the unit's digit on its last column, a space on the others.
    EXPECT_EQ(editor.RulerCellText(35), " ");
    EXPECT_EQ(editor.RulerCellText(36), "0");
    // Cell 38 is byte 3, the last byte of unit 1.
    EXPECT_EQ(editor.RulerCellText(38), "1");
    EXPECT_EQ(editor.RulerCellText(50), "7");
    EXPECT_EQ(editor.RulerCellText(0), "");
}

TEST_F(HexLayoutTest, UnicodeRulerCellsLabelTheUnitOfEachPair) {
    editor.SetUnicodeChars(true);
    struct Case {
        std::int32_t rulerBytesPerUnit;
        std::string labels;
    };
    // With cells of two bytes, unit -1 follows the two-byte unit and four-byte ruler units span
    // two cells each. One-byte units label each cell by its first byte: 0, 2, ..., E.
    for (const Case& c : {Case{-1, "01234567"}, Case{4, "00112233"}, Case{1, "02468ACE"}}) {
        editor.SetRulerBytesPerUnit(c.rulerBytesPerUnit);
        std::string labels;
        for (std::int32_t col = 35; col < 43; ++col) {
            labels += editor.RulerCellText(col);
        }
        EXPECT_EQ(labels, c.labels) << "ruler unit " << c.rulerBytesPerUnit;
    }
}

TEST_F(HexLayoutTest, BlocksWidenTheirLastColumns) {
    editor.SetBytesPerColumn(1);
    editor.SetBytesPerBlock(4);
    for (std::int32_t col = 2; col < 33; ++col) {
        // With one byte per column every second digit column ends a column; blocks of four bytes
        // end at digit columns 9, 17 and 25, each adding another character width.
        const bool columnEnd = col % 2 == 1;
        const bool blockEnd = (col - 9) % 8 == 0;
        EXPECT_EQ(editor.ColWidths(col), kCharWidth * (1 + columnEnd + blockEnd)) << col;
    }
    for (std::int32_t j = 0; j < 15; ++j) {
        // In the character field every fourth cell, j = 3, 7 and 11, ends a block and gets one
        // extra character width.
        EXPECT_EQ(editor.ColWidths(35 + j), kCharWidth + 1 + (j % 4 == 3 ? kCharWidth : 0)) << j;
    }
    editor.SetSeparateBlocksInCharField(false);
    // Cell 38 is j = 3, narrow again once blocks are not separated in the character field.
    EXPECT_EQ(editor.ColWidths(38), kCharWidth + 1);
}

// A block that cannot end inside a row of 16 bytes has no separator to show, however large.
TEST_F(HexLayoutTest, BlocksLongerThanARowLayOutAsNoBlocks) {
    std::vector<std::int32_t> plain;
    for (std::int32_t col = 0; col < editor.ColCount(); ++col) {
        plain.push_back(editor.ColWidths(col));
    }
    // Covers 16, the row length itself, and values up to the largest 32-bit int.
    for (const std::int32_t block : {16, 17, 1 << 30, (1 << 30) + 1, 0x7FFFFFFE, 0x7FFFFFFF}) {
        editor.SetBytesPerBlock(block);
        for (std::int32_t col = 0; col < editor.ColCount(); ++col) {
            EXPECT_EQ(editor.ColWidths(col), plain[col]) << "block " << block << ", col " << col;
        }
    }
}

TEST_F(HexLayoutTest, RulerUnitsWidenTheCharacterField) {
    editor.SetRulerBytesPerUnit(4);
    // With four-byte ruler units the last cell of each unit, 38 for j = 3, grows by half a
    // character.
    EXPECT_EQ(editor.ColWidths(38), 3 * kCharWidth / 2 + 1);
    EXPECT_EQ(editor.ColWidths(37), kCharWidth + 1);
}

TEST_F(HexLayoutTest, BytesPerRowKeepsCaretAndSelection) {
    Load(Counting(100));
    // Row 3 starts at byte 16 and column 7 is byte 2's second digit, so byte 18.
    editor.MoveCaretToCell({7, 3}); // second digit of byte 18
    Raw(editor).SetSelectionFields(20, 20, 30);
    editor.SetBytesPerRow(8);
    // 2 + 16 + 1 + 8 = 27 columns, and 100 bytes over 8 per row need 13 data rows.
    EXPECT_EQ(editor.ColCount(), 27);
    EXPECT_EQ(editor.RowCount(), 2 + 13);
    // Byte 18 at 8 bytes per row is row 2 + 18 / 8 = 4, byte 2 of that row; the caret stays on its
    // second digit, 2 + 2 * 2 + 1.
    EXPECT_EQ(editor.CaretCell(), (GridCell{2 + 2 * 2 + 1, 4}));
    EXPECT_EQ(editor.SelectionLower(), 20);
    EXPECT_EQ(editor.SelectionUpper(), 30);
}

TEST_F(HexLayoutTest, VisibleBytesFollowTheTopRow) {
    // Both ends are -1 with no data.
    EXPECT_EQ(editor.FirstVisibleByte(), -1);
    EXPECT_EQ(editor.LastVisibleByte(), -1);
    Load(Counting(1000));
    EXPECT_EQ(editor.VisibleRowCount(), 10);
    // Ten visible rows of 16 show bytes 0 to 159.
    EXPECT_EQ(editor.FirstVisibleByte(), 0);
    EXPECT_EQ(editor.LastVisibleByte(), 159);
    editor.SetTopRow(5);
    // The top row counts the two header rows, so row 5 is data row 3, starting at 48, and ten rows
    // end at 207.
    EXPECT_EQ(editor.FirstVisibleByte(), 48);
    EXPECT_EQ(editor.LastVisibleByte(), 207);
    // A top row past the end is clamped so the last ten rows fill the view.
    editor.SetTopRow(1000);
    EXPECT_EQ(editor.TopRow(), editor.RowCount() - 10);
    EXPECT_EQ(editor.LastVisibleByte(), 999);
}

TEST_F(HexLayoutTest, CaretMovesPassTheCellRules) {
    // FocusCell reports whether the caret was allowed onto the cell; with no data, column 5 is
    // refused while 35 is accepted.
    EXPECT_FALSE(editor.FocusCell(5, 2, true)) << "an empty document keeps the caret on column 2";
    EXPECT_TRUE(editor.FocusCell(35, 2, true));
    Load(Counting(20));
    EXPECT_FALSE(editor.FocusCell(34, 2, true)) << "the separator is never current";
    // Row 3 holds bytes 16 to 19, character cells 35 to 38, so 40 lies past the end; the caret
    // ends on the last byte's cell, {38, 3}.
    EXPECT_FALSE(editor.FocusCell(40, 3, true)) << "beyond the end";
    EXPECT_EQ(editor.CaretCell(), (GridCell{38, 3}));
    editor.SetInsertMode(true);
    // In insert mode the first digit of byte 20, column 2 + 2 * 4 = 10, is allowed for typing
    // after the end, but its second digit is not.
    EXPECT_TRUE(editor.FocusCell(10, 3, true)) << "first digit after the end in insert mode";
    EXPECT_FALSE(editor.FocusCell(11, 3, true));
    EXPECT_EQ(editor.CaretCell(), (GridCell{10, 3}));
}

TEST_F(HexLayoutTest, CaretMovesRepaintTheMarkedCellsAndNotify) {
    Load(Counting(40));
    // The selection notice is delivered and the records cleared first, so the counts below come
    // from this move alone.
    editor.DeliverSelectionChanged();
    view.invalidated.clear();
    view.posts = 0;
    // Column 6 of row 3 is byte 18; the caret was on byte 0.
    editor.MoveCaretToCell({6, 3});
    EXPECT_EQ(view.caretMoves.back(), (GridCell{6, 3}));
    const auto has = [&](GridRect rect) {
        return std::find(view.invalidated.begin(), view.invalidated.end(), rect) !=
               view.invalidated.end();
    };
    // The caret's mirror in the other field is repainted at the old byte 0, cell 35, and at the
    // new byte 18, cell 37, along with the gutter cell of the new row.
    EXPECT_TRUE(has({35, 2, 35, 2})) << "old mirror cell";
    EXPECT_TRUE(has({37, 3, 37, 3})) << "new mirror cell";
    EXPECT_TRUE(has({0, 3, 0, 3})) << "new gutter cell";
    // One notice is posted per move.
    EXPECT_EQ(view.posts, 1);
}

TEST_F(HexLayoutTest, CaretFieldSwitch) {
    EXPECT_FALSE(editor.CaretInCharField());
    editor.SetCaretInCharField(true);
    // With no data the switch leaves the caret where it is.
    EXPECT_EQ(editor.CaretCell(), (GridCell{2, 2})) << "no switch in an empty document";
    Load(Counting(40));
    // Column 9 of row 3 is byte 19's second digit; its character cell is 35 + 3 = 38.
    editor.MoveCaretToCell({9, 3});
    editor.SetCaretInCharField(true);
    EXPECT_EQ(editor.CaretCell(), (GridCell{38, 3}));
    EXPECT_TRUE(editor.CaretInCharField());
}

} // namespace quillon
