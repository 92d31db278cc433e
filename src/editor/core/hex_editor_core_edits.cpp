// Edit operations, their undo requests and the map of changed bytes.
#include <algorithm>

#include "editor/core/hex_editor_core.h"
#include "editor/core/hex_error.h"
#include "editor/core/undo_storage.h"

namespace quillon {

namespace {

// These kinds alter the data length. MayRecordUndo refuses them while size changes are off.
bool ChangesSize(HexUndoKind kind) {
    switch (kind) {
    case HexUndoKind::ukRemoveData:
    case HexUndoKind::ukInsertBuffer:
    case HexUndoKind::ukAppendBuffer:
    case HexUndoKind::ukInsertNibble:
    case HexUndoKind::ukDeleteNibble:
        return true;
    default:
        return false;
    }
}

} // namespace

// The check comes first, so a refused edit throws before a caller that records first has touched
// the data. While undo is suspended nothing is stored, but the document still counts as modified.
void HexEditorCore::RecordUndo(HexUndoKind kind, std::int32_t position, std::int32_t count,
                               std::int32_t replaceCount, const std::string& description) {
    if (!MayRecordUndo(kind, count, replaceCount)) {
        throw EHexEditor("Cannot update undo storage");
    }
    if (undo_->SuspendCount() == 0) {
        undo_->AddRecord(kind, position, count, replaceCount, description);
    }
    isModified_ = true;
}

// An empty document accepts only insert, append and whole-data records. Size-locked mode refuses
// size-changing kinds, and also a replace whose counts differ. A group refused by these rules is
// allowed anyway if it covers no more than the stored records; for example, on an empty document a
// group of 3 passes with 5 records.
bool HexEditorCore::MayRecordUndo(HexUndoKind kind, std::int32_t count, std::int32_t replaceCount) {
    bool ok = DataLength() > 0 || kind == HexUndoKind::ukInsertBuffer ||
              kind == HexUndoKind::ukAppendBuffer || kind == HexUndoKind::ukAllData;
    if (EffectiveNoSizeChange() && ok &&
        (ChangesSize(kind) || (kind == HexUndoKind::ukReplace && count != replaceCount))) {
        ok = false;
    }
    if (!ok && kind == HexUndoKind::ukGroup) {
        ok = count <= undo_->RecordCount();
    }
    return ok;
}

void HexEditorCore::MergeUndo(std::int32_t count, const std::string& description) {
    RecordUndo(HexUndoKind::ukGroup, 0, count, 0, description);
}

// Each byte invalidates a two-column span at its hex-field column on the given row. The character
// cell of the first byte is invalidated after that.
void HexEditorCore::RepaintBytes(std::int32_t index, std::int32_t count, std::int32_t row) {
    for (std::int32_t i = index; i < index + count; ++i) {
        const std::int32_t col = PositionToCell(i, false).col;
        view_->InvalidateCells({col, row, col + 1, row});
    }
    InvalidateCell(PositionToCell(index, true).col, row);
}

// An unchanged value records no undo, repaints nothing and notifies no one.
void HexEditorCore::ChangeByte(std::uint8_t oldValue, std::uint8_t newValue, std::int32_t index,
                               std::int32_t /*col*/, std::int32_t row,
                               const std::string& description) {
    if (oldValue == newValue) {
        return;
    }
    CheckRange(index, 1);
    StoreChangedByte(newValue, index, description);
    RepaintBytes(index, 1, row);
    NotifyChange();
}

// This does no range check; callers check first. The undo record is taken before the byte is
// written, and the changed map is kept only in overwrite mode.
void HexEditorCore::StoreChangedByte(std::uint8_t newValue, std::int32_t index,
                                     const std::string& description) {
    RecordUndo(HexUndoKind::ukChangeBytes, index, 1, 0, description);
    *data_.AddressOf(index) = newValue;
    if (!InsertMode()) {
        MarkChanged(index, true);
    }
}

// The low byte goes at index and the high byte at index + 1. Each byte is marked only if it
// differs. For example, 0x1234 to 0x1299 marks only index.
void HexEditorCore::ChangeWideChar(std::uint16_t oldValue, std::uint16_t newValue,
                                   std::int32_t index, std::int32_t /*col*/, std::int32_t row,
                                   const std::string& description) {
    if (oldValue == newValue) {
        return;
    }
    CheckRange(index, 2);
    RecordUndo(HexUndoKind::ukChangeBytes, index, 2, 0, description);
    const std::uint8_t oldBytes[2] = {static_cast<std::uint8_t>(oldValue & 0xFF),
                                      static_cast<std::uint8_t>(oldValue >> 8)};
    const std::uint8_t newBytes[2] = {static_cast<std::uint8_t>(newValue & 0xFF),
                                      static_cast<std::uint8_t>(newValue >> 8)};
    PutBytes(newBytes, index, 2);
    if (!InsertMode()) {
        MarkChanged(index, oldBytes[0] != newBytes[0]);
        MarkChanged(index + 1, oldBytes[1] != newBytes[1]);
    }
    RepaintBytes(index, 2, row);
    NotifyChange();
}

// A null buffer or a zero size does nothing, and a negative size raises. The new length is checked
// in 64 bits. Afterwards the appended bytes are the selection, anchored at the first new byte, and
// the caret may sit on that byte.
void HexEditorCore::AppendBytes(const void* buffer, std::int32_t size,
                                const std::string& description, bool moveCaret) {
    if (buffer == nullptr || size == 0) {
        return;
    }
    if (size < 0) {
        RaiseOutOfBounds();
    }
    CheckDocumentSize(std::int64_t{DataLength()} + size);
    RecordUndo(HexUndoKind::ukAppendBuffer, DataLength(), size, 0, description);
    const std::int32_t old = DataLength();
    AppendRaw(buffer, size);
    if (moveCaret) {
        MoveCaretToCell(PositionToCell(old, CaretInCharField()));
    }
    SetSelectionFields(old, old, old + size - 1);
    Invalidate();
    NotifyChange();
}

// position may equal the length, which appends. Changed marks from position onward are dropped
// because those bytes shifted. While enabled_ is false, selection and repaint are skipped but
// listeners are still told. The selection is set again after the caret move, so the inserted range
// is what stays selected.
void HexEditorCore::InsertBytes(const void* buffer, std::int32_t size, std::int32_t position,
                                const std::string& description, bool moveCaret) {
    if (buffer == nullptr || size == 0) {
        return;
    }
    if (size < 0 || position < 0 || position > DataLength()) {
        RaiseOutOfBounds();
    }
    CheckDocumentSize(std::int64_t{DataLength()} + size);
    RecordUndo(HexUndoKind::ukInsertBuffer, position, size, 0, description);
    InsertRaw(buffer, size, position);
    TrimChangedBits(position);
    if (enabled_) {
        SetSelectionFields(position, position, position + size - 1);
        if (moveCaret) {
            MoveCaretToCell(PositionToCell(selectionUpper_, CaretInCharField()));
            SetSelectionFields(position, position, position + size - 1);
        }
        Invalidate();
    }
    NotifyChange();
}

// Only differing bytes are stored. Each one adds its own change record, with an empty description,
// and its own notification. For example, source 1 2 3 over data 1 9 3 returns 1. Callers must keep
// count within the data.
std::int32_t HexEditorCore::OverwriteBytes(const std::uint8_t* source, std::int32_t position,
                                           std::int32_t count) {
    std::int32_t changed = 0;
    for (std::int32_t j = position; j < position + count; ++j) {
        const std::uint8_t old = *data_.AddressOf(j);
        const std::uint8_t value = source[j - position];
        if (old != value) {
            StoreChangedByte(value, j, {});
            NotifyChange();
            ++changed;
        }
    }
    return changed;
}

// With no selection the buffer is inserted at the caret. In size-locked mode the buffer is cut to
// the selection length, and a shorter buffer shrinks the selection; for example, 10..19 with size
// 4 becomes 10..13. Otherwise the write runs from the selection's lower end for the whole buffer.
// A replace record counting the changed bytes follows the writes.
void HexEditorCore::OverwriteSelection(const void* buffer, std::int32_t size,
                                       const std::string& description, bool moveCaret) {
    if (selectionAnchor_ == -1) {
        InsertBytes(buffer, size, SelectionStart(), description, moveCaret);
        return;
    }
    if (buffer == nullptr || size <= 0) {
        return;
    }
    if (EffectiveNoSizeChange()) {
        size = std::min(size, SelectionCount());
        if (size < SelectionCount()) {
            const std::int32_t start = std::min(SelectionStart(), SelectionEnd());
            SetSelectionStart(start);
            SetSelectionEnd(start + size - 1);
        }
    }
    const std::int32_t lower = selectionLower_;
    // A buffer reaching past the end overwrites only the bytes that exist.
    const std::int32_t count = std::min(size, DataLength() - lower);
    const std::int32_t changed =
        OverwriteBytes(static_cast<const std::uint8_t*>(buffer), lower, count);
    if (changed > 0) {
        RecordUndo(HexUndoKind::ukReplace, lower, changed, changed, description);
    }
    Invalidate();
    if (changed > 0) {
        NotifyChange();
    }
}

// When fewer than oldCount bytes remain, oldCount shrinks to what remains, and so does newCount if
// it was equal. For example, length 100, position 95 and both counts 10 give 5 and 5. Bytes are
// only overwritten, never inserted. The return value is the clamped newCount, not the number of
// bytes that differed.
std::int32_t HexEditorCore::ReplaceBytes(const void* buffer, std::int32_t position,
                                         std::int32_t oldCount, std::int32_t newCount,
                                         const std::string& description, bool moveCaret) {
    if (position < 0 || position > DataLength()) {
        RaiseOutOfBounds();
    }
    const bool inChar = CaretInCharField();
    const std::int32_t available = DataLength() - position;
    if (available < oldCount) {
        if (newCount == oldCount) {
            newCount = available;
        }
        oldCount = available;
    }
    if (EffectiveNoSizeChange() && oldCount < newCount) {
        newCount = oldCount;
    }
    newCount = buffer == nullptr ? 0 : std::clamp(newCount, 0, available);
    const std::int32_t changed =
        OverwriteBytes(static_cast<const std::uint8_t*>(buffer), position, newCount);
    if (changed > 0) {
        RecordUndo(HexUndoKind::ukReplace, position, changed, changed, description);
    }
    if (!moveCaret) {
        // Nothing recorded: the newest record belongs to an earlier change and stays as it is.
        if (changed > 0) {
            // This is applied to the replace record just added above.
            undo_->AttachSelection(position, changed);
        }
    } else {
        MoveCaretToCell(PositionToCell(position, inChar));
    }
    Invalidate();
    if (changed > 0) {
        NotifyChange();
    }
    return newCount;
}

// With a selection, lower to upper is removed and the caret goes to lower. Without one, the single
// byte under the caret is removed. Changed marks from the first removed byte onward are dropped
// before recording.
void HexEditorCore::DeleteSelected(const std::string& description) {
    std::int32_t from = 0;
    std::int32_t to = 0;
    GridCell target = CurrentCell();
    if (selectionAnchor_ != -1) {
        from = selectionLower_;
        to = selectionUpper_ + 1;
        target = PositionToCell(selectionLower_, CaretInCharField());
    } else {
        from = CellToPosition(Col(), Row());
        to = from + 1;
    }
    // The place after the last byte (insert mode) holds nothing to delete.
    if (from >= DataLength()) {
        return;
    }
    to = std::min(to, DataLength());
    TrimChangedBits(from);
    RecordUndo(HexUndoKind::ukRemoveData, from, to - from, 0, description);
    DeleteRaw(from, to, target.col, target.row);
    NotifyChange();
}

// Forward deletes the unit at the caret, shortened at the end. For example, with unit 4, length 10
// and caret 9, bytes 8 and 9 go. Backward normally deletes the unit before the aligned caret. In
// insert mode with no selection it starts from the raw caret; a caret after a partial last unit
// removes one byte, so unit 4, length 10 and caret 10 delete byte 9.
void HexEditorCore::DeleteAtCursor(bool backwards, const std::string& description) {
    std::int32_t unit = bytesPerUnit_;
    const std::int32_t aligned = CurrentPosition() / unit * unit;
    if (!backwards) {
        if (aligned < DataLength()) {
            unit = std::min(unit, DataLength() - aligned);
            RecordUndo(HexUndoKind::ukRemoveData, aligned, unit, 0, description);
            DeleteRaw(aligned, aligned + unit, Col(), Row());
            NotifyChange();
        }
        return;
    }
    std::int32_t end = aligned;
    if (InsertMode() && selectionAnchor_ == -1) {
        end = CellToPosition(Col(), Row());
        if (end == DataLength() && DataLength() % unit != 0) {
            unit = 1;
        } else {
            end = end / unit * unit;
        }
    }
    if (end == 0 || end > DataLength()) {
        return;
    }
    RecordUndo(HexUndoKind::ukRemoveData, end - unit, unit, 0, description);
    DeleteRaw(end - unit, end, Col(), Row());
    if (end == aligned) {
        MoveCaretTo(end - unit, 0);
    } else if (Col() + 1 < ColCount()) {
        SetCol(Col() + 1);
    }
    NotifyChange();
}

void HexEditorCore::AppendRaw(const void* buffer, std::int32_t size) {
    InsertRaw(buffer, size, DataLength());
}

// An empty document first rewinds the stream and clears the changed map. For example, old length
// 10, position 4 and size 3: the length becomes 13, bytes 4..9 move to 7..12, and the buffer fills
// 4..6.
void HexEditorCore::InsertRaw(const void* buffer, std::int32_t size, std::int32_t position) {
    if (size < 0 || position < 0 || position > DataLength()) {
        RaiseOutOfBounds();
    }
    if (DataLength() == 0) {
        data_.SetPosition(0);
        changedBits_.clear();
    }
    const std::int32_t old = DataLength();
    data_.SetSize(std::int64_t{old} + size);
    if (position < old) {
        data_.MoveBytes(position, position + size, old - position);
    }
    PutBytes(buffer, position, size);
    UpdateGridSize();
}

// The range from to to is half-open. The tail moves down only when bytes follow to. The caret is
// then placed by the new length: an empty document gets the first cell of the current field, a
// position past the end goes after the end, and otherwise the given cell is used when col is
// non-negative.
void HexEditorCore::DeleteRaw(std::int32_t from, std::int32_t to, std::int32_t col,
                              std::int32_t row) {
    if (from < 0 || to < from || to > DataLength()) {
        RaiseOutOfBounds();
    }
    if (to <= DataLength() - 1) {
        data_.MoveBytes(to, from, DataLength() - to);
    }
    data_.SetSize(DataLength() + from - to);
    const std::int32_t position = CellToPosition(col, row);
    if (DataLength() == 0) {
        MoveCaretToCell({inCharField_ ? FirstCharCol() : 2, 2});
    } else if (position >= DataLength()) {
        MoveCaretToCell(PositionToCell(PositionAfterEnd(), CaretInCharField()));
    } else if (col >= 0) {
        MoveCaretToCell({col, row});
    }
    UpdateGridSize();
    Unselect(false);
    Invalidate();
}

// Insert mode empties the whole map, since marks count only in overwrite mode. Marking grows the
// map on demand, and clearing a bit beyond its size does nothing.
void HexEditorCore::MarkChanged(std::int32_t index, bool value) {
    if (InsertMode()) {
        changedBits_.clear();
    }
    if (index < 0) {
        return;
    }
    const auto bit = static_cast<std::size_t>(index);
    if (value) {
        if (bit >= changedBits_.size()) {
            changedBits_.resize(bit + 1);
        }
        changedBits_[bit] = true;
    } else if (bit < changedBits_.size()) {
        changedBits_[bit] = false;
    }
}

bool HexEditorCore::IsChanged(std::int32_t index) const {
    return !InsertMode() && index >= 0 && static_cast<std::size_t>(index) < changedBits_.size() &&
           changedBits_[static_cast<std::size_t>(index)];
}

// Drops every mark at or after position whenever the map reaches at least that far. For example,
// length 20 with position 8 leaves 8.
void HexEditorCore::TrimChangedBits(std::int32_t position) {
    if (position >= 0 && ChangedBitsLength() >= position) {
        changedBits_.resize(static_cast<std::size_t>(position));
    }
}

// Insert mode is switched off before the flag is stored, since inserting changes the size.
// SetAllowInsertMode below follows the same order.
void HexEditorCore::SetNoSizeChange(bool noSizeChange) {
    if (noSizeChange) {
        SetInsertMode(false);
    }
    noSizeChange_ = noSizeChange;
}

void HexEditorCore::SetAllowInsertMode(bool allow) {
    if (!allow) {
        SetInsertMode(false);
    }
    allowInsertMode_ = allow;
}

// Nothing happens if the mode is unchanged or insertion is not allowed. The caret-after-end test
// is made before the flag flips. When leaving insert mode that cell holds no byte, so the caret
// moves to the last byte. Every switch with data present clears the changed map.
void HexEditorCore::SetInsertMode(bool insertMode) {
    if (insertMode == insertFlag_ || !InsertAllowed()) {
        return;
    }
    const bool caretAfterEnd = DataLength() > 0 && PositionOfCell(Col(), Row()) >= DataLength();
    insertFlag_ = insertMode;
    view_->InsertModeChanged();
    if (DataLength() == 0) {
        return;
    }
    SetRowCount(ComputedRowCount());
    if (!insertMode && caretAfterEnd) {
        SetSelectionStart(DataLength() - 1);
    }
    changedBits_.clear();
    Invalidate();
}

} // namespace quillon
