// Undo and redo through the real editor: its edit operations record, the storage reverts and
// repeats, and a long random session is checked against a plain model after every step.
#include "editor/core/undo_storage.h"

#include <deque>
#include <optional>
#include <random>

#include <gtest/gtest.h>

#include "core_fixture.h"
#include "editor/core/hex_error.h"
#include "fake_undo_target.h"

namespace quillon {
namespace {

// Fixture whose helpers drive the real editor, so the records on the undo stack come from the
// editor's own edit operations and not from direct AddRecord calls.
class UndoEditorTest : public CoreTest {
protected:
    // PositionToCell gives the cell of the byte's first column; stepping one column right gives
    // the low-nibble cell, so a test can check that undo brings back the exact nibble the caret
    // was on.
    void PlaceCaret(std::int32_t position, bool lowNibble = false) {
        GridCell cell = editor.PositionToCell(position, false);
        if (lowNibble)
            ++cell.col;
        editor.MoveCaretToCell(cell);
    }
    // Passes the byte currently at `position` as the old value and the caret's cell as the place
    // of the keystroke; the editor records before it writes, so the record holds that caret.
    void Type(std::int32_t position, std::uint8_t value) {
        const GridCell cell = editor.CaretCell();
        editor.ChangeByte(editor.ByteAt(position), value, position, cell.col, cell.row);
    }
};

// One typed byte round trip: undo must bring back the byte, its change mark, the modified flag and
// the caret cell at typing time; redo must bring back the caret cell the undo found.
TEST_F(UndoEditorTest, TypedByteUndoAndRedo) {
    Load(Counting(32));
    PlaceCaret(5, true);
    const GridCell typedAt = editor.CaretCell();
    Type(5, 0xAB);
    PlaceCaret(6);
    const GridCell after = editor.CaretCell();

    ASSERT_TRUE(editor.CanUndo());
    editor.Undo();
    EXPECT_EQ(editor.ByteAt(5), 5);
    EXPECT_FALSE(editor.IsChanged(5));
    // The caret returns to the cell where the byte was typed, low nibble included, not to position
    // 6 where it was moved afterwards.
    EXPECT_EQ(editor.CaretCell(), typedAt);
    EXPECT_FALSE(editor.IsModified());
    EXPECT_FALSE(editor.CanUndo());
    EXPECT_TRUE(editor.CanRedo());

    editor.Redo();
    EXPECT_EQ(editor.ByteAt(5), 0xAB);
    EXPECT_TRUE(editor.IsChanged(5));
    // Redo puts the caret where it stood when Undo ran, which is the cell of position 6 captured
    // in `after`.
    EXPECT_EQ(editor.CaretCell(), after);
    EXPECT_TRUE(editor.IsModified());
    EXPECT_FALSE(editor.CanRedo());

    // A third step shows that redo pushed the record back: without it this Undo would find an
    // empty stack and leave 0xAB.
    editor.Undo();
    EXPECT_EQ(editor.ByteAt(5), 5);
}

// The paste over 2..9 differs from the counting bytes everywhere except 3 (0x03) and 6 (0x06), so
// the editor records six per-byte changes plus one Replace header, seven records in all.
TEST_F(UndoEditorTest, OverwrittenSelectionIsUndoneAndRedoneWhole) {
    Load(Counting(32));
    editor.SelectRange(2, 9);
    const ByteVector paste = {0xA2, 0x03, 0xA4, 0xA5, 0x06, 0xA7, 0xA8, 0xA9};
    editor.OverwriteSelection(paste.data(), 8, "", false);
    const ByteVector changed = Bytes();
    ASSERT_EQ(editor.UndoStorage().RecordCount(), 7);

    // A single Undo takes back the header and all six members together.
    editor.Undo();
    EXPECT_EQ(Bytes(), Counting(32));
    EXPECT_FALSE(editor.CanUndo());
    ASSERT_TRUE(editor.CanRedo());

    editor.Redo();
    EXPECT_EQ(Bytes(), changed);
    // Redo restores the group with the same seven records, not just the header.
    EXPECT_EQ(editor.UndoStorage().RecordCount(), 7);
    for (std::int32_t i = 2; i <= 9; ++i)
        EXPECT_EQ(editor.IsChanged(i), i != 3 && i != 6) << i;
    editor.Undo();
    EXPECT_EQ(Bytes(), Counting(32));
}

// Any new recorded change drops the pending redo, even a change at another position.
TEST_F(UndoEditorTest, NewChangeEndsTheRedo) {
    Load(Counting(16));
    Type(1, 0xF1);
    editor.Undo();
    ASSERT_TRUE(editor.CanRedo());
    Type(2, 0xF2);
    EXPECT_FALSE(editor.CanRedo());
}

// Undo restores the view state through the editor's setters; a setter that refuses the old value
// is skipped and undo still completes and leaves the stack consistent.
TEST_F(UndoEditorTest, SettersRefusingTheOldViewAreSkipped) {
    Load(Counting(16));
    editor.SetTranslation(HexTranslationKind::tkDos8);
    Type(1, 0xF1);
    editor.SetTranslation(HexTranslationKind::tkAsIs);
    editor.SetUnicodeChars(true);
    editor.SetBytesPerColumn(2);

    editor.Undo(); // the translation setter refuses while unicode is on; the field is set anyway
    EXPECT_EQ(editor.ByteAt(1), 1);
    // Unicode comes back off, as it was when the byte was typed.
    EXPECT_FALSE(editor.UnicodeChars());
    // The translation field reads Dos8 again even though its setter refused while unicode was
    // still on.
    EXPECT_EQ(editor.Translation(), HexTranslationKind::tkDos8);
    EXPECT_FALSE(editor.CanUndo());

    editor.SetUnicodeChars(false);
    editor.SetTranslation(HexTranslationKind::tkAsIs);
    editor.SetUnicodeChars(true);
    Type(2, 0xF2);
    editor.SetUnicodeChars(false);
    editor.SetBytesPerColumn(1);
    // Unicode stays off: with bytes per column at 1 the unicode setter refuses, yet the byte is
    // reverted and the redo slot is still filled.
    editor.Undo(); // unicode cannot come back with an odd column width
    EXPECT_EQ(editor.ByteAt(2), 2);
    EXPECT_FALSE(editor.UnicodeChars());
    EXPECT_FALSE(editor.CanUndo());
    EXPECT_TRUE(editor.CanRedo());
    editor.Redo();
    EXPECT_EQ(editor.ByteAt(2), 0xF2);
    // After redo exactly one record is on the stack, so the refused setter neither left the undone
    // record behind nor doubled it.
    EXPECT_EQ(editor.UndoStorage().RecordCount(), 1);
}

// Inserting 4 bytes at 2 into 10 bytes moves bookmarks 8 and 9 to 12 and 13, past the old end but
// inside the new 14 bytes; undo must move them back rather than drop them.
TEST_F(UndoEditorTest, InsertionNearTheEndKeepsBookmarks) {
    Load(Counting(10));
    Bookmarks marks{};
    marks[0].position = 8;
    marks[1].position = 9;
    editor.SetBookmarks(marks);
    const ByteVector block = {1, 2, 3, 4};
    editor.InsertBytes(block.data(), 4, 2, "", false);
    EXPECT_EQ(editor.GetBookmarks()[0].position, 12);
    EXPECT_EQ(editor.GetBookmarks()[1].position, 13);

    editor.Undo();
    EXPECT_EQ(editor.GetBookmarks()[0].position, 8);
    EXPECT_EQ(editor.GetBookmarks()[1].position, 9);
}

// ---- random sessions against a model ---------------------------------------------------------

// The document, its change bits and its history as plain values, with the rules by which the
// editor records and the storage reverts and repeats.
class ReferenceModel {
public:
    // One undo record as the model sees it; `old` holds the bytes before the change, only for
    // ChangeBytes and RemoveData, and `size` is what Record computes for the record's length in
    // the storage's stack bytes.
    struct Entry {
        HexUndoKind kind = HexUndoKind::ukChangeBytes;
        std::int32_t position = 0, count = 0, replaceCount = 0;
        ByteVector old;
        bool mark0 = false;
        bool insertMode = false;
        std::int64_t size = 0;
        bool hasSelection = false;
        std::string description;
    };

