/*
 * Keeps the undo history as one byte stream of records placed back to back, each starting and
 * ending with its own length, so the oldest record can be dropped from the front (by advancing
 * start_) and the newest read from the back. Alongside the stream, recordCount_ counts records and
 * stepRecords_ holds how many records each user step spans, so a replace or group record absorbs
 * its member steps and trimming works in whole steps. Recording builds a record before the change,
 * trims to the budget, appends it and shifts bookmarks. Undo checks the newest record against the
 * document, applies its saved bytes, removes it and restores caret, selection and view settings.
 * One redo slot holds the after-state record and the removed stack bytes; recording or undoing
 * clears it, and Redo pushes those bytes back.
 */
#include "editor/core/undo_storage.h"

#include <algorithm>

#include "editor/core/hex_error.h"
#include "editor/core/undo_record.h"

namespace quillon {

using namespace undo_record;

namespace {

// A view setter that refuses the old value must not stop the rest of the restore.
template <typename Step> void BestEffort(Step&& step) {
    // Only EHexEditor is swallowed; any other exception still leaves the restore.
    try {
        step();
    } catch (const EHexEditor&) {
    }
}

// Skips indexes outside the document, such as the second byte of a two-byte record that now sits
// at the last position.
void MarkChangedInside(UndoTarget& editor, std::int64_t index, bool value) {
    if (Inside(index, editor.DataLength()))
        editor.MarkChanged(static_cast<std::int32_t>(index), value);
}

// The first byte's mark comes from rfByte0Marked and, when secondByte is set, the next byte's mark
// from rfByte1Marked.
void RestoreMarks(UndoTarget& editor, std::uint32_t flags, std::int32_t position, bool secondByte) {
    MarkChangedInside(editor, position, (flags & rfByte0Marked) != 0);
    if (secondByte)
        MarkChangedInside(editor, std::int64_t{position} + 1, (flags & rfByte1Marked) != 0);
}

void RestoreCaret(UndoTarget& editor, const FixedPart& part) {
    const bool inCharField = part.Has(rfCharField);
    GridCell cell = editor.PositionToCell(part.caretPosition, inCharField);
    // A caret on the low nibble in the hex field is one column right of the cell for its byte; an
    // empty document has no second digit to move to.
    if (!inCharField && editor.DataLength() > 0 && part.Has(rfLowNibble))
        ++cell.col;
    editor.MoveCaretToCell(cell);
}

// An undo that shortens the document (an append taken back) must not leave a selection that
// reaches past its end.
void DropSelectionBeyondEnd(UndoTarget& editor) {
    const std::int32_t length = editor.DataLength();
    // For a length of 10, an anchor of 3 with an upper end of 12 clears the whole selection to -1,
    // -1, -1.
    if (editor.SelectionAnchor() >= length || editor.SelectionUpper() >= length)
        editor.SetSelectionFields(-1, -1, -1);
}

// Each setter runs in its own BestEffort, so one refused value does not skip the settings after
// it.
void RestoreTranslationAndUnits(UndoTarget& editor, const FixedPart& part) {
    BestEffort([&] { editor.SetTranslation(part.translation); });
    BestEffort([&] { editor.SetTranslationField(part.translation); });
    BestEffort([&] { editor.SetUnicodeChars(part.Has(rfUnicode)); });
    BestEffort([&] { editor.SetUnicodeBigEndian(part.Has(rfUnicodeBigEndian)); });
    BestEffort([&] { editor.SetBytesPerUnit(part.bytesPerUnit); });
}

} // namespace

// Starts with an empty stream, zero counts and an empty redo slot.
HexUndoStorage::HexUndoStorage(UndoTarget& editor) : editor_(editor) {
    Clear(true);
}

// ---- the stream -------------------------------------------------------------------------------

std::int32_t HexUndoStorage::StreamSize() const {
    // The cast holds because AppendToStream keeps the live stream at or below the int32 maximum.
    return static_cast<std::int32_t>(buffer_.size() - start_);
}

const std::uint8_t* HexUndoStorage::StreamData() const {
    return buffer_.data() + start_;
}

std::uint8_t* HexUndoStorage::StreamData() {
    return buffer_.data() + start_;
}

// A size of zero or less also releases the dropped prefix by resetting start_; a positive size
// keeps start_ and resizes after it.
void HexUndoStorage::SetStreamSize(std::int32_t size) {
    if (size <= 0) {
        buffer_.clear();
        start_ = 0;
    } else {
        buffer_.resize(start_ + static_cast<std::size_t>(size));
    }
    // Below kFixedPart bytes no record can remain, so the record and step bookkeeping resets with
    // it.
    if (size < kFixedPart) {
        recordCount_ = 0;
        stepRecords_.clear();
        budgetDropped_ = false;
    }
}

void HexUndoStorage::AppendToStream(const std::vector<std::uint8_t>& bytes) {
    // Compared as a subtraction from kMaxStream, so the sum of sizes cannot overflow before the
    // check.
    if (static_cast<std::int64_t>(bytes.size()) > kMaxStream - StreamSize())
        throw EHexEditor("Cannot update undo storage");
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

void HexUndoStorage::DropOldest() {
    const std::int32_t size = StreamSize();
    // The oldest record's leading length; a length under kFixedPart or past the stream means the
    // stream can no longer be walked, so all of it is dropped.
    const std::int32_t length = size >= 4 ? GetI32(StreamData()) : 0;
    if (length < kFixedPart || length > size) {
        SetStreamSize(0);
        return;
    }
    start_ += static_cast<std::size_t>(length);
    --recordCount_;
    // The oldest step loses one record and is removed once it has none left.
    if (!stepRecords_.empty() && --stepRecords_.front() <= 0)
        stepRecords_.pop_front();
    if (StreamSize() < kFixedPart)
        recordCount_ = 0;
    if (StreamSize() == 0) {
        SetStreamSize(0);
    } else if (start_ > buffer_.size() - start_) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
        start_ = 0;
    }
}

void HexUndoStorage::DropOldestStep() {
    // Without step bookkeeping one record is treated as a step; the loop also stops once no
    // records remain.
    const std::int32_t records = stepRecords_.empty() ? 1 : stepRecords_.front();
    for (std::int32_t i = 0; i < records && recordCount_ > 0; ++i)
        DropOldest();
}

void HexUndoStorage::TrimToBudget() {
    // A budget of zero or less means no limit. Trimming runs before the new record is appended, so
    // the stream can exceed the budget by the newest record.
    while (maxUndo_ > 0 && recordCount_ > 0 && StreamSize() > maxUndo_) {
        DropOldestStep();
        budgetDropped_ = true;
    }
}

// Pops up to `steps` newest steps and returns their total record count; with fewer steps stored it
// sums only those that exist.
std::int32_t HexUndoStorage::TakeNewestSteps(std::int64_t steps) {
    std::int32_t records = 0;
    for (std::int64_t i = 0; i < steps && !stepRecords_.empty(); ++i) {
        records += stepRecords_.back();
        stepRecords_.pop_back();
    }
    return records;
}

std::vector<std::uint8_t> HexUndoStorage::StackBytes() const {
    return {StreamData(), StreamData() + StreamSize()};
}

// ---- reading and removing the newest record ---------------------------------------------------

std::optional<HexUndoStorage::RecordHeader> HexUndoStorage::RecordEndingAt(std::int32_t end) const {
    if (end < kFixedPart)
        return std::nullopt;
    // The trailing length of the record that ends at `end`; a value too small or reaching before
    // the stream start yields no header.
    const std::int32_t length = GetI32(StreamData() + end - 4);
    if (length < kSmallestRecord || length > end)
        return std::nullopt;
    auto header = RecordHeader::Parse(StreamData() + end - length, length);
    if (header)
        header->start = end - length;
    return header;
}

std::optional<HexUndoStorage::RecordHeader> HexUndoStorage::NewestHeader() const {
    return RecordEndingAt(StreamSize());
}

std::vector<std::uint8_t> HexUndoStorage::CopyNewest(const RecordHeader& header) const {
    const std::uint8_t* record = StreamData() + header.start;
    return {record, record + header.length};
}

void HexUndoStorage::DiscardNewest() {
    const std::int32_t size = StreamSize();
    // Reads the trailing length, falling back to the whole stream when fewer than four bytes
    // remain; the clamp keeps a bad length from shrinking past zero.
    const std::int32_t length = size >= 4 ? GetI32(StreamData() + size - 4) : size;
    --recordCount_;
    if (!stepRecords_.empty() && --stepRecords_.back() <= 0)
        stepRecords_.pop_back();
    SetStreamSize(std::max(0, size - std::clamp(length, 0, size)));
    // Clear(false) also resets the suspend count and the description.
    if (StreamSize() < kFixedPart) {
        Clear(false);
        return;
    }
    DescribeNewest();
}

void HexUndoStorage::DescribeNewest() {
    const auto header = NewestHeader();
    if (!header) {
        currentDescription_.clear();
        return;
    }
    std::string description = header->description;
    // A group keeps its description in its data: the first byte is the length and the characters
    // follow, capped at dataSize - 1, so 5 with a dataSize of 256 gives five characters.
    if (header->kind == kGroup) {
        const std::uint8_t* data = StreamData() + header->start + kOffData;
        const std::int32_t length = std::min<std::int32_t>(data[0], header->dataSize - 1);
        description.assign(reinterpret_cast<const char*>(data + 1),
                           static_cast<std::size_t>(length));
    }
    currentDescription_ = description.empty() ? DefaultDescription(header->kind) : description;
}

void HexUndoStorage::SaveUndoForRedo(std::int32_t from, std::int32_t records,
                                     RedoSlot& slot) const {
    // Copies every stack byte from `from` to the end, i.e. the records about to be removed, so
    // Redo can put them back as they were.
    slot.savedUndo.assign(StreamData() + from, StreamData() + StreamSize());
    slot.savedUndoCount = records;
    slot.savedUndoDescription = currentDescription_;
}

void HexUndoStorage::PopNewest() {
    // Only savedUndo, its count and the description are filled here; the slot's record stays
    // empty.
    ClearRedo();
    const auto header = NewestHeader();
    if (!header) {
        Clear(false);
        return;
    }
    SaveUndoForRedo(header->start, 1, redo_);
    DiscardNewest();
}

// ---- simple operations ------------------------------------------------------------------------

std::int32_t HexUndoStorage::Suspend() {
    // Calls nest: each Suspend needs its own Resume, and recording and undo stay blocked while the
    // count is above zero.
    return ++suspendCount_;
}

std::int32_t HexUndoStorage::Resume() {
    // Extra Resume calls leave the count at zero.
    if (suspendCount_ > 0)
        --suspendCount_;
    return suspendCount_;
}

bool HexUndoStorage::CanUndo() const {
    return recordCount_ > 0 && suspendCount_ < 1 && StreamSize() > 0;
}

bool HexUndoStorage::CanRedo() const {
    return !redo_.record.empty();
}

void HexUndoStorage::Clear(bool alsoRedo) {
    SetStreamSize(0);
    recordCount_ = 0;
    suspendCount_ = 0;
    currentDescription_.clear();
    if (alsoRedo)
        ClearRedo();
}

void HexUndoStorage::ClearRedo() {
    redo_ = RedoSlot{};
}

void HexUndoStorage::AttachSelection(std::int32_t start, std::int32_t count) {
    // While suspended or empty, no selection is attached.
    if (!CanUndo())
        return;
    const auto header = NewestHeader();
    if (!header)
        return;
    // The record grows by 12 bytes: the new block overwrites the old trailing length and the
    // appended bytes carry the new one, so both length fields and the flags are rewritten.
    if (!header->fixed.Has(rfSelection)) {
        AppendToStream(std::vector<std::uint8_t>(kSelectionBlock));
        std::uint8_t* record = StreamData() + header->start;
        const std::int32_t length = header->length + kSelectionBlock;
        PutI32(record + kOffFlags, header->fixed.flags | rfSelection);
        PutI32(record, length);
        PutI32(record + length - 4, length);
    }
    // The caret offset and the selection block are written even when the block already existed,
    // replacing its old values.
    PutI32(StreamData() + header->start + kOffCaret, start);
    std::uint8_t* end = StreamData() + StreamSize();
    // The block ends just before the trailing length; start 10 and count 4 write 10, 13 and 10,
    // and Clamp32 keeps start + count - 1 from overflowing.
    PutI32(end - 16, start);
    PutI32(end - 12, Clamp32(std::int64_t{start} + count - 1));
    PutI32(end - 8, start);
}

// ---- recording --------------------------------------------------------------------------------

void HexUndoStorage::AddRecord(HexUndoKind kind, std::int32_t position, std::int32_t count,
                               std::int32_t replaceCount, const std::string& description) {
    // While suspended the change is not recorded at all, and the redo slot is kept.
    if (suspendCount_ > 0)
        return;
    const int kindNumber = static_cast<int>(kind);
    // Kinds at or above kNoKind have no flag bit in a record.
    if (kindNumber >= kNoKind)
        throw EHexEditor("Cannot update undo storage");
    // Built before anything else changes, so if BuildUndoRecord throws the stack and redo slot
    // stay as they were.
    const auto record =
        BuildUndoRecord(editor_, kindNumber, position, count, replaceCount, description);
    ClearRedo();
    TrimToBudget();
    // How many earlier steps the new record takes in: replaceCount for a replace, count for a
    // group, none otherwise.
    const std::int64_t members =
        kindNumber == kReplace ? replaceCount : (kindNumber == kGroup ? count : 0);
    // When the group is refused the description stays cleared by AppendRecord.
    if (AppendRecord(record, members))
        currentDescription_ = description.empty() ? DefaultDescription(kindNumber) : description;
    // Runs whether or not the record was kept, since the change itself still happens.
    AdjustBookmarksForRecord(kindNumber, position, count, replaceCount);
    if (kindNumber == kCursorMove)
        AttachSelection(position, count);
}

// A group whose members the budget has partly dropped could only be undone in part, leaving a
// state the document never had: it is dropped whole instead, members and all.
bool HexUndoStorage::AppendRecord(const std::vector<std::uint8_t>& record, std::int64_t members) {
    // budgetDropped_ stays set until the stream falls below kFixedPart, so any later group
    // claiming more steps than remain clears the stack.
    if (budgetDropped_ && members > static_cast<std::int64_t>(stepRecords_.size())) {
        SetStreamSize(0);
        currentDescription_.clear();
        return false;
    }
    AppendToStream(record);
    // Example: steps [1, 1, 1] and a replace with two members pop 1 and 1, then push 3, leaving
    // [1, 3].
    const std::int32_t memberRecords = TakeNewestSteps(members);
    ++recordCount_;
    stepRecords_.push_back(memberRecords + 1);
    return true;
}

void HexUndoStorage::AdjustBookmarksForRecord(int kind, std::int32_t position, std::int32_t count,
                                              std::int32_t replaceCount) {
    // ShiftBookmarks takes a start position, a delta and a length; a removal of 8 bytes at 100
    // passes 108, -8 and the current length.
    const std::int64_t length = editor_.DataLength();
    switch (kind) {
    case kRemoveData:
        editor_.ShiftBookmarks(Clamp32(std::int64_t{position} + count),
                               Clamp32(-std::int64_t{count}), Clamp32(length));
        break;
    case kInsertBuffer:
        // The bytes are not inserted yet: check against the length they will give.
        editor_.ShiftBookmarks(position, count, Clamp32(length + count));
        break;
    case kReplace:
        // For a replace the delta is count minus replaceCount, starting after position + count.
        editor_.ShiftBookmarks(Clamp32(std::int64_t{position} + count),
                               Clamp32(std::int64_t{count} - replaceCount), Clamp32(length));
        break;
    default:
        break;
    }
}

// ---- undo -------------------------------------------------------------------------------------

bool HexUndoStorage::Undo() {
    // Nothing to undo, including while suspended, clears the stack but keeps the redo slot.
    if (!CanUndo()) {
        Clear(false);
        return false;
    }
    const auto header = NewestHeader();
    if (!header) {
        // An unreadable newest record clears the redo slot as well.
        Clear(true);
        return false;
    }
    // The redo slot is cleared before the undo, so an undo that fails or yields no redo leaves
    // none.
    ClearRedo();
    return IsGroupKind(header->kind) ? UndoGroup(*header) : UndoSingle(*header);
}

// Checks the record against the current length before applying it: a byte change at 10 with count
// 4 fails on a 12-byte document because 14 > 12.
bool HexUndoStorage::RecordFits(const RecordHeader& header) const {
    const std::int64_t length = editor_.DataLength();
    const std::int64_t position = header.fixed.position;
    const std::int64_t count = header.fixed.count;
    switch (header.kind) {
    case kChangeBytes:
    case kConvert:
        return RangeInside(position, count, length) && count <= header.dataSize;
    case kRemoveData:
        return RangeInside(position, 0, length) && count >= 0 && count <= header.dataSize;
    case kInsertBuffer:
        return RangeInside(position, count, length);
    case kAppendBuffer:
        return RangeInside(position, 0, length);
    case kInsertNibble:
    case kDeleteNibble:
        return Inside(position, length);
    case kCursorMove:
    case kReplace:
    case kGroup:
        return true;
    case kAllData:
        return count >= 0 && count <= header.dataSize;
    default:
        return false;
    }
}

bool HexUndoStorage::UndoSingle(const RecordHeader& header) {
    // A record that no longer fits is thrown away without touching the document, and the call
    // reports false.
    if (!RecordFits(header)) {
        DiscardNewest();
        editor_.NotifyChange();
        return false;
    }
    RedoSlot slot;
    // Built before the data is applied, so it captures the state the undo is about to replace.
    slot.record = BuildRedoRecord(editor_, header);
    SaveUndoForRedo(header.start, 1, slot);
    // The saved copy holds the same bytes as the record, so the data is read from it rather than
    // from the stack.
    ApplyUndoData(header, slot.savedUndo.data() + kOffData);
    DiscardNewest();
    // Stored after DiscardNewest, which does not touch redo_.
    redo_ = std::move(slot);
    RestoreAfterUndo(header);
    InvalidateAfterUndo(header);
    return true;
}

// Undoes a group and the groups nested in it newest first, as many members as the stack still
// holds. Only a replace group of byte changes can be redone, and then as a whole.
bool HexUndoStorage::UndoGroup(const RecordHeader& header) {
    // Negative member counts count as zero.
    const auto memberCount = [](const RecordHeader& group) {
        return std::max<std::int64_t>(0, group.kind == kReplace ? group.fixed.replaceCount
                                                                : group.fixed.count);
    };
    RedoSlot slot;
    // Planned before the group record is discarded, since the plan walks back from the group's
    // start.
    bool redoable = header.kind == kReplace && PlanGroupRedo(header, slot);
    DiscardNewest();
    std::int64_t pending = memberCount(header);
    while (pending > 0) {
        // Running out of records before all members are undone clears the stack and stops.
        const auto member = CanUndo() ? NewestHeader() : std::nullopt;
        if (!member) {
            Clear(false);
            break;
        }
        --pending;
        // A nested group adds its own members to the count still to undo; its record itself
        // changes nothing.
        if (IsGroupKind(member->kind)) {
            pending += memberCount(*member);
            DiscardNewest();
            continue;
        }
        // A member that no longer fits is skipped, and a partial redo is not offered.
        if (!RecordFits(*member)) {
            redoable = false;
            DiscardNewest();
            continue;
        }
        // Captures the bytes before undoing them, i.e. the state the redo must write back.
        if (redoable)
            AddGroupStep(*member, slot);
        // Applied from a copy of the record, which stays intact after DiscardNewest shrinks the
        // stream.
        const auto record = CopyNewest(*member);
        ApplyUndoData(*member, record.data() + kOffData);
        DiscardNewest();
        RestoreAfterUndo(*member);
        InvalidateAfterUndo(*member);
    }
    editor_.Invalidate();
    // Redo exists only when every member fit and each was a byte change; otherwise the slot
    // cleared by Undo stays empty.
    if (redoable) {
        redo_ = std::move(slot);
        editor_.NotifyChange();
    }
    return true;
}

bool HexUndoStorage::PlanGroupRedo(const RecordHeader& header, RedoSlot& slot) const {
    // At most replaceCount members, and never more than the records below the group: with
    // replaceCount 3 and recordCount_ 2 only one is checked.
    const std::int64_t members =
        std::min<std::int64_t>(header.fixed.replaceCount, std::int64_t{recordCount_} - 1);
    std::int32_t end = header.start;
    std::int32_t found = 0;
    for (; found < members && end >= kFixedPart; ++found) {
        const auto member = RecordEndingAt(end);
        // Any member other than a byte change makes the group unredoable.
        if (!member || member->kind != kChangeBytes)
            return false;
        end = member->start;
    }
    slot.isGroup = true;
    slot.record = BuildRedoRecord(editor_, header);
    // The saved bytes run from the oldest member through the group record, found + 1 records in
    // all.
    SaveUndoForRedo(end, found + 1, slot);
    return true;
}

void HexUndoStorage::AddGroupStep(const RecordHeader& member, RedoSlot& slot) const {
    const std::int32_t position = member.fixed.position;
    const std::int32_t count = member.fixed.count;
    slot.steps.push_back(
        {position, count, ChangeMarks(editor_, position, count), slot.stepData.size()});
    slot.stepData.resize(slot.stepData.size() + static_cast<std::size_t>(count));
    ReadDocument(editor_, slot.stepData.data() + slot.steps.back().dataOffset, position, count);
}

void HexUndoStorage::ApplyUndoData(const RecordHeader& header, const std::uint8_t* data) {
    const std::int32_t position = header.fixed.position;
    const std::int32_t count = header.fixed.count;
    switch (header.kind) {
    case kChangeBytes:
        editor_.PutBytes(data, position, count);
        // Only a two-byte change restores the second byte's mark.
        RestoreMarks(editor_, header.fixed.flags, position, count == 2);
        break;
    case kRemoveData:
        editor_.InsertRaw(data, count, position);
        // Re-inserting the removed bytes moves the bookmarks after position forward by count.
        editor_.ShiftBookmarks(position, count, editor_.DataLength());
        editor_.TrimChangedBits(position);
        break;
    case kInsertBuffer:
        editor_.DeleteRaw(position, position + count, -1, 0);
        editor_.ShiftBookmarks(position, -count, editor_.DataLength());
        editor_.TrimChangedBits(position);
        break;
    case kAppendBuffer:
        editor_.SetCaretColumn(2);
        // position holds the length before the append, so this cuts the appended bytes off.
        editor_.SetDataSize(position);
        editor_.UpdateGridSize();
        editor_.TrimChangedBits(position);
        break;
    case kInsertNibble:
    case kDeleteNibble:
        // Shifts the nibble back, then writes the saved byte and drops the last byte from the
        // document.
        if (header.kind == kInsertNibble)
            editor_.ShiftOutNibble(position, false);
        else
            editor_.ShiftInNibble(position, false);
        editor_.SetByteAt(position, data[0]);
        RestoreMarks(editor_, header.fixed.flags, position, false);
        editor_.TrimChangedBits(position);
        editor_.SetDataSize(editor_.DataLength() - 1);
        editor_.UpdateGridSize();
        break;
    case kConvert:
        editor_.PutBytes(data, position, count);
        editor_.TrimChangedBits(position);
        break;
    case kAllData:
        // The whole document is replaced by the count saved bytes.
        editor_.SetDataSize(count);
        editor_.WriteAt(data, 0, count);
        editor_.UpdateGridSize();
        break;
    default:
        break;
    }
}

void HexUndoStorage::RestoreAfterUndo(const RecordHeader& header) {
    const FixedPart& part = header.fixed;
    BestEffort([&] { RestoreCaret(editor_, part); });
    BestEffort([&] { editor_.SetIsModified(part.Has(rfModified)); });
    BestEffort([&] { editor_.SetInsertMode(part.Has(rfInsertMode)); });
    // Without a saved selection, only a selection reaching past the new end is dropped.
    if (part.Has(rfSelection))
        BestEffort([&] {
            editor_.SetSelectionFields(header.selectionAnchor, header.selectionLower,
                                       header.selectionUpper);
        });
    else
        DropSelectionBeyondEnd(editor_);
    RestoreTranslationAndUnits(editor_, part);
    editor_.Invalidate();
    editor_.NotifyChange();
}

void HexUndoStorage::InvalidateAfterUndo(const RecordHeader& header) {
    const std::int32_t position = header.fixed.position;
    // A byte change repaints just its range; cursor moves and whole-data restores rely on the
    // repaint in RestoreAfterUndo.
    if (header.kind == kChangeBytes)
        editor_.InvalidateRange(position, Clamp32(std::int64_t{position} + header.fixed.count - 1));
    else if (header.kind != kCursorMove && header.kind != kAllData)
        editor_.Invalidate();
}

// ---- redo -------------------------------------------------------------------------------------

bool HexUndoStorage::Redo() {
    if (!CanRedo())
        return false;
    // The slot is taken out first, so a redo that fails loses it.
    RedoSlot slot = std::move(redo_);
    ClearRedo();
    const auto header = RedoHeader::Parse(slot.record);
    // The current document must still match the state the redo was made for.
    if (!header || !RedoFits(*header, slot)) {
        editor_.NotifyChange();
        return false;
    }
    ApplyRedoData(*header, slot);
    // The records removed by the undo go back unchanged, so the next Undo reads them again.
    AppendToStream(slot.savedUndo);
    recordCount_ += slot.savedUndoCount;
    // They form one step again, so a redone group and its members undo together.
    stepRecords_.push_back(slot.savedUndoCount);
    currentDescription_ = slot.savedUndoDescription;
    RestoreAfterRedo(*header);
    MarkAfterRedo(*header, slot);
    editor_.Invalidate();
    editor_.NotifyBookmarkChanged();
    editor_.NotifyChange();
    return true;
}

bool HexUndoStorage::RedoFits(const RedoHeader& header, const RedoSlot& slot) const {
    const std::int64_t length = editor_.DataLength();
    // For a group every step's range must be inside the document and its bytes inside stepData.
    if (slot.isGroup)
        return std::all_of(slot.steps.begin(), slot.steps.end(), [&](const GroupStep& step) {
            return RangeInside(step.position, step.count, length) &&
                   step.dataOffset + std::size_t(step.count) <= slot.stepData.size();
        });
    const std::int64_t position = header.fixed.position;
    const std::int64_t count = header.fixed.count;
    const bool dataHolds = count >= 0 && count <= header.dataSize;
    switch (header.kind) {
    case kChangeBytes:
    case kConvert:
        return RangeInside(position, count, length) && dataHolds;
    case kRemoveData:
        // The bytes to delete again must lie inside the document.
        return RangeInside(position, count, length);
    case kInsertBuffer:
        // Insertion may start at the end, position equal to length, and the data must hold count
        // bytes.
        return RangeInside(position, 0, length) && dataHolds;
    case kAppendBuffer:
    case kInsertNibble:
    case kDeleteNibble:
    case kAllData:
        // These kinds replace the whole document, so only the data size matters.
        return dataHolds;
    case kCursorMove:
        return true;
    default:
        return false;
    }
}

void HexUndoStorage::ApplyRedoData(const RedoHeader& header, const RedoSlot& slot) {
    // Steps were stored newest first, so reverse iteration redoes them oldest first.
    if (slot.isGroup) {
        // Undone newest member first, so redone oldest first.
        for (auto step = slot.steps.rbegin(); step != slot.steps.rend(); ++step)
            editor_.PutBytes(slot.stepData.data() + step->dataOffset, step->position, step->count);
        return;
    }
    const std::int32_t position = header.fixed.position;
    const std::int32_t count = header.fixed.count;
    switch (header.kind) {
    case kChangeBytes:
        editor_.PutBytes(header.data, position, count);
        break;
    case kRemoveData:
        editor_.DeleteRaw(position, position + count, -1, 0);
        break;
    case kInsertBuffer:
        editor_.InsertRaw(header.data, count, position);
        break;
    case kAppendBuffer:
        editor_.AppendRaw(header.data, count);
        break;
    case kInsertNibble:
    case kDeleteNibble:
    case kAllData:
        // The redo record for these kinds holds the whole document, so it is rewritten at count
        // bytes.
        editor_.SetDataSize(count);
        editor_.WriteAt(header.data, 0, count);
        editor_.UpdateGridSize();
        break;
    case kConvert:
        // Delete then insert writes count bytes in place without changing the length.
        editor_.DeleteRaw(position, position + count, -1, 0);
        editor_.InsertRaw(header.data, count, position);
        break;
    default:
        break;
    }
}

void HexUndoStorage::RestoreAfterRedo(const RedoHeader& header) {
    const FixedPart& part = header.fixed;
    // Bookmarks come from the redo record rather than being shifted, since it saved them whole.
    BestEffort([&] { editor_.SetBookmarks(header.bookmarks); });
    BestEffort([&] { RestoreCaret(editor_, part); });
    BestEffort([&] { editor_.SetIsModified(part.Has(rfModified)); });
    BestEffort([&] { editor_.SetInsertMode(part.Has(rfInsertMode)); });
    BestEffort([&] {
        editor_.SetSelectionFields(header.selectionAnchor, header.selectionLower,
                                   header.selectionUpper);
    });
    RestoreTranslationAndUnits(editor_, part);
    // Set after the translation and unit settings.
    BestEffort([&] { editor_.SetCaretInCharField(part.Has(rfCharField)); });
}

void HexUndoStorage::MarkAfterRedo(const RedoHeader& header, const RedoSlot& slot) {
    // Outside groups only the first byte's mark, and the second for a two-byte change, is
    // restored.
    if (!slot.isGroup) {
        RestoreMarks(editor_, header.fixed.flags, header.fixed.position,
                     header.kind == kChangeBytes && header.fixed.count == 2);
        return;
    }
    // Group marks were captured per step when undone and are replayed oldest first, matching
    // ApplyRedoData.
    for (auto step = slot.steps.rbegin(); step != slot.steps.rend(); ++step)
        RestoreMarks(editor_, step->markFlags, step->position, step->count == 2);
}

} // namespace quillon
