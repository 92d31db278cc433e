// The document: construction, loading, stream copies with progress, selection, notifications.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <exception>

#include "editor/core/hex_editor_core.h"
#include "editor/core/hex_error.h"
#include "editor/core/undo_storage.h"

namespace quillon {

namespace {

// Stream copies go in blocks of this size; progress is reported per block.
constexpr std::int64_t kCopyBlock = 61440;

} // namespace

// The undo storage takes a reference to this core, so it is built in the initializer list before
// any other step runs. The caret starts at column 2, row 2, the same cell that NewDocument and
// ResetDocumentState return it to.
HexEditorCore::HexEditorCore() : undo_(std::make_unique<HexUndoStorage>(*this)) {
    RebuildRulerText();
    UpdateGridSize();
    FocusCell(2, 2, true);
    PreparePattern("", false, false);
}

HexEditorCore::~HexEditorCore() = default;

// A null view falls back to nullView_. After this call view_ is not null, so the notification and
// cursor methods below call through it without checking.
void HexEditorCore::SetView(HexEditorView* view) {
    view_ = view != nullptr ? view : &nullView_;
}

// Negative values are rejected first. The exclusive end, index + count, is then summed in 64 bits,
// so two large 32-bit values cannot wrap before data_.CheckBounds sees them. For example, index 10
// with count 5 checks the end 15.
void HexEditorCore::CheckRange(std::int64_t index, std::int64_t count) const {
    if (index < 0 || count < 0) {
        RaiseOutOfBounds();
    }
    data_.CheckBounds(index + count);
}

// A zero count still validates the index but copies nothing.
void HexEditorCore::GetBytes(void* buffer, std::int32_t index, std::int32_t count) const {
    CheckRange(index, count);
    if (count > 0) {
        std::memcpy(buffer, data_.AddressOf(index), static_cast<std::size_t>(count));
    }
}

void HexEditorCore::PutBytes(const void* buffer, std::int32_t index, std::int32_t count) {
    data_.WriteAt(buffer, index, count);
}

// The one byte is range-checked before its address is read. SetByteAt does the same before
// writing.
std::uint8_t HexEditorCore::ByteAt(std::int32_t index) const {
    CheckRange(index, 1);
    return *data_.AddressOf(index);
}

void HexEditorCore::SetByteAt(std::int32_t index, std::uint8_t value) {
    CheckRange(index, 1);
    *data_.AddressOf(index) = value;
}

void HexEditorCore::SetDataSize(std::int32_t size) {
    data_.SetSize(size);
}

void HexEditorCore::WriteAt(const void* buffer, std::int32_t position, std::int32_t count) {
    data_.WriteAt(buffer, position, count);
}

// An empty name becomes "Untitled". Undo is cleared before the selection is dropped. The document
// is flagged read-only and without a file, and the caret goes back to cell (2, 2) before listeners
// are told.
void HexEditorCore::NewDocument(const std::string& name) {
    data_.SetSize(0);
    fileName_ = name.empty() ? "Untitled" : name;
    ClearUndo();
    Unselect(false);
    changedBits_.clear();
    UpdateGridSize();
    isModified_ = false;
    fileIsReadOnly_ = true;
    hasFile_ = false;
    MoveCaretToCell({2, 2});
    NotifyChange();
}

// The size check runs before data_ is emptied, so a rejected size leaves the present document as
// it was. Any failure during the copy is held in failure and the data is emptied.
// ResetDocumentState still runs, so the grid, caret and listeners match the emptied data. Only
// after that are undo and hasFile_ cleared and the exception rethrown.
void HexEditorCore::LoadStream(HexStream& stream) {
    CheckDocumentSize(stream.Size());
    data_.SetSize(0);
    UpdateGridSize();
    const WaitCursorScope busy(*this);
    std::exception_ptr failure;
    try {
        stream.SetPosition(0);
        data_.Reserve(stream.Size());
        data_.SetPosition(0);
        CopyStream(stream, data_, -1, HexProgressKind::pkLoad);
        data_.SetPosition(0);
    } catch (...) {
        failure = std::current_exception();
        data_.SetSize(0);
    }
    // While undo is suspended, a successful load keeps the existing records. A failed load clears
    // them below regardless.
    if (undo_->SuspendCount() < 1) {
        undo_->Clear(true);
    }
    ResetDocumentState();
    if (failure) {
        undo_->Clear(true);
        hasFile_ = false;
        std::rethrow_exception(failure);
    }
}

void HexEditorCore::ResetDocumentState() {
    changedBits_.clear();
    UpdateGridSize();
    isModified_ = false;
    selecting_ = false;
    MoveCaretToCell({2, 2});
    NotifyChange();
}

// A count of -1 means the rest of the source from its current position. With a progress handler, a
// tracing example for count 150000: it reports 0, copies one block, reports 41, then reaches the
// last full block. There it copies the held block and reports 100 because remaining is at most
// kCopyBlock, and the final 27120 bytes are copied after the loop. A zero count reports nothing.
void HexEditorCore::CopyStream(HexStream& source, HexStream& dest, std::int64_t count,
                               HexProgressKind kind) {
    if (count == -1) {
        count = source.Size() - source.Position();
    }
    if (!OnProgress) {
        // Nobody to report to: one transfer does it all.
        CopyBlocks(source, dest, count);
        return;
    }
    std::int64_t remaining = count;
    // 255 is never a valid percentage, so the first pass always reports 0.
    std::int32_t lastPercent = 255;
    bool cancel = false;
    // progressName_ is set by OpenFile and SaveFile so progress shows the file in use. Otherwise
    // the document's own name is used.
    const std::string name = progressName_.empty() ? fileName_ : progressName_;
    // Blocks between two reports are copied in one go; the handler still sees every block
    // before its report copied and none after it.
    std::int64_t pending = 0;
    while (remaining > 0) {
        const auto percent = static_cast<std::int32_t>(std::nearbyint(
            static_cast<double>(count - remaining) * 100.0 / static_cast<double>(count)));
        // A report is made only when the rounded percentage changes or on the last block. The held
        // bytes are flushed just before each report.
        if (percent != lastPercent || remaining <= kCopyBlock) {
            CopyBlocks(source, dest, pending);
            pending = 0;
            lastPercent = remaining <= kCopyBlock ? 100 : percent;
            OnProgress(kind, name, static_cast<std::uint8_t>(lastPercent), cancel);
            // Cancelling throws after the handler returns. Blocks already copied stay in dest.
            if (cancel) {
                throw EHexEditor("Operation Cancelled");
            }
        }
        const std::int64_t block = std::min(remaining, kCopyBlock);
        pending += block;
        remaining -= block;
    }
    CopyBlocks(source, dest, pending);
}

// A memory stream on either side moves the bytes itself; the destination is tried first, so a
// memory-to-memory copy goes through dest's ReadFrom. Otherwise a 61440-byte buffer on the stack
// carries the data, and ReadExact is used for each chunk.
void HexEditorCore::CopyBlocks(HexStream& source, HexStream& dest, std::int64_t count) {
    if (count <= 0) {
        return;
    }
    const auto size = static_cast<std::size_t>(count);
    if (auto* memory = dynamic_cast<HexMemoryStream*>(&dest)) {
        memory->ReadFrom(source, size);
        return;
    }
    if (auto* memory = dynamic_cast<HexMemoryStream*>(&source)) {
        memory->WriteTo(dest, size);
        return;
    }
    std::array<std::uint8_t, kCopyBlock> buffer;
    for (std::size_t done = 0; done < size;) {
        const std::size_t n = std::min(size - done, buffer.size());
        source.ReadExact(buffer.data(), n);
        dest.Write(buffer.data(), n);
        done += n;
    }
}

void HexEditorCore::WriteFileStream(HexStream& stream) {
    WriteRangeToStream(stream, 0, DataLength());
}

// The range is checked before the wait cursor appears. The view is invalidated whether the copy
// succeeds or throws.
void HexEditorCore::WriteRangeToStream(HexStream& stream, std::int32_t index, std::int32_t count) {
    CheckRange(index, count);
    const WaitCursorScope busy(*this);
    try {
        data_.SetPosition(index);
        CopyStream(data_, stream, count, HexProgressKind::pkSave);
    } catch (...) {
        Invalidate();
        throw;
    }
    Invalidate();
}

// Each field is clamped to the range -1 to length - 1. With an empty document, every field becomes
// -1, which the other methods read as no selection.
void HexEditorCore::SetSelectionFields(std::int32_t anchor, std::int32_t lower,
                                       std::int32_t upper) {
    const auto clamp = [this](std::int32_t value) {
        return std::clamp(value, -1, DataLength() - 1);
    };
    selectionAnchor_ = clamp(anchor);
    selectionLower_ = clamp(lower);
    selectionUpper_ = clamp(upper);
}

// The ends are widened to whole units. For example, with unit 4, anchor 9 and other 2: lower is 0
// and upper is 11 (capped at the last byte). Because anchor > other, the anchor field takes upper.
// With no earlier selection the whole new range is repainted; otherwise only the spans between the
// old and new bounds are repainted.
void HexEditorCore::SelectRange(std::int32_t anchor, std::int32_t other) {
    const std::int32_t unit = bytesPerUnit_;
    const std::int32_t lower = std::min(anchor, other) / unit * unit;
    const std::int32_t upper =
        std::min(std::max(anchor, other) / unit * unit + unit - 1, DataLength() - 1);
    const bool hadSelection = selectionAnchor_ != -1;
    const std::int32_t oldLower = selectionLower_;
    const std::int32_t oldUpper = selectionUpper_;
    SetSelectionFields(anchor <= other ? lower : upper, lower, upper);
    if (!hadSelection) {
        InvalidateRange(selectionLower_, selectionUpper_);
    } else {
        InvalidateRange(oldLower, selectionLower_);
        InvalidateRange(oldUpper, selectionUpper_);
    }
    NotifySelectionChanged();
}

// The old bounds are read before being reset, because they are needed to repaint. Nothing is
// repainted if there was no selection.
void HexEditorCore::Unselect(bool repaint) {
    const std::int32_t oldLower = selectionLower_;
    const std::int32_t oldUpper = selectionUpper_;
    selecting_ = false;
    extendAnchor_ = -1;
    selectionAnchor_ = selectionLower_ = selectionUpper_ = -1;
    if (repaint && oldLower != -1) {
        InvalidateRange(oldLower, oldUpper);
    }
}

// The caret is moved past the end first. The whole data is then selected with its anchor at byte
// 0.
void HexEditorCore::SelectAll() {
    if (DataLength() < 1) {
        return;
    }
    MoveCaretToCell(PositionToCell(PositionAfterEnd(), CaretInCharField()));
    SelectRange(0, DataLength() - 1);
}

bool HexEditorCore::InSelection(std::int32_t index) const {
    return selectionAnchor_ != -1 && selectionLower_ <= index && index <= selectionUpper_;
}

// With a selection this is the anchor end; without one it is the caret's byte position.
std::int32_t HexEditorCore::SelectionStart() {
    return selectionAnchor_ != -1 ? selectionAnchor_ : CellToPosition(Col(), Row());
}

// Only positions inside the data are accepted. This drops any selection and moves the caret; it
// does not start a new selection.
void HexEditorCore::SetSelectionStart(std::int32_t position) {
    if (position < 0 || position >= DataLength()) {
        throw EHexEditor("Invalid selection start");
    }
    Unselect(true);
    MoveCaretToCell(PositionToCell(position, CaretInCharField()));
}

// Gives the end opposite the anchor. For example, with 0..11 anchored at 11 it returns 0.
std::int32_t HexEditorCore::SelectionEnd() {
    if (selectionAnchor_ == -1) {
        return CellToPosition(Col(), Row());
    }
    return selectionAnchor_ == selectionUpper_ ? selectionLower_ : selectionUpper_;
}

// -1 is accepted and only clears the selection. Otherwise the range runs from the caret to
// position. The second notify adds nothing while the first is still pending.
void HexEditorCore::SetSelectionEnd(std::int32_t position) {
    if (position < -1 || position >= DataLength()) {
        throw EHexEditor("Invalid selection end");
    }
    Unselect(true);
    if (position >= 0) {
        SelectRange(CellToPosition(Col(), Row()), position);
        NotifySelectionChanged();
    }
}

std::int32_t HexEditorCore::SelectionCount() const {
    return selectionAnchor_ == -1 ? 0 : selectionUpper_ - selectionLower_ + 1;
}

// Origin 0 is absolute, 1 is relative to the caret, 2 is relative to the last byte, and any other
// value keeps the caret. The sum is taken in 64 bits and then clamped to the data. For example,
// length 100, offset -10 and origin 2 give 89. An empty document returns -1 and the caret does not
// move.
std::int32_t HexEditorCore::MoveCaretTo(std::int32_t offset, std::int32_t origin) {
    std::int64_t position = 0;
    switch (origin) {
    case 0:
        position = offset;
        break;
    case 1:
        position = std::int64_t{offset} + CurrentPosition();
        break;
    case 2:
        position = std::int64_t{offset} + DataLength() - 1;
        break;
    default:
        position = CurrentPosition();
        break;
    }
    if (DataLength() == 0) {
        return -1;
    }
    const auto clamped =
        static_cast<std::int32_t>(std::clamp<std::int64_t>(position, 0, DataLength() - 1));
    SetSelectionStart(clamped);
    return clamped;
}

// A caret past the end, as in insert mode, maps to the last byte. An empty document gives 0.
std::int32_t HexEditorCore::CurrentPosition() {
    return std::clamp(CellToPosition(Col(), Row()), 0, std::max(0, DataLength() - 1));
}

void HexEditorCore::NotifyChange() {
    if (OnChange) {
        OnChange();
    }
    NotifySelectionChanged();
}

// The pending flag merges calls: any number of calls before delivery post a single message to the
// view.
void HexEditorCore::NotifySelectionChanged() {
    if (!selectionChangePending_) {
        selectionChangePending_ = true;
        view_->PostSelectionChanged();
    }
}

// EndPending clears the flag even if the handler throws. While the handler runs the flag stays
// set, so selection changes it causes post no second message.
void HexEditorCore::DeliverSelectionChanged() {
    if (!selectionChangePending_) {
        return;
    }
    struct EndPending {
        bool& pending;
        ~EndPending() { pending = false; }
    } endPending{selectionChangePending_};
    if (OnSelectionChanged) {
        OnSelectionChanged();
    }
}

void HexEditorCore::PushWaitCursor() {
    ++waitCursorDepth_;
    view_->PushWaitCursor();
}

// The depth counter keeps unmatched pops from reaching the view.
void HexEditorCore::PopCursor() {
    if (waitCursorDepth_ == 0) {
        return;
    }
    --waitCursorDepth_;
    view_->PopCursor();
}

std::int32_t HexEditorCore::SuspendUndo() {
    return undo_->Suspend();
}

std::int32_t HexEditorCore::ResumeUndo() {
    return undo_->Resume();
}

void HexEditorCore::ClearUndo() {
    undo_->Clear(true);
}

bool HexEditorCore::Undo() {
    return undo_->Undo();
}

bool HexEditorCore::Redo() {
    return undo_->Redo();
}

bool HexEditorCore::CanUndo() const {
    return undo_->CanUndo();
}

bool HexEditorCore::CanRedo() const {
    return undo_->CanRedo();
}

std::int32_t HexEditorCore::MaxUndo() const {
    return undo_->MaxUndo();
}

void HexEditorCore::SetMaxUndo(std::int32_t maxUndo) {
    undo_->SetMaxUndo(maxUndo);
}

void HexEditorCore::SetBookmarks(const Bookmarks& bookmarks) {
    bookmarks_ = bookmarks;
}

// Bookmarks at or after from move by delta. The sum is taken in 64 bits, and a result outside 0 to
// dataLength becomes -1. For example, with from 10, delta -5 and length 40, 12 becomes 7 and 3
// stays put; with delta -20, 12 becomes -1. Listeners are told only if a bookmark moved.
void HexEditorCore::ShiftBookmarks(std::int32_t from, std::int32_t delta, std::int32_t dataLength) {
    if (from < 0) {
        return;
    }
    bool touched = false;
    for (Bookmark& bookmark : bookmarks_) {
        if (bookmark.position < from) {
            continue;
        }
        const std::int64_t moved = std::int64_t{bookmark.position} + delta;
        bookmark.position = moved < 0 || moved > dataLength ? -1 : static_cast<std::int32_t>(moved);
        touched = true;
    }
    if (touched) {
        NotifyBookmarkChanged();
    }
}

void HexEditorCore::NotifyBookmarkChanged() {
    if (OnBookmarkChanged) {
        OnBookmarkChanged();
    }
}

} // namespace quillon