    ByteVector bytes;
    bool insertMode = false;
    // Same as the largest budget ChangeBudget can pick; 0 turns off trimming in Record.
    std::int32_t maxUndo = 1048576;
    // Newest record at the back; Undo pops from here and budget trimming pops from the front.
    std::deque<Entry> stack;
    // Entries per undo step, oldest first: a group is one step with its members.
    std::deque<std::int64_t> steps;
    // Set once trimming has dropped a step; Record then clears the whole history when a group
    // would need more steps than remain, and Pop resets it once the stack empties.
    bool budgetDropped = false;
    // Sum of every entry's `size`; Compare checks it against the length of StackBytes().
    std::int64_t stackSize = 0;
    std::string currentDescription;

    // There is one redo slot: an undo fills it, Record and any later Undo empty it.
    bool CanRedo() const { return redo_.has_value(); }
    std::int32_t Length() const { return static_cast<std::int32_t>(bytes.size()); }

    // In insert mode no byte reports a change, whatever its bit holds.
    bool IsChanged(std::int32_t index) const { return !insertMode && bits_.IsSet(index); }

    // Switching mode on a non-empty document clears every change bit; setting the mode it already
    // has keeps them.
    void SetInsertMode(bool value) {
        if (value != insertMode && !bytes.empty())
            bits_.Clear();
        insertMode = value;
    }

