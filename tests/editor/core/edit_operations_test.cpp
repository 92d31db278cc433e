/*
 * Tests the editor's byte-editing operations through the CoreTest fixture: each test loads a
 * buffer, calls one editing method and checks the resulting bytes, the per-byte change map, the
 * selection, the caret cell, repaint rectangles, the modified flag and the undo storage.
 * Raw(editor) reaches lower-level operations that write the buffer or the change map without
 * recording undo, so tests use it both to prime state and to test those operations directly. Every
 * rejected call is expected to raise a hex error whose text RaisesHexError matches.
 * NibbleShiftTest adds control over TMPDIR, because nibble shifts go through a temporary file.
 */
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core_fixture.h"
#include "editor/core/undo_storage.h"
#include "hex_error_matchers.h"

namespace quillon {

namespace {

// Error text shared by every bounds-checked call below; RaisesHexError compares the raised message
// against it.
const std::string kOutOfBounds = "Data position/length out of data bounds";

} // namespace

class EditOperationsTest : public CoreTest {
protected:
    // Looks for an exact match among the rectangles the view was asked to repaint; tests clear
    // view.invalidated first so that only the call under test counts.
    bool Invalidated(GridRect rect) const {
        return std::find(view.invalidated.begin(), view.invalidated.end(), rect) !=
               view.invalidated.end();
    }
    // Sets start then end as given, so callers may pass them in either order (Select(6, 3) below);
    // the editor's SelectionLower and SelectionUpper report them sorted.
    void Select(std::int32_t lower, std::int32_t upper) {
        editor.SetSelectionStart(lower);
        editor.SetSelectionEnd(upper);
    }
};

TEST_F(EditOperationsTest, ChangeByteWritesMarksRepaintsAndNotifies) {
    Load(Counting(40));
    int changes = 0;
    editor.OnChange = [&] {
        ++changes;
    };
    view.invalidated.clear();
    // Writes position 17 with the cell at column 4, row 3; the test expects one repaint rectangle
    // starting at that cell and another at column 36 of the same row.
    editor.ChangeByte(17, 0xEE, 17, 4, 3);
    EXPECT_EQ(editor.ByteAt(17), 0xEE);
    EXPECT_TRUE(editor.IsChanged(17));
    EXPECT_FALSE(editor.IsChanged(16));
    EXPECT_TRUE(editor.IsModified());
    EXPECT_TRUE(Invalidated({4, 3, 5, 3}));
    EXPECT_TRUE(Invalidated({36, 3, 36, 3}));
    EXPECT_EQ(changes, 1);
    // Counting data already holds 5 at position 5, so this write must neither mark the byte nor
    // fire OnChange again.
    editor.ChangeByte(5, 5, 5, 12, 2);
    EXPECT_EQ(changes, 1) << "an equal value changes nothing";
    // Position 40 equals the data length, one past the last byte, so it is refused.
    EXPECT_TRUE(RaisesHexError([&] { editor.ChangeByte(0, 1, 40, 2, 4); }, kOutOfBounds));
}

TEST_F(EditOperationsTest, ChangeByteInInsertModeMarksNothing) {
    Load(Counting(8));
    // Primes a mark directly in the map, without undo or notification, so the later mode switch
    // has something to erase.
    Raw(editor).MarkChanged(1, true);
    editor.SetInsertMode(true);
    editor.ChangeByte(3, 0x30, 3, 8, 2);
    EXPECT_EQ(editor.ByteAt(3), 0x30);
    EXPECT_FALSE(editor.IsChanged(3));
    editor.SetInsertMode(false);
    EXPECT_FALSE(editor.IsChanged(1)) << "a mode switch empties the map";
}

TEST_F(EditOperationsTest, ChangeWideCharWritesMemoryOrderAndMarksDifferingBytes) {
    Load(ByteVector{0x41, 0x00, 0x42, 0x00});
    // The new character 0x0441 is stored low byte first, giving 41 04; only the second byte
    // differs from before, so only position 1 is marked.
    editor.ChangeWideChar(0x0041, 0x0441, 0, 2, 2);
    EXPECT_EQ(Bytes(), (ByteVector{0x41, 0x04, 0x42, 0x00}));
    EXPECT_FALSE(editor.IsChanged(0));
    EXPECT_TRUE(editor.IsChanged(1));
    // A two-byte character at position 3 of a 4-byte document would need position 4, so it is out
    // of bounds.
    EXPECT_TRUE(RaisesHexError([&] { editor.ChangeWideChar(0, 1, 3, 8, 2); }, kOutOfBounds));
}

TEST_F(EditOperationsTest, AppendBytesSelectsTheNewBytes) {
    Load(Counting(4));
    const ByteVector more{9, 8, 7};
    // With selection requested, the new bytes occupy 4..6: anchor and lower end at the old length
    // 4, upper end at 4 + 3 - 1 = 6, caret on the first new byte.
    editor.AppendBytes(more.data(), 3, "", true);
    EXPECT_EQ(Bytes(), (ByteVector{0, 1, 2, 3, 9, 8, 7}));
    EXPECT_EQ(editor.SelectionAnchor(), 4);
    EXPECT_EQ(editor.SelectionLower(), 4);
    EXPECT_EQ(editor.SelectionUpper(), 6);
    EXPECT_EQ(editor.CurrentPosition(), 4);
    EXPECT_TRUE(editor.IsModified());
    // A null source or a zero count is ignored: the length stays 7 and nothing is raised.
    editor.AppendBytes(nullptr, 3, "", true);
    editor.AppendBytes(more.data(), 0, "", true);
    EXPECT_EQ(editor.DataLength(), 7);
}

TEST_F(EditOperationsTest, AppendBytesToAnEmptyDocument) {
    const ByteVector bytes{1, 2};
    editor.AppendBytes(bytes.data(), 2, "", false);
    EXPECT_EQ(Bytes(), bytes);
    EXPECT_EQ(editor.RowCount(), 3);
}

TEST_F(EditOperationsTest, InsertBytesMovesTheTailAndSelects) {
    Load(Counting(40));
    Raw(editor).MarkChanged(2, true);
    Raw(editor).MarkChanged(30, true);
    const ByteVector block{0xA, 0xB};
    // Inserting two bytes at 20 pushes old byte 20 to 22 and old byte 39 to 41; the selection
    // covers 20..21 and the caret sits on its upper end.
    editor.InsertBytes(block.data(), 2, 20, "", true);
    EXPECT_EQ(editor.DataLength(), 42);
    EXPECT_EQ(editor.ByteAt(19), 19);
    EXPECT_EQ(editor.ByteAt(20), 0xA);
    EXPECT_EQ(editor.ByteAt(22), 20);
    EXPECT_EQ(editor.ByteAt(41), 39);
    EXPECT_EQ(editor.SelectionLower(), 20);
    EXPECT_EQ(editor.SelectionUpper(), 21);
    EXPECT_EQ(editor.CurrentPosition(), 21);
    // A mark before the insertion point survives, while the mark at 30 is dropped rather than
    // shifted to 32.
    EXPECT_TRUE(editor.IsChanged(2));
    EXPECT_FALSE(editor.IsChanged(30)) << "marks behind an insertion are dropped";
    EXPECT_EQ(editor.RowCount(), 5);
}

TEST_F(EditOperationsTest, InsertBytesOutsideTheDocumentIsRefused) {
    Load(Counting(4));
    const ByteVector block{1};
    // Valid insertion points run from 0 to the length inclusive, so 5 and -1 are refused for 4
    // bytes while 4 appends.
    EXPECT_TRUE(
        RaisesHexError([&] { editor.InsertBytes(block.data(), 1, 5, "", false); }, kOutOfBounds));
    EXPECT_TRUE(
        RaisesHexError([&] { editor.InsertBytes(block.data(), 1, -1, "", false); }, kOutOfBounds));
    // Refused inserts leave both the data and the modified flag untouched.
    EXPECT_EQ(Bytes(), Counting(4));
    EXPECT_FALSE(editor.IsModified());
    editor.InsertBytes(block.data(), 1, 4, "", false);
    EXPECT_EQ(Bytes(), (ByteVector{0, 1, 2, 3, 1}));
}

TEST_F(EditOperationsTest, InsertBytesWhileDisabledLeavesTheSelection) {
    Load(Counting(4));
    editor.SetEnabled(false);
    const ByteVector block{1};
    editor.InsertBytes(block.data(), 1, 0, "", true);
    EXPECT_EQ(editor.DataLength(), 5);
    // A disabled editor still inserts, but makes no selection; an anchor of -1 means nothing is
    // selected.
    EXPECT_EQ(editor.SelectionAnchor(), -1);
}

TEST_F(EditOperationsTest, GrowingPastTheSizeLimitIsRefused) {
    Load(Counting(4));
    const ByteVector block{1};
    // 4 existing bytes plus kMaxDocumentSize - 3 new ones exceed the limit by one; block holds a
    // single byte, so each call relies on the size check refusing it before any copy.
    const std::int32_t tooMuch = kMaxDocumentSize - 3;
    EXPECT_TRUE(RaisesHexError([&] { editor.InsertBytes(block.data(), tooMuch, 0, "", false); },
                               "Data too large"));
    EXPECT_TRUE(RaisesHexError([&] { editor.AppendBytes(block.data(), tooMuch, "", false); },
                               "Data too large"));
    EXPECT_TRUE(
        RaisesHexError([&] { Raw(editor).InsertRaw(block.data(), tooMuch, 0); }, "Data too large"));
    EXPECT_EQ(Bytes(), Counting(4));
    EXPECT_FALSE(editor.IsModified());
    // No undo record is left behind by the refused growth.
    EXPECT_EQ(editor.UndoStorage().RecordCount(), 0);
}

TEST_F(EditOperationsTest, OverwriteSelectionWithoutSelectionInsertsAtTheCaret) {
    Load(Counting(6));
    editor.MoveCaretTo(2, 0);
    const ByteVector block{0xF0, 0xF1};
    // Without a selection the bytes are inserted at the caret, position 2, pushing old bytes 2..5
    // right.
    editor.OverwriteSelection(block.data(), 2, "", true);
    EXPECT_EQ(Bytes(), (ByteVector{0, 1, 0xF0, 0xF1, 2, 3, 4, 5}));
}

TEST_F(EditOperationsTest, OverwriteSelectionWritesFromTheLowerEnd) {
    Load(Counting(10));
    // Select(6, 3) gives lower end 3, so writing starts at 3 and six bytes fill 3..8, leaving byte
    // 9 as it was.
    Select(6, 3);
    const ByteVector block{3, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5};
    editor.OverwriteSelection(block.data(), 6, "", false);
    EXPECT_EQ(Bytes(), (ByteVector{0, 1, 2, 3, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 9}));
    EXPECT_TRUE(editor.IsChanged(4));
    // block starts with 3, which equals the byte already at 3, so that position is skipped and
    // stays unmarked.
    EXPECT_FALSE(editor.IsChanged(3)) << "an equal byte is not rewritten";
}

TEST_F(EditOperationsTest, OverwriteSelectionStopsAtTheEnd) {
    Load(Counting(6));
    Select(4, 5);
    const ByteVector block{0xB0, 0xB1, 0xB2, 0xB3};
    // Only positions 4 and 5 exist from the selection onward, so two bytes are written and the
    // rest of block is dropped; the length stays 6.
    editor.OverwriteSelection(block.data(), 4, "", false);
    EXPECT_EQ(Bytes(), (ByteVector{0, 1, 2, 3, 0xB0, 0xB1}));
}

TEST_F(EditOperationsTest, OverwriteSelectionUnderNoSizeChange) {
    Load(Counting(10));
    editor.SetNoSizeChange(true);
    Select(2, 4);
    const ByteVector longer{0xC0, 0xC1, 0xC2, 0xC3, 0xC4};
    // With the size locked, a 3-byte selection at 2..4 takes only the first three of five bytes.
    editor.OverwriteSelection(longer.data(), 5, "", false);
    EXPECT_EQ(Bytes(), (ByteVector{0, 1, 0xC0, 0xC1, 0xC2, 5, 6, 7, 8, 9}));
    Select(6, 9);
    const ByteVector shorter{0xD0, 0xD1};
    // Two bytes over the 4-byte selection 6..9 overwrite 6 and 7 only; bytes 8 and 9 keep their
    // values.
    editor.OverwriteSelection(shorter.data(), 2, "", false);
    EXPECT_EQ(Bytes(), (ByteVector{0, 1, 0xC0, 0xC1, 0xC2, 5, 0xD0, 0xD1, 8, 9}));
    EXPECT_EQ(editor.SelectionLower(), 6);
    EXPECT_EQ(editor.SelectionUpper(), 7) << "the selection shrinks to the bytes written";
}

TEST_F(EditOperationsTest, ReplaceBytesWithTheSameBytesRecordsNothing) {
    Load(Counting(10));
    const ByteVector same{3, 4, 5};
    // The return value is the number of bytes written, 3 here, even though every byte was equal.
    EXPECT_EQ(editor.ReplaceBytes(same.data(), 3, 3, 3, "", false), 3);
    EXPECT_FALSE(editor.IsModified());
    // Identical bytes make no undo record and leave the modified flag clear.
    EXPECT_FALSE(editor.CanUndo());
    EXPECT_EQ(editor.UndoStorage().RecordCount(), 0);
}

TEST_F(EditOperationsTest, ReplaceBytesCounts) {
    const ByteVector block{0xE0, 0xE1, 0xE2, 0xE3, 0xE4};
    struct Case {
        std::int32_t position;
        std::int32_t oldCount;
        std::int32_t newCount;
        bool noSizeChange;
        std::int32_t result;
        ByteVector bytes;
    };
    // Traces: at position 4 only two bytes remain, so both counts are cut to 2; four new over two
    // old overwrites 1..4 without growing the data; with the size locked the new count is cut to
    // the old count 2; at position 3 only three bytes fit; at position 6, the length, nothing is
    // written and 0 is returned.
    const std::vector<Case> cases = {
        {1, 2, 2, false, 2, {0, 0xE0, 0xE1, 3, 4, 5}},
        {4, 5, 5, false, 2, {0, 1, 2, 3, 0xE0, 0xE1}},       // both cut at the end
        {1, 2, 4, false, 4, {0, 0xE0, 0xE1, 0xE2, 0xE3, 5}}, // more new than old bytes
        {1, 2, 4, true, 2, {0, 0xE0, 0xE1, 3, 4, 5}},        // size locked
        {3, 1, 5, false, 3, {0, 1, 2, 0xE0, 0xE1, 0xE2}},    // never past the end
        {6, 1, 1, false, 0, {0, 1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        Load(Counting(6));
        editor.SetNoSizeChange(c.noSizeChange);
        EXPECT_EQ(editor.ReplaceBytes(block.data(), c.position, c.oldCount, c.newCount, "", false),
                  c.result)
            << c.position << " " << c.oldCount << " " << c.newCount;
        EXPECT_EQ(Bytes(), c.bytes) << c.position << " " << c.oldCount << " " << c.newCount;
    }
    // Position 7 lies past the length of 6, unlike position 6 above, and raises.
    EXPECT_TRUE(RaisesHexError([&] { editor.ReplaceBytes(block.data(), 7, 1, 1, "", false); },
                               kOutOfBounds));
}

TEST_F(EditOperationsTest, ReplaceBytesMovesTheCaretOnRequest) {
    Load(Counting(40));
    // The caret starts far from the edit so the check below shows the move to position 20 actually
    // happened.
    editor.MoveCaretToCell({37, 2});
    const ByteVector block{0xAA};
    editor.ReplaceBytes(block.data(), 20, 1, 1, "", true);
    // The caret lands on the cell PositionToCell gives for the replaced position with its second
    // argument true.
    EXPECT_EQ(editor.CaretCell(), editor.PositionToCell(20, true));
}

TEST_F(EditOperationsTest, DeleteSelectedRemovesTheSelectionOrTheCaretByte) {
    Load(Counting(10));
    Raw(editor).MarkChanged(1, true);
    Raw(editor).MarkChanged(5, true);
    Select(3, 5);
    // Removes 3..5; the selection is cleared and the caret rests on the new byte at 3, which held
    // 6 before.
    editor.DeleteSelected();
    EXPECT_EQ(Bytes(), (ByteVector{0, 1, 2, 6, 7, 8, 9}));
    EXPECT_EQ(editor.SelectionAnchor(), -1);
    EXPECT_EQ(editor.CurrentPosition(), 3);
    // The mark at 1 is before the deletion and survives; the mark at 5 went with the deleted bytes
    // and is not moved onto 3.
    EXPECT_TRUE(editor.IsChanged(1));
    EXPECT_FALSE(editor.IsChanged(3));
    editor.MoveCaretTo(0, 0);
    // With no selection the byte under the caret is deleted.
    editor.DeleteSelected();
    EXPECT_EQ(Bytes(), (ByteVector{1, 2, 6, 7, 8, 9}));
    editor.MoveCaretTo(5, 0);
    // Deleting the last byte of six leaves five, so the caret moves back to the new last byte at
    // 4.
    editor.DeleteSelected();
    EXPECT_EQ(Bytes(), (ByteVector{1, 2, 6, 7, 8}));
    EXPECT_EQ(editor.CurrentPosition(), 4) << "the caret stays on the last byte";
}

TEST_F(EditOperationsTest, DeleteSelectedAfterTheLastByteDoesNothing) {
    Load(Counting(4));
    editor.SetInsertMode(true);
    editor.MoveCaretToCell(editor.PositionToCell(4, false));
    // In insert mode the caret may stand at position 4, one past the last byte of a 4-byte
    // document.
    ASSERT_EQ(editor.CellToPosition(editor.Col(), editor.Row()), 4);
    // There is no byte under the caret, so nothing is deleted and the modified flag stays clear.
    editor.DeleteSelected();
    EXPECT_EQ(Bytes(), Counting(4));
    EXPECT_FALSE(editor.IsModified());
}

TEST_F(EditOperationsTest, DeleteAtCursor) {
    struct Case {
        bool insertMode;
        bool backwards;
        std::int32_t unit;
        std::int32_t caret;
        ByteVector bytes;
        std::int32_t caretAfter;
    };
    // Traces: forward with unit 4 at caret 4 removes 4..5 of the unit 4..7; caret 1 lies in unit
    // 0..3, which is removed whole; backwards in insert mode, unit 2 at caret 4 removes 2..3 and
    // leaves the caret at 2; at caret 0 there is nothing before it; backwards in overwrite mode at
    // caret 3 removes the preceding unit 0..1.
    const std::vector<Case> cases = {
        {false, false, 4, 4, {0, 1, 2, 3}, 3},     {false, false, 4, 1, {4, 5}, 1},
        {false, false, 1, 5, {0, 1, 2, 3, 4}, 4},  {true, true, 4, 6, {0, 1, 2, 3, 4}, 5},
        {true, true, 1, 3, {0, 1, 3, 4, 5}, 2},    {true, true, 2, 4, {0, 1, 4, 5}, 2},
        {true, true, 1, 0, {0, 1, 2, 3, 4, 5}, 0}, {false, true, 2, 3, {2, 3, 4, 5}, 0},
    };
    for (const Case& c : cases) {
        Load(Counting(6));
        editor.SetInsertMode(c.insertMode);
        editor.SetBytesPerUnit(c.unit);
        editor.MoveCaretToCell(editor.PositionToCell(c.caret, false));
        editor.DeleteAtCursor(c.backwards);
        EXPECT_EQ(Bytes(), c.bytes) << "caret " << c.caret << " unit " << c.unit;
        EXPECT_EQ(editor.CellToPosition(editor.Col(), editor.Row()), c.caretAfter)
            << "caret " << c.caret << " unit " << c.unit;
        editor.SetInsertMode(false);
    }
}

TEST_F(EditOperationsTest, RawOperationsKeepToTheBuffer) {
    Load(Counting(6));
    const ByteVector block{0xAB, 0xCD};
    // InsertRaw takes data, count and position; AppendRaw takes data and count.
    Raw(editor).InsertRaw(block.data(), 2, 0);
    EXPECT_EQ(Bytes(), (ByteVector{0xAB, 0xCD, 0, 1, 2, 3, 4, 5}));
    Raw(editor).AppendRaw(block.data(), 2);
    EXPECT_EQ(editor.DataLength(), 10);
    EXPECT_FALSE(editor.IsModified()) << "raw operations record nothing";
    // DeleteRaw(2, 8, ...) on 10 bytes removes positions 2..7, so the end is exclusive and four
    // bytes remain.
    Raw(editor).DeleteRaw(2, 8, -1, 0);
    EXPECT_EQ(Bytes(), (ByteVector{0xAB, 0xCD, 0xAB, 0xCD}));
    // On 4 bytes, an end of 5 past the length and an end of 2 below the start of 3 are both
    // refused.
    EXPECT_TRUE(RaisesHexError([&] { Raw(editor).DeleteRaw(3, 5, -1, 0); }, kOutOfBounds));
    EXPECT_TRUE(RaisesHexError([&] { Raw(editor).DeleteRaw(3, 2, -1, 0); }, kOutOfBounds));
    EXPECT_TRUE(RaisesHexError([&] { Raw(editor).InsertRaw(block.data(), 2, 5); }, kOutOfBounds));
    EXPECT_EQ(editor.DataLength(), 4);
}

TEST_F(EditOperationsTest, DeleteRawPlacesTheCaret) {
    Load(Counting(40));
    // Given a cell, the caret is placed on it as passed.
    Raw(editor).DeleteRaw(10, 20, 6, 3);
    EXPECT_EQ(editor.CaretCell(), (GridCell{6, 3}));
    // After this delete 20 bytes remain, and the caret ends on the cell of position 19, the last
    // byte.
    Raw(editor).DeleteRaw(20, 30, 40, 3);
    EXPECT_EQ(editor.CaretCell(), editor.PositionToCell(19, false));
    // Deleting every byte leaves an empty document; the caret goes to the cell the test names as
    // the first of the character field.
    Raw(editor).DeleteRaw(0, 20, 40, 3);
    EXPECT_EQ(editor.CaretCell(), (GridCell{35, 2})) << "first cell of the character field";
    EXPECT_EQ(editor.RowCount(), 3);
}

TEST_F(EditOperationsTest, DirectAccessIsBoundsChecked) {
    Load(Counting(4));
    std::uint8_t buffer[8] = {};
    // Reads three bytes from position 1 into buffer[0..2], so buffer[2] holds byte 3.
    editor.GetBytes(buffer, 1, 3);
    EXPECT_EQ(buffer[2], 3);
    // A zero-length read at the end position 4 is allowed.
    editor.GetBytes(buffer, 4, 0);
    // Each call reaches past position 3 or uses a negative position or count, so each must raise
    // the bounds error and leave the data unchanged.
    const std::vector<std::function<void()>> outside = {
        [&] { editor.GetBytes(buffer, 2, 3); },       [&] { editor.GetBytes(buffer, -1, 1); },
        [&] { Raw(editor).PutBytes(buffer, 3, 2); },  [&] { Raw(editor).PutBytes(buffer, 0, -1); },
        [&] { static_cast<void>(editor.ByteAt(4)); }, [&] { Raw(editor).SetByteAt(-1, 0); },
        [&] { Raw(editor).WriteAt(buffer, 2, 3); },
    };
    for (const auto& access : outside) {
        EXPECT_TRUE(RaisesHexError(access, kOutOfBounds));
    }
    EXPECT_EQ(Bytes(), Counting(4));
}

TEST_F(EditOperationsTest, UndoRequestsUnderNoSizeChange) {
    using K = HexUndoKind;
    struct Case {
        K kind;
        std::int32_t count;
        std::int32_t replaceCount;
        bool emptyDocument;
        bool noSizeChange;
        bool allowed;
    };
    // Rules traced: with the size locked, kinds that change the length are refused and a replace
    // passes only when both counts match; changing bytes in an empty document is refused, while
    // insert, append and whole-data records are allowed; a group in an empty document passes only
    // with a count of 0.
    const std::vector<Case> cases = {
        {K::ukChangeBytes, 1, 0, false, true, true},
        {K::ukChangeBytes, 1, 0, true, false, false},
        {K::ukInsertBuffer, 4, 0, true, false, true},
        {K::ukAppendBuffer, 4, 0, true, false, true},
        {K::ukAllData, 0, 0, true, false, true},
        {K::ukRemoveData, 1, 0, false, true, false},
        {K::ukInsertBuffer, 1, 0, false, true, false},
        {K::ukAppendBuffer, 1, 0, false, true, false},
        {K::ukInsertNibble, 1, 0, false, true, false},
        {K::ukDeleteNibble, 1, 0, false, true, false},
        {K::ukReplace, 3, 3, false, true, true},
        {K::ukReplace, 3, 2, false, true, false},
        {K::ukReplace, 3, 2, false, false, true},
        {K::ukGroup, 5, 0, false, true, true}, // any group while there are bytes
        {K::ukGroup, 0, 0, true, false, true}, // an empty document: no more than the records
        {K::ukGroup, 1, 0, true, false, false},
    };
    for (const Case& c : cases) {
        Load(c.emptyDocument ? ByteVector{} : Counting(4));
        editor.SetNoSizeChange(c.noSizeChange);
        EXPECT_EQ(editor.MayRecordUndo(c.kind, c.count, c.replaceCount), c.allowed)
            << "kind " << static_cast<int>(c.kind) << " count " << c.count;
        // Resets the lock before the next Load.
        editor.SetNoSizeChange(false);
    }
}

TEST_F(EditOperationsTest, RefusedRequestsChangeNothing) {
    Load(Counting(6));
    editor.SetNoSizeChange(true);
    const ByteVector block{1};
    // Each of these would change the length, which is refused under the size lock before any byte
    // moves.
    const std::vector<std::function<void()>> sizeChanges = {
        [&] { editor.DeleteSelected(); },
        [&] { editor.DeleteAtCursor(false); },
        [&] { editor.InsertBytes(block.data(), 1, 0, "", false); },
        [&] { editor.AppendBytes(block.data(), 1, "", false); },
    };
    for (const auto& change : sizeChanges) {
        EXPECT_TRUE(RaisesHexError(change, "Cannot update undo storage"));
    }
    EXPECT_EQ(Bytes(), Counting(6));
    EXPECT_FALSE(editor.IsModified());
    // The override makes the effective lock false, so DeleteSelected removes the byte under the
    // caret and the length drops from 6 to 5.
    editor.SetSizeChangeOverride(true);
    EXPECT_FALSE(editor.EffectiveNoSizeChange());
    editor.DeleteSelected();
    EXPECT_EQ(editor.DataLength(), 5);
}

TEST_F(EditOperationsTest, NoSizeChangeEndsInsertMode) {
    Load(Counting(16));
    editor.SetInsertMode(true);
    EXPECT_EQ(editor.RowCount(), 4);
    // Locking the size turns insert mode off, and the row count drops by one.
    editor.SetNoSizeChange(true);
    EXPECT_FALSE(editor.InsertMode());
    EXPECT_EQ(editor.RowCount(), 3);
    // While the size is locked, insert mode cannot be switched back on.
    editor.SetInsertMode(true);
    EXPECT_FALSE(editor.InsertMode());
}

TEST_F(EditOperationsTest, InsertModeOffMovesTheCaretOffTheEnd) {
    Load(Counting(16));
    editor.SetInsertMode(true);
    // In insert mode the caret may stand on position 16, one past the last byte.
    editor.MoveCaretToCell(editor.PositionToCell(16, true));
    ASSERT_EQ(editor.CaretCell(), (GridCell{35, 3}));
    // Leaving insert mode moves the caret off the end, from row 3 back to a cell on row 2.
    editor.SetInsertMode(false);
    EXPECT_EQ(editor.CaretCell(), (GridCell{50, 2}));
    // A read-only view and SetAllowInsertMode(false) each block insert mode on their own.
    editor.SetReadOnlyView(true);
    editor.SetInsertMode(true);
    EXPECT_FALSE(editor.InsertMode());
    editor.SetReadOnlyView(false);
    editor.SetAllowInsertMode(false);
    editor.SetInsertMode(true);
    EXPECT_FALSE(editor.InsertMode());
}

TEST_F(EditOperationsTest, ChangeMap) {
    Load(Counting(10));
    // Positions outside the map read as unchanged rather than raising.
    EXPECT_FALSE(editor.IsChanged(-1));
    EXPECT_FALSE(editor.IsChanged(100));
    // Marking position 7 grows the map to 7 + 1 = 8 entries.
    Raw(editor).MarkChanged(7, true);
    EXPECT_EQ(editor.ChangedBitsLength(), 8);
    Raw(editor).MarkChanged(7, false);
    // Clearing position 20, past the map, leaves its length at 8.
    Raw(editor).MarkChanged(20, false);
    EXPECT_EQ(editor.ChangedBitsLength(), 8) << "clearing outside the map does not grow it";
    Raw(editor).MarkChanged(9, true);
    // Marking 9 grows the map to 10; trimming to 12 leaves it at 10, since trimming never grows
    // it.
    Raw(editor).TrimChangedBits(12);
    EXPECT_EQ(editor.ChangedBitsLength(), 10);
    // Trimming to 9 cuts off entry 9, so its mark is gone.
    Raw(editor).TrimChangedBits(9);
    EXPECT_FALSE(editor.IsChanged(9));
    Raw(editor).MarkChanged(8, true);
    // After the delete 5 bytes remain, and the map, length 9 after marking 8, is cut to 5 as well.
    Raw(editor).DeleteRaw(5, 10, -1, 0);
    EXPECT_EQ(editor.ChangedBitsLength(), 5) << "the grid update cuts the map to the length";
}

class NibbleShiftTest : public EditOperationsTest {
protected:
    // Points TMPDIR at a fresh folder so the temporary file of a nibble shift lands where
    // FilesInTemp can count it; the old value, or its absence, is kept for the destructor.
    NibbleShiftTest() {
        const char* previous = std::getenv("TMPDIR");
        previousTmp_ = previous != nullptr ? previous : "";
        hadTmp_ = previous != nullptr;
        ::setenv("TMPDIR", folder.Path().c_str(), 1);
    }
    // Restores TMPDIR, or removes it if it was unset before, so later tests see the original
    // environment.
    ~NibbleShiftTest() override {
        if (hadTmp_) {
            ::setenv("TMPDIR", previousTmp_.c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
    }
    std::ptrdiff_t FilesInTemp() const {
        return std::distance(std::filesystem::directory_iterator(folder.Path()), {});
    }

    TempFolder folder;
    std::string previousTmp_;
    bool hadTmp_ = false;
};

TEST_F(NibbleShiftTest, ShiftsHalfBytes) {
    struct Case {
        bool in;
        std::int32_t position;
        bool high;
        ByteVector before;
        ByteVector after;
    };
    // Shifting in inserts a zero half byte before the high or low half of the byte at position and
    // adds a byte: 12 34 in at 0 high gives 01 23 40. Shifting out removes that half, moves the
    // rest left and pads with a zero half at the end, keeping the length: 12 34 out at 0 low gives
    // 13 40.
    const std::vector<Case> cases = {
        {true, 0, true, {0x12, 0x34}, {0x01, 0x23, 0x40}},
        {true, 0, false, {0x12, 0x34}, {0x10, 0x23, 0x40}},
        {true, 1, true, {0x12, 0x34}, {0x12, 0x03, 0x40}},
        {true, 1, false, {0x12, 0x34}, {0x12, 0x30, 0x40}},
        {false, 0, true, {0x12, 0x34}, {0x23, 0x40}},
        {false, 0, false, {0x12, 0x34}, {0x13, 0x40}},
        {false, 1, true, {0x12, 0x34}, {0x12, 0x40}},
        {false, 1, false, {0x12, 0x34}, {0x12, 0x30}},
        {false, 0, false, {0xAB}, {0xA0}},
    };
    for (const Case& c : cases) {
        Load(c.before);
        const bool shifted = c.in ? Raw(editor).ShiftInNibble(c.position, c.high)
                                  : Raw(editor).ShiftOutNibble(c.position, c.high);
        EXPECT_TRUE(shifted);
        EXPECT_EQ(Bytes(), c.after) << (c.in ? "in " : "out ") << c.position << " " << c.high;
    }
    // The busy cursor shown during shifts must be released each time, and the temporary file
    // removed.
    EXPECT_EQ(view.waitCursors, 0);
    EXPECT_EQ(FilesInTemp(), 0) << "the temporary file is gone";
}

TEST_F(NibbleShiftTest, ShiftsAcrossBlocks) {
    ByteVector bytes(1500);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
    }
    Load(bytes);
    // Shifting in grows the data by one byte, while shifting out keeps its length.
    ASSERT_TRUE(Raw(editor).ShiftInNibble(3, true));
    ASSERT_TRUE(Raw(editor).ShiftOutNibble(3, true));
    ByteVector expected = bytes;
    expected.push_back(0);
    EXPECT_EQ(Bytes(), expected)
        << "the inserted half byte is removed again, two zero halves follow";
}

TEST_F(NibbleShiftTest, NothingToShift) {
    // An empty document has nothing to shift, so both calls return false.
    EXPECT_FALSE(Raw(editor).ShiftInNibble(0, true));
    EXPECT_FALSE(Raw(editor).ShiftOutNibble(0, true));
    Load(Counting(2));
    // Position 2 equals the length of a 2-byte document and -1 is negative; both are refused
    // without touching the data or creating a file.
    EXPECT_FALSE(Raw(editor).ShiftInNibble(2, true));
    EXPECT_FALSE(Raw(editor).ShiftOutNibble(-1, false));
    EXPECT_EQ(Bytes(), Counting(2));
    EXPECT_EQ(FilesInTemp(), 0);
}

TEST_F(NibbleShiftTest, UnwritableTemporaryFolderRaisesAndRestoresTheCursor) {
    Load(Counting(2));
    ::setenv("TMPDIR", (folder.Path() / "missing").c_str(), 1);
    try {
        Raw(editor).ShiftInNibble(0, true);
        ADD_FAILURE() << "no error";
    } catch (const EFOpenError& error) {
        EXPECT_NE(std::string(error.what()).find("Cannot create file"), std::string::npos);
    }
    // Even on failure the busy cursor is released and the data stays as it was.
    EXPECT_EQ(view.waitCursors, 0);
    EXPECT_EQ(Bytes(), Counting(2));
}

} // namespace quillon
