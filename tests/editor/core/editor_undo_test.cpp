/*
 * Runs the editor's edit operations through its real undo storage and checks what they record. It
 * checks the exact stack bytes and how many records a step takes. It also checks that Undo and
 * Redo restore the bytes, the changed marks, the modified flag, the caret, the row count and
 * bookmarks. It further covers the storage's byte budget, merging two steps into one, and
 * suspending recording across a Load.
 */
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "core_fixture.h"
#include "editor/core/undo_storage.h"

namespace quillon {

namespace {

// Reads a 32-bit value in host byte order from any offset; memcpy avoids relying on the stack
// bytes being aligned.
std::int32_t Int32At(const ByteVector& bytes, std::size_t offset) {
    std::int32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

} // namespace

// The edit operations through the real undo storage.
using EditorUndoTest = CoreTest;

TEST_F(EditorUndoTest, TypingOverOneByteRecordsTheSmallestRecord) {
    Load(ByteVector(8, 0));
    editor.MoveCaretToCell(editor.PositionToCell(5, false));
    editor.ChangeByte(0x00, 0xA0, 5, editor.Col(), editor.Row());
    // The whole serialized stack after one changed byte at position 5, compared byte for byte, so
    // any change to the record layout shows here.
    const ByteVector expected = {0x22, 0,    0, 0, 0x01, 0,    0,    0, 0x05, 0, 0, 0,
                                 0x05, 0,    0, 0, 0x01, 0,    0,    0, 0x00, 0, 0, 0,
                                 0x00, 0x01, 0, 0, 0,    0x00, 0x22, 0, 0,    0};
    EXPECT_EQ(editor.UndoStorage().StackBytes(), expected);
}

TEST_F(EditorUndoTest, UndoAndRedoOfATypedByte) {
    Load(Counting(8));
    // Byte b's digits sit on columns 2 + 2b and 3 + 2b of the first data row, row 2, so byte 5 is
    // at 12 and 13.
    editor.MoveCaretToCell({13, 2}); // second digit of byte 5
    editor.ChangeByte(5, 0x57, 5, editor.Col(), editor.Row());
    // The caret is moved away so the check below shows that Undo puts it back itself.
    editor.MoveCaretTo(0, 0);
    ASSERT_TRUE(editor.CanUndo());
    editor.Undo();
    EXPECT_EQ(Bytes(), Counting(8));
    EXPECT_FALSE(editor.IsChanged(5));
    EXPECT_FALSE(editor.IsModified());
    EXPECT_EQ(editor.CaretCell(), (GridCell{13, 2})) << "back on the same half byte";
    ASSERT_TRUE(editor.CanRedo());
    editor.Redo();
    EXPECT_EQ(editor.ByteAt(5), 0x57);
    EXPECT_TRUE(editor.IsChanged(5));
    EXPECT_TRUE(editor.CanUndo());
}

TEST_F(EditorUndoTest, OverwrittenSelectionComesBackAsOneStep) {
    Load(Counting(10));
    editor.SetSelectionStart(2);
    editor.SetSelectionEnd(5);
    const ByteVector block{0xF2, 3, 0xF4, 0xF5};
    // The block's second byte, 3, already matches the document, so only three bytes change and are
    // recorded, plus one record grouping them.
    editor.OverwriteSelection(block.data(), 4, "", false);
    EXPECT_EQ(editor.UndoStorage().RecordCount(), 4) << "three changed bytes and their group";
    editor.Undo();
    EXPECT_EQ(Bytes(), Counting(10));
    EXPECT_FALSE(editor.CanUndo());
}

TEST_F(EditorUndoTest, OverwriteLargerThanTheBudgetIsNotOfferedForUndo) {
    Load(Counting(64));
    // Under a 200-byte budget the 32-byte overwrite is dropped as a whole rather than kept in
    // part.
    editor.SetMaxUndo(200);
    editor.SetSelectionStart(0);
    editor.SetSelectionEnd(31);
    const ByteVector block(32, 0xEE);
    editor.OverwriteSelection(block.data(), 32, "", false);
    EXPECT_FALSE(editor.CanUndo());
    EXPECT_FALSE(editor.Undo());
    const ByteVector bytes = Bytes();
    EXPECT_EQ(ByteVector(bytes.begin(), bytes.begin() + 32), block)
        << "no member of the group is restored on its own";
}

TEST_F(EditorUndoTest, UndoOfSizeChanges) {
    Load(Counting(20));
    const ByteVector block{0xAA, 0xBB, 0xCC};
    editor.InsertBytes(block.data(), 3, 16, "", false);
    // 23 bytes need two data rows below the two header rows.
    EXPECT_EQ(editor.RowCount(), 4);
    editor.AppendBytes(block.data(), 3, "", false);
    editor.SetSelectionStart(0);
    editor.SetSelectionEnd(9);
    editor.DeleteSelected();
    EXPECT_EQ(editor.DataLength(), 16);
    // The three undos reverse the delete, the append and the insert, in that order.
    editor.Undo();
    editor.Undo();
    editor.Undo();
    EXPECT_EQ(Bytes(), Counting(20));
    // 20 bytes still take two data rows.
    EXPECT_EQ(editor.RowCount(), 4);
    editor.Redo();
    EXPECT_EQ(editor.DataLength(), 23);
}

TEST_F(EditorUndoTest, ReplaceWithoutCaretMoveRemembersTheRangeAsSelection) {
    Load(Counting(10));
    const ByteVector block{0xE0, 0xE1};
    editor.ReplaceBytes(block.data(), 6, 2, 2, "", false);
    const ByteVector stack = editor.UndoStorage().StackBytes();
    // The last four stack bytes are skipped; the three 32-bit values before them hold 6, 7 and 6,
    // the replaced range kept as the selection.
    const std::size_t end = stack.size() - 4;
    EXPECT_EQ(Int32At(stack, end - 12), 6);
    EXPECT_EQ(Int32At(stack, end - 8), 7);
    EXPECT_EQ(Int32At(stack, end - 4), 6);
    const ByteVector same{0xE0, 0xE1};
    // Replacing bytes with equal values writes nothing, leaving the stack byte for byte as before.
    editor.ReplaceBytes(same.data(), 6, 2, 2, "", false);
    EXPECT_EQ(editor.UndoStorage().StackBytes(), stack) << "an unchanged range touches no record";
}

TEST_F(EditorUndoTest, MergedStepsUndoTogether) {
    Load(Counting(6));
    editor.ChangeByte(0, 0x10, 0, 2, 2);
    editor.ChangeByte(1, 0x11, 1, 4, 2);
    // MergeUndo joins the last two steps under the given description, so one Undo reverts both
    // bytes.
    editor.MergeUndo(2, "Both");
    EXPECT_EQ(editor.UndoStorage().CurrentDescription(), "Both");
    editor.Undo();
    EXPECT_EQ(Bytes(), Counting(6));
    EXPECT_FALSE(editor.CanRedo());
}

TEST_F(EditorUndoTest, BookmarksFollowRecordedInsertions) {
    Load(Counting(10));
    Bookmarks marks{};
    marks[4] = {8, false};
    editor.SetBookmarks(marks);
    const ByteVector block{1, 2};
    // Inserting two bytes at 3 moves a bookmark behind it from 8 to 10; Undo moves it back.
    editor.InsertBytes(block.data(), 2, 3, "", false);
    EXPECT_EQ(editor.GetBookmarks()[4].position, 10);
    editor.Undo();
    EXPECT_EQ(editor.GetBookmarks()[4].position, 8);
}

TEST_F(EditorUndoTest, LoadingEmptiesTheStorageUnlessSuspended) {
    Load(Counting(4));
    editor.ChangeByte(0, 9, 0, 2, 2);
    editor.SuspendUndo();
    // While suspended the change still applies and marks the document modified, but adds no
    // record.
    editor.ChangeByte(1, 9, 1, 4, 2);
    EXPECT_TRUE(editor.IsModified());
    // Loading here keeps both the suspend count and the one record taken before suspending.
    Load(Counting(4));
    EXPECT_EQ(editor.UndoStorage().SuspendCount(), 1);
    // ResumeUndo returns the suspend count left after resuming, here 0.
    EXPECT_EQ(editor.ResumeUndo(), 0);
    EXPECT_EQ(editor.UndoStorage().RecordCount(), 1) << "a suspended storage keeps its records";
    editor.ClearUndo();
    EXPECT_FALSE(editor.CanUndo());
}

} // namespace quillon