    // ---- edit operations; `selection` tells whether a selection exists while they record ----

    void ChangeByte(std::int32_t position, std::uint8_t value, bool selection) {
        // Writing the value already there records nothing and leaves the mark as it is.
        if (bytes[position] == value)
            return;
        // Record runs before the write so that `old` and `mark0` see the byte and its mark as they
        // were before.
        Record(HexUndoKind::ukChangeBytes, position, 1, 0, "", selection);
        bytes[position] = value;
        if (!insertMode)
            Mark(position, true);
    }

    // The block is recorded at `position` with its length as the count; Revert later erases
    // exactly that range.
    void InsertBytes(const ByteVector& block, std::int32_t position, bool selection,
                     const std::string& description) {
        Record(HexUndoKind::ukInsertBuffer, position, Size(block), 0, description, selection);
        InsertRaw(block, position);
        TrimAt(position);
    }

    // Recorded at the length before the append, so Revert can cut the document back to that
    // length.
    void AppendBytes(const ByteVector& block, bool selection) {
        Record(HexUndoKind::ukAppendBuffer, Length(), Size(block), 0, "", selection);
        InsertRaw(block, Length());
    }

    // With `cutMarks` the change bits from `from` onward are cut before recording; the removed
    // bytes are copied into the record before they are erased.
    void Delete(std::int32_t from, std::int32_t to, bool cutMarks, bool selection) {
        if (cutMarks)
            bits_.CutTo(static_cast<std::size_t>(from));
        Record(HexUndoKind::ukRemoveData, from, to - from, 0, "", selection);
        bytes.erase(bytes.begin() + from, bytes.begin() + to);
        CutToLength();
    }

    // Each differing byte is recorded on its own through ChangeByte, then a Replace header names
    // those records as members. Example: 4 bytes with 1 equal give three change records and a
    // header with count and replaceCount 3.
    std::int32_t OverwriteBytes(const ByteVector& block, std::int32_t position, bool selection) {
        std::int32_t changed = 0;
        for (std::int32_t i = 0; i < Size(block); ++i) {
            if (bytes[position + i] == block[i])
                continue;
            ChangeByte(position + i, block[i], selection);
            ++changed;
        }
        // When nothing differed, no header is recorded and the stack is left unchanged.
        if (changed > 0)
            Record(HexUndoKind::ukReplace, position, changed, changed, "", selection);
        return changed;
    }

    // Gives the newest record the 12 bytes a selection adds to its size, once only; Replace uses
    // it so the group header always carries a selection, whatever HasSelection said when it was
    // recorded.
    void AttachSelection() {
        if (stack.empty() || stack.back().hasSelection)
            return;
        stack.back().hasSelection = true;
        stack.back().size += 12;
        stackSize += 12;
    }

    // False when the editor refuses the merge.
    bool MergeUndo(std::int32_t count, const std::string& description, bool selection) {
        if (bytes.empty() && count > static_cast<std::int32_t>(stack.size()))
            return false;
        Record(HexUndoKind::ukGroup, 0, count, 0, description, selection);
        return true;
    }

    // ---- undo and redo ----

    void Undo() {
        // An undo on an empty stack returns before touching the redo slot, so a pending redo
        // survives it.
        if (stack.empty())
            return;
        // A new undo replaces any older redo, so the slot is cleared before the record is looked
        // at.
        redo_.reset();
        const Entry top = stack.back();
        // Replace and Group headers are undone together with their members; every other kind is
        // one record.
        if (top.kind == HexUndoKind::ukReplace || top.kind == HexUndoKind::ukGroup)
            UndoGroup(top);
        else
            UndoSingle(top);
    }

    // Redo writes back what Undo captured and pushes the saved records back unchanged, so the
    // stack bytes match the ones before the undo.
    void Redo() {
        if (!redo_)
            return;
        const RedoEntry redo = std::move(*redo_);
        redo_.reset();
        if (redo.group) {
            // UndoGroup collected steps from the newest member to the oldest, so walking in
            // reverse writes the bytes oldest first.
            for (auto step = redo.steps.rbegin(); step != redo.steps.rend(); ++step)
                std::copy(step->data.begin(), step->data.end(), bytes.begin() + step->position);
            // The mode is set before the marks because changing the mode clears every bit, which
            // would wipe marks set earlier.
            SetInsertMode(redo.insertMode);
            for (auto step = redo.steps.rbegin(); step != redo.steps.rend(); ++step)
                Mark(step->position, step->mark0);
        } else {
            RedoSingle(redo);
        }
        // The restored records count as one step again, so a later undo or budget trim treats them
        // as a whole.
        for (const Entry& entry : redo.saved) {
            stack.push_back(entry);
            stackSize += entry.size;
        }
        steps.push_back(static_cast<std::int64_t>(redo.saved.size()));
        // The description is put back as it read before the undo, not recomputed from the top
        // record.
        currentDescription = redo.savedDescription;
    }

private:
    // One group member after its change: the bytes it wrote and its mark, taken just before the
    // member was reverted.
    struct RedoStep {
        std::int32_t position;
        ByteVector data;
        bool mark0;
    };
    // `group` selects between `steps` and the single-record fields; `saved` holds the stack
    // entries the undo removed, pushed back by Redo.
    struct RedoEntry {
        bool group = false;
        HexUndoKind kind = HexUndoKind::ukChangeBytes;
        std::int32_t position = 0, count = 0;
        ByteVector data;
        bool mark0 = false;
        bool insertMode = false;
        std::vector<RedoStep> steps;
        std::vector<Entry> saved;
        std::string savedDescription;
    };

    static std::int32_t Size(const ByteVector& block) {
        return static_cast<std::int32_t>(block.size());
    }

    // The text CurrentDescription shows for a record without its own description; kinds outside
    // the list get an empty string.
    static std::string DefaultDescription(HexUndoKind kind) {
        switch (kind) {
        case HexUndoKind::ukChangeBytes:
            return "Change Byte(s)";
        case HexUndoKind::ukRemoveData:
            return "Remove Data";
        case HexUndoKind::ukInsertBuffer:
            return "Insert Buffer";
        case HexUndoKind::ukReplace:
            return "Replace";
        case HexUndoKind::ukAppendBuffer:
            return "Append Buffer";
        case HexUndoKind::ukGroup:
            return "Multiple Modification";
        default:
            return "";
        }
    }

    // Builds the record's size as 33 + data + 12 with a selection + description length + 4 when
    // there is one. A typed byte with neither is 33 + 1 = 34; a group named "Data Moved" is 33 +
    // 11 + 14 = 58.
    void Record(HexUndoKind kind, std::int32_t position, std::int32_t count,
                std::int32_t replaceCount, const std::string& description, bool selection) {
        // Every new record ends the redo, whether or not the budget later lets it stay.
        redo_.reset();
        Entry entry;
        entry.kind = kind;
        entry.position = position;
        entry.count = count;
        entry.replaceCount = replaceCount;
        std::int64_t dataSize = 1;
        if (kind == HexUndoKind::ukChangeBytes || kind == HexUndoKind::ukRemoveData) {
            entry.old.assign(bytes.begin() + position, bytes.begin() + position + count);
            dataSize = count;
        }
        // A group's data is its description, counted up to 255 characters plus one byte.
        if (kind == HexUndoKind::ukGroup)
            dataSize =
                1 + static_cast<std::int64_t>(std::min<std::size_t>(description.size(), 255));
        // Only ChangeBytes keeps the mark the byte had before, so Revert can restore it; in insert
        // mode IsChanged is false and so is `mark0`.
        entry.mark0 = kind == HexUndoKind::ukChangeBytes && IsChanged(position);
        entry.insertMode = insertMode;
        entry.hasSelection = selection;
        entry.description = description;
        entry.size = 33 + dataSize + (selection ? 12 : 0) +
                     (description.empty() ? 0 : std::int64_t(description.size()) + 4);
        // Trimming looks only at what is already on the stack and removes whole steps from the
        // oldest end. Example: budget 60 with two 34-byte steps (68) drops the older one before
        // the new record is pushed.
        while (maxUndo > 0 && !stack.empty() && stackSize > maxUndo) {
            for (std::int64_t i = 0; i < steps.front(); ++i) {
                stackSize -= stack.front().size;
                stack.pop_front();
            }
            steps.pop_front();
            budgetDropped = true;
        }
        const std::int64_t members = MemberCount(entry);
        // Trimming has already cut the history, so a group that names more steps than remain
        // cannot be undone whole; everything is cleared and the group is not recorded. Example:
        // budget 68, three 34-byte changes (102), then a header: one step is dropped, two remain
        // for three members.
        if (budgetDropped && members > static_cast<std::int64_t>(steps.size())) {
            stack.clear();
            steps.clear();
            stackSize = 0;
            budgetDropped = false;
            currentDescription.clear();
            return;
        }
        // The header absorbs its members' steps into one: three single changes and a Replace of 3
        // leave one step of 4 entries.
        std::int64_t entries = 1;
        for (std::int64_t i = 0; i < members && !steps.empty(); ++i) {
            entries += steps.back();
            steps.pop_back();
        }
        steps.push_back(entries);
        stack.push_back(entry);
        stackSize += entry.size;
        currentDescription = description.empty() ? DefaultDescription(kind) : description;
    }

    // Replace counts its members in replaceCount, Group in count; a negative value counts as none
    // and other kinds have no members.
    static std::int64_t MemberCount(const Entry& entry) {
        if (entry.kind == HexUndoKind::ukReplace)
            return std::max<std::int64_t>(0, entry.replaceCount);
        if (entry.kind == HexUndoKind::ukGroup)
            return std::max<std::int64_t>(0, entry.count);
        return 0;
    }

    // Removes the newest entry and shrinks its step; a step that reaches zero entries goes away.
    void Pop() {
        stackSize -= stack.back().size;
        stack.pop_back();
        if (--steps.back() == 0)
            steps.pop_back();
        // An empty stack resets the step list, the trimmed flag and the description together.
        if (stack.empty()) {
            steps.clear();
            budgetDropped = false;
            currentDescription.clear();
            return;
        }
        const Entry& newest = stack.back();
        // A group's own description is cut to the 255 characters Record counted for it.
        const std::string own = newest.kind == HexUndoKind::ukGroup
                                    ? newest.description.substr(0, 255)
                                    : newest.description;
        currentDescription = own.empty() ? DefaultDescription(newest.kind) : own;
    }

    // Before reverting, captures what redo will need: the current bytes of a change or insertion,
    // everything from the append point for an append, and nothing for a removal, which redo erases
    // again.
    void UndoSingle(const Entry& entry) {
        RedoEntry redo;
        redo.kind = entry.kind;
        redo.position = entry.position;
        redo.count = entry.count;
        redo.insertMode = insertMode;
        redo.savedDescription = currentDescription;
        redo.saved = {entry};
        if (entry.kind == HexUndoKind::ukChangeBytes)
            redo.mark0 = IsChanged(entry.position);
        if (entry.kind == HexUndoKind::ukChangeBytes || entry.kind == HexUndoKind::ukInsertBuffer)
            redo.data.assign(bytes.begin() + entry.position,
                             bytes.begin() + entry.position + entry.count);
        if (entry.kind == HexUndoKind::ukAppendBuffer)
            redo.data.assign(bytes.begin() + entry.position, bytes.end());
        redo_ = std::move(redo);
        Revert(entry);
        Pop();
        // The mode comes back last; if it differs from the current one this clears every change
        // bit, including the one Revert just restored.
        SetInsertMode(entry.insertMode);
    }

    // Only a Replace whose members directly below are all ChangeBytes records can be redone; a
    // Group header, a nested group or any other member kind makes the undo final with an empty
    // redo slot.
    void UndoGroup(const Entry& header) {
        RedoEntry redo;
        redo.group = true;
        redo.insertMode = insertMode;
        redo.savedDescription = currentDescription;
        bool redoable = header.kind == HexUndoKind::ukReplace;
        const auto members = [](const Entry& group) {
            return std::max<std::int64_t>(
                0, group.kind == HexUndoKind::ukReplace ? group.replaceCount : group.count);
        };
        // The header never claims more entries than lie beneath it on the stack.
        const std::int64_t below = std::min<std::int64_t>(members(header), stack.size() - 1);
        for (std::int64_t i = 0; i < below && redoable; ++i)
            redoable = stack[stack.size() - 2 - i].kind == HexUndoKind::ukChangeBytes;
        // The header and its members are copied in stack order, so Redo pushes back exactly the
        // same records.
        if (redoable)
            redo.saved.assign(stack.end() - 1 - below, stack.end());

        Pop();
        // `pending` counts members still to undo; a nested header adds its own members and is
        // popped without any revert of its own, and the loop also stops when the stack runs out.
        std::int64_t pending = members(header);
        while (pending > 0 && !stack.empty()) {
            const Entry member = stack.back();
            --pending;
            if (member.kind == HexUndoKind::ukReplace || member.kind == HexUndoKind::ukGroup) {
                pending += members(member);
                Pop();
                continue;
            }
            // Steps go in newest first, each holding the member's bytes and mark after the change,
            // taken before Revert overwrites them.
            if (redoable)
                redo.steps.push_back({member.position,
                                      ByteVector(bytes.begin() + member.position,
                                                 bytes.begin() + member.position + member.count),
                                      IsChanged(member.position)});
            Revert(member);
            Pop();
            SetInsertMode(member.insertMode);
        }
        // When the group cannot be redone the slot stays empty, since Undo cleared it before
        // calling here.
        if (redoable)
            redo_ = std::move(redo);
    }

    // Puts the document back for one record; headers have nothing to revert and fall to the
    // default case.
    void Revert(const Entry& entry) {
        switch (entry.kind) {
        case HexUndoKind::ukChangeBytes:
            std::copy(entry.old.begin(), entry.old.end(), bytes.begin() + entry.position);
            Mark(entry.position, entry.mark0);
            break;
        case HexUndoKind::ukRemoveData:
            // The removed bytes stored in `old` go back in at the position they were taken from.
            InsertRaw(entry.old, entry.position);
            TrimAt(entry.position);
            break;
        case HexUndoKind::ukInsertBuffer:
            bytes.erase(bytes.begin() + entry.position,
                        bytes.begin() + entry.position + entry.count);
            CutToLength();
            TrimAt(entry.position);
            break;
        case HexUndoKind::ukAppendBuffer:
            // The position recorded for an append is the old length, so resizing to it drops
            // exactly the appended bytes.
            bytes.resize(static_cast<std::size_t>(entry.position));
            CutToLength();
            TrimAt(entry.position);
            break;
        default:
            break;
        }
    }

    // An append is redone at the current end, not at the recorded position; the other kinds reuse
    // the recorded position.
    void RedoSingle(const RedoEntry& redo) {
        switch (redo.kind) {
        case HexUndoKind::ukChangeBytes:
            std::copy(redo.data.begin(), redo.data.end(), bytes.begin() + redo.position);
            break;
        case HexUndoKind::ukRemoveData:
            bytes.erase(bytes.begin() + redo.position, bytes.begin() + redo.position + redo.count);
            CutToLength();
            break;
        case HexUndoKind::ukInsertBuffer:
        case HexUndoKind::ukAppendBuffer:
            InsertRaw(redo.data,
                      redo.kind == HexUndoKind::ukAppendBuffer ? Length() : redo.position);
            break;
        default:
            break;
        }
        SetInsertMode(redo.insertMode);
        // For kinds other than ChangeBytes, `mark0` was never captured and stays false.
        Mark(redo.position, redo.mark0);
    }

    // Inserting into an empty document starts the change bits afresh.
    void InsertRaw(const ByteVector& block, std::int32_t position) {
        if (bytes.empty())
            bits_.Clear();
        bytes.insert(bytes.begin() + position, block.begin(), block.end());
    }

    // Indices outside the document are ignored; the bits also receive the current mode.
    void Mark(std::int32_t index, bool value) {
        if (index >= 0 && index < Length())
            bits_.Mark(index, value, insertMode);
    }

    void TrimAt(std::int32_t position) { bits_.TrimAt(position); }
    void CutToLength() { bits_.CutTo(bytes.size()); }

    testing::ChangeBits bits_;
    std::optional<RedoEntry> redo_;
};

// One random session: edits with random selections, insert mode and unit changes, small budgets
// now and then, undo and redo, all compared with the model after every step.
class RandomSession {
public:
    // The seed fixes the whole sequence of choices, so a failing seed replays the same session.
    RandomSession(HexEditorCore& editor, std::uint32_t seed) : editor_(editor), random_(seed) {}

    // Loads the same 64 bytes into editor and model, then after each step compares them, stopping
    // at the first fatal failure so the reported step is the one that diverged.
    void Run(int steps) {
        const ByteVector start = RandomBytes(64);
        LoadBytes(editor_, start);
        model_.bytes = start;
        for (step_ = 0; step_ < steps; ++step_) {
            Step();
            Compare();
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }

    int StepNumber() const { return step_; }

private:
    // Both bounds are inclusive.
    int Uniform(int from, int to) { return std::uniform_int_distribution<int>(from, to)(random_); }
    bool Chance(int percent) { return Uniform(0, 99) < percent; }

    ByteVector RandomBytes(int count) {
        ByteVector block(static_cast<std::size_t>(count));
        for (auto& value : block)
            value = static_cast<std::uint8_t>(Uniform(0, 7)); // few values: many equal bytes
        return block;
    }

    // An anchor of -1 means there is no selection.
    bool HasSelection() const { return editor_.SelectionAnchor() != -1; }

    // 40% select a random range whose ends may come in either order; otherwise, only in insert
    // mode, 10% put the caret on the cell just past the last byte; otherwise a random byte.
    void MoveCaretOrSelect() {
        const std::int32_t length = editor_.DataLength();
        if (length == 0)
            return;
        if (Chance(40)) {
            editor_.SelectRange(Uniform(0, length - 1), Uniform(0, length - 1));
        } else if (Chance(10) && editor_.InsertMode()) {
            editor_.MoveCaretToCell(editor_.PositionToCell(length, false));
        } else {
            editor_.MoveCaretTo(Uniform(0, length - 1), 0);
        }
    }

    std::int32_t CaretPosition() const {
        const GridCell cell = editor_.CaretCell();
        return editor_.PositionOfCell(cell.col, cell.row);
    }

    // 15% undo, 10% redo, 3% mode toggle, 2% unit change, 1% budget change and 69% edits.
    void Step() {
        const int choice = Uniform(0, 99);
        if (choice < 15) {
            editor_.Undo();
            model_.Undo();
        } else if (choice < 25) {
            editor_.Redo();
            model_.Redo();
        } else if (choice < 28) {
            ToggleInsertMode();
        } else if (choice < 30) {
            ChangeUnit();
        } else if (choice < 31) {
            ChangeBudget();
        } else {
            Edit();
        }
    }

    void ToggleInsertMode() {
        const bool value = !editor_.InsertMode();
        editor_.SetInsertMode(value);
        model_.SetInsertMode(value);
    }

    // Tries 1, 2 or 4 bytes per unit; the editor may refuse with EHexEditor, and the model does
    // not track the unit, so a refusal needs no mirroring.
    void ChangeUnit() {
        try {
            editor_.SetBytesPerUnit(1 << Uniform(0, 2));
        } catch (const EHexEditor&) {
        }
    }

    // Budgets include 0, which turns off trimming, and sizes small enough that a few records
    // overflow them.
    void ChangeBudget() {
        static constexpr std::int32_t budgets[] = {0, 60, 150, 400, 2000, 1048576};
        const std::int32_t budget = budgets[Uniform(0, 5)];
        editor_.SetMaxUndo(budget);
        model_.maxUndo = budget;
    }

    // Past 200 bytes only choices 0 to 3 are drawn, removals and byte changes, which keeps the
    // document from growing without end; an empty document or choice 8 or 9 inserts.
    void Edit() {
        MoveCaretOrSelect();
        const std::int32_t length = editor_.DataLength();
        const bool shrink = length > 200;
        const int choice = Uniform(0, shrink ? 3 : 9);
        if (length == 0 || choice >= 8)
            return Insert();
        switch (choice) {
        case 0:
            return DeleteSelected();
        case 1:
            return DeleteAtCursor();
        case 2:
        case 3:
            return ChangeByte();
        case 4:
            return Overwrite();
        case 5:
            return Replace();
        case 6:
            return Merge();
        default:
            return Append();
        }
    }

    // The model records with the selection state as it is when the editor records, before the
    // editor's ChangeByte runs.
    void ChangeByte() {
        const std::int32_t position = editor_.CurrentPosition();
        const auto value = static_cast<std::uint8_t>(Uniform(0, 7));
        model_.ChangeByte(position, value, HasSelection());
        const GridCell cell = editor_.CaretCell();
        editor_.ChangeByte(editor_.ByteAt(position), value, position, cell.col, cell.row);
    }

    // The position may equal the length, an insertion at the end; 20% of insertions carry the
    // description "Paste". The editor's last flag is random and the model takes no account of it.
    void Insert() {
        const ByteVector block = RandomBytes(Uniform(1, 8));
        const std::int32_t position = Uniform(0, editor_.DataLength());
        const std::string description = Chance(20) ? "Paste" : "";
        model_.InsertBytes(block, position, HasSelection(), description);
        editor_.InsertBytes(block.data(), static_cast<std::int32_t>(block.size()), position,
                            description, Chance(50));
    }

    void Append() {
        const ByteVector block = RandomBytes(Uniform(1, 8));
        model_.AppendBytes(block, HasSelection());
        editor_.AppendBytes(block.data(), static_cast<std::int32_t>(block.size()), "", Chance(50));
    }

    // Without a selection the byte under the caret goes, otherwise lower..upper inclusive, clipped
    // to the length; a start at or past the end records nothing in the model.
    void DeleteSelected() {
        std::int32_t from = CaretPosition();
        std::int32_t to = from + 1;
        if (HasSelection()) {
            from = editor_.SelectionLower();
            to = editor_.SelectionUpper() + 1;
        }
        if (from < editor_.DataLength())
            model_.Delete(from, std::min(to, editor_.DataLength()), true, HasSelection());
        editor_.DeleteSelected();
    }

    // Forward removes the unit at the caret's aligned position, clipped to the length. Backward in
    // insert mode without a selection removes the unit before the caret: length 10, unit 4, caret
    // at 10 leaves a partial unit, so only byte 9 goes; caret at 8 removes 4..8.
    void DeleteAtCursor() {
        const bool backwards = Chance(50);
        const std::int32_t length = editor_.DataLength();
        std::int32_t unit = editor_.BytesPerUnit();
        const std::int32_t aligned = editor_.CurrentPosition() / unit * unit;
        if (!backwards) {
            if (aligned < length)
                model_.Delete(aligned, aligned + std::min(unit, length - aligned), false,
                              HasSelection());
        } else {
            std::int32_t end = aligned;
            if (editor_.InsertMode() && !HasSelection()) {
                end = CaretPosition();
                if (end == length && length % unit != 0)
                    unit = 1;
                else
                    end = end / unit * unit;
            }
            if (end > 0 && end <= length)
                model_.Delete(end - unit, end, false, HasSelection());
        }
        editor_.DeleteAtCursor(backwards);
    }

    // Without a selection the editor's overwrite inserts the block at the caret, so the model
    // records an insertion there.
    void Overwrite() {
        if (!HasSelection()) {
            const ByteVector block = RandomBytes(Uniform(1, 4));
            model_.InsertBytes(block, CaretPosition(), false, "");
            editor_.OverwriteSelection(block.data(), static_cast<std::int32_t>(block.size()), "",
                                       false);
            return;
        }
        // With a selection the block starts at its lower end, has up to 12 bytes and never runs
        // past the document's end; it is recorded byte by byte under a Replace header.
        const std::int32_t lower = editor_.SelectionLower();
        const ByteVector block =
            RandomBytes(Uniform(1, std::min(12, editor_.DataLength() - lower)));
        model_.OverwriteBytes(block, lower, true);
        editor_.OverwriteSelection(block.data(), static_cast<std::int32_t>(block.size()), "",
                                   false);
    }

    // The block replaces an equal number of bytes; the model records like an overwrite and then
    // gives the header a selection block, matching the record the editor makes.
    void Replace() {
        const std::int32_t position = Uniform(0, editor_.DataLength() - 1);
        const std::int32_t count = Uniform(1, std::min(10, editor_.DataLength() - position));
        const ByteVector block = RandomBytes(count);
        if (model_.OverwriteBytes(block, position, HasSelection()) > 0)
            model_.AttachSelection();
        editor_.ReplaceBytes(block.data(), position, count, count, "", false);
    }

    // Merges one to three steps; when the model refuses, the editor must throw EHexEditor rather
    // than record.
    void Merge() {
        const std::int32_t count = Uniform(1, 3);
        const std::string description = Chance(30) ? "Data Moved" : "";
        if (model_.MergeUndo(count, description, HasSelection()))
            editor_.MergeUndo(count, description);
        else
            EXPECT_THROW(editor_.MergeUndo(count, description), EHexEditor);
    }

    // Checks bytes, every change bit, mode, undo and redo availability, record count, the stack's
    // byte length and the description, so a wrong size computed in Record shows up as a mismatch
    // in StackBytes.
    void Compare() {
        ASSERT_EQ(DocumentBytes(editor_), model_.bytes) << "step " << step_;
        for (std::int32_t i = 0; i < model_.Length(); ++i)
            ASSERT_EQ(editor_.IsChanged(i), model_.IsChanged(i))
                << "byte " << i << ", step " << step_;
        HexUndoStorage& storage = editor_.UndoStorage();
        ASSERT_EQ(editor_.InsertMode(), model_.insertMode) << "step " << step_;
        ASSERT_EQ(editor_.CanUndo(), !model_.stack.empty()) << "step " << step_;
        ASSERT_EQ(editor_.CanRedo(), model_.CanRedo()) << "step " << step_;
        ASSERT_EQ(storage.RecordCount(), static_cast<std::int32_t>(model_.stack.size()))
            << "step " << step_;
        ASSERT_EQ(static_cast<std::int64_t>(storage.StackBytes().size()), model_.stackSize)
            << "step " << step_;
        ASSERT_EQ(storage.CurrentDescription(), model_.currentDescription) << "step " << step_;
    }

    HexEditorCore& editor_;
    std::mt19937 random_;
    ReferenceModel model_;
    int step_ = 0;
};

class UndoRandomSessionTest : public CoreTest, public ::testing::WithParamInterface<int> {};

// Each seed runs 10000 steps against a fresh editor from the fixture.
TEST_P(UndoRandomSessionTest, MatchesTheModelAfterEveryStep) {
    const auto seed = static_cast<std::uint32_t>(GetParam());
    SCOPED_TRACE("seed " + std::to_string(seed));
    RandomSession session(editor, seed);
    session.Run(10000);
}

// Range excludes its end, so seeds 1 to 10 run.
INSTANTIATE_TEST_SUITE_P(Seeds, UndoRandomSessionTest, ::testing::Range(1, 11));

} // namespace
} // namespace quillon
