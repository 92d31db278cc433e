// Mouse selection, the scroll timer's step, the drop marker and the ten bookmarks.
#include <algorithm>

#include "editor/core/hex_editor_core.h"
#include "editor/core/hex_error.h"

namespace quillon {

namespace {

bool IsDataCell(GridCell cell) {
    // Rejects the fixed rows and columns, and negative (outside) cells.
    return cell.col >= 2 && cell.row >= 2;
}

} // namespace

GridCell HexEditorCore::AdjustMouseCell(std::int32_t& x, std::int32_t& y) const {
    GridCell cell = MouseCoord(x, y);
    // Only insert mode moves a click; x and y are updated in place.
    if (!insertFlag_ || cell.col < 0 || cell.row < 0) {
        return cell;
    }
    const bool lastCharCol = cell.col == ColCount() - 1;
    if (!lastCharCol && cell.col != HexColumnCount() + 1) {
        return cell;
    }
    // Within one character of the cell's left edge the click stays where it is.
    if (x <= CellRect(cell.col, cell.row).left + charWidth_) {
        return cell;
    }
    // Right of a row's last byte: the place that follows it, at the start of the next row.
    y += DefaultRowHeight();
    cell = {lastCharCol ? FirstCharCol() : 2, cell.row + 1};
    // The x comes from the top row, because the next row may be out of view. An empty rect leaves
    // x as it is.
    const PixelRect target = CellRect(cell.col, TopRow());
    if (!target.IsEmpty()) {
        x = target.left;
    }
    return cell;
}

bool HexEditorCore::IsPointOverFixed(std::int32_t x, std::int32_t y) const {
    const GridCell cell = MouseCoord(x, y);
    // Columns 0, 1 and rows 0, 1 are the fixed gutter and ruler.
    return cell.col == 0 || cell.col == 1 || cell.row == 0 || cell.row == 1;
}

bool HexEditorCore::IsPointOverSelection(std::int32_t x, std::int32_t y) const {
    if (SelectionCount() == 0 || DataLength() == 0) {
        return false;
    }
    const GridCell cell = MouseCoord(x, y);
    if (!IsDataCell(cell)) {
        return false;
    }
    const std::int32_t position = PositionOfCell(cell.col, cell.row);
    // A cell past the data is never inside the selection.
    return position < DataLength() && InSelection(position);
}

void HexEditorCore::MouseDown(HexMouseButton button, HexShiftState shift, std::int32_t x,
                              std::int32_t y) {
    // SelectCell and CaretMoveAllowed read these modifiers.
    inputState_ = shift;
    selecting_ = false;
    clickInSelection_ = false;
    const bool left = button == HexMouseButton::kLeft;
    const GridCell cell = left ? AdjustMouseCell(x, y) : MouseCoord(x, y);
    const bool overSelection = IsPointOverSelection(x, y);
    // A press on the selection leaves the caret alone; MouseUp decides what happens.
    if (!overSelection && !IsPointOverFixed(x, y) && left) {
        GridMouseDown(cell);
    }
    if (!left) {
        return;
    }
    if (!overSelection && IsDataCell(cell)) {
        Unselect(true);
        // A double click does not start a selection.
        selecting_ = (shift & HexShift::kDouble) == 0;
    } else if (overSelection) {
        clickInSelection_ = true;
    }
}

void HexEditorCore::MouseMove(HexShiftState shift, std::int32_t x, std::int32_t y) {
    inputState_ = shift;
    // Adjusted only while the left button alone is held, ignoring the double-click bit.
    const GridCell cell =
        (shift & ~HexShift::kDouble) == HexShift::kLeft ? AdjustMouseCell(x, y) : MouseCoord(x, y);
    GridMouseMove(cell);
    // Any move cancels the click-in-selection that MouseUp would act on.
    clickInSelection_ = false;
}

void HexEditorCore::MouseUp(HexMouseButton /*button*/, HexShiftState shift, std::int32_t x,
                            std::int32_t y) {
    // The grid's last move of a drag belongs to the drag: the button counts as still down, or
    // a release over a cell scrolled in meanwhile would drop the selection.
    inputState_ = gridSelecting_ ? shift | HexShift::kLeft : shift;
    const GridCell cell = AdjustMouseCell(x, y);
    GridMouseMove(cell);
    gridSelecting_ = false;
    inputState_ = shift;
    // A press and release on the selection with no move between drops it and places the caret.
    if (clickInSelection_) {
        clickInSelection_ = false;
        Unselect(true);
        if (IsDataCell(cell)) {
            MoveCaretToCell(cell);
        }
    }
    if (dropShown_) {
        HideDropPosition();
    }
}

void HexEditorCore::GridMouseDown(GridCell cell) {
    if (!IsDataCell(cell)) {
        return;
    }
    MoveCaretToCell(cell);
    // Drag moves and DragScrollStep act only while this is set.
    gridSelecting_ = true;
}

void HexEditorCore::GridMouseMove(GridCell cell) {
    if (gridSelecting_ && IsDataCell(cell) && cell != CurrentCell()) {
        MoveCaretToCell(cell);
    }
}

void HexEditorCore::DragScrollStep(std::int32_t x, std::int32_t y) {
    if (!gridSelecting_) {
        return;
    }
    GridCell cell = AdjustMouseCell(x, y);
    if (cell.col < 0 || cell.row < 0) {
        return;
    }
    // Over the fixed rows or columns: one step back; over a partly shown cell: bringing it into
    // view scrolls one step on.
    if (cell.row < FixedRows()) {
        cell.row = TopRow() - 1;
    }
    if (cell.col < FixedCols()) {
        cell.col = LeftCol() - 1;
    }
    // Keeps the target within the data rows and columns.
    cell.row = std::clamp(cell.row, FixedRows(), RowCount() - 1);
    cell.col = std::clamp(cell.col, FixedCols(), ColCount() - 1);
    if (cell != CurrentCell()) {
        MoveCaretToCell(cell);
    }
}

std::int32_t HexEditorCore::ShowDropPosition(std::int32_t x, std::int32_t y) {
    GridCell under = MouseCoord(x, y);
    // Beyond the last row or column (inside the viewport) stands for the last one, so that a drop
    // into the empty space after the data lands at its end.
    if (under.row < 0 && y >= 0) {
        under.row = RowCount() - 1;
    }
    if (under.col < 0 && x >= 0) {
        under.col = ColCount() - 1;
    }
    const std::int32_t col = std::max(under.col, 2);
    const std::int32_t row = std::clamp(under.row, 2, RowCount() - 1);
    std::int32_t position = std::clamp(CellToPosition(col, row), 0, DataLength());
    // A drop inside the selection lands at its start.
    if (InSelection(position)) {
        position = selectionLower_;
    }
    // Rounds down to a unit. With unit 4, position 13 becomes 12.
    position = position / bytesPerUnit_ * bytesPerUnit_;
    dropShown_ = true;

    const std::int32_t lastVisibleRow = TopRow() + VisibleRowCount() - 1;
    // Near an edge, scrolls one row or column. The checks against 3 and the last row keep the
    // scroll from passing the fixed cells or the grid's end.
    if (under.row >= lastVisibleRow && under.row < RowCount() - 1) {
        SetTopRow(TopRow() + 1);
    } else if (under.row <= TopRow() && under.row >= 3) {
        SetTopRow(TopRow() - 1);
    }
    const std::int32_t lastVisibleCol = LeftCol() + VisibleColCount() - 1;
    if (under.col >= lastVisibleCol && under.col < ColCount() - 1) {
        SetLeftCol(LeftCol() + 1);
    } else if (under.col <= LeftCol() && under.col >= 3) {
        SetLeftCol(LeftCol() - 1);
    }

    const GridCell cell = PositionToCell(position, inCharField_);
    // Repaints only when the marker moves, clearing the old cell and drawing the new one.
    if (cell != dropCell_) {
        InvalidateCell(dropCell_.col, dropCell_.row);
        dropCell_ = cell;
        InvalidateCell(cell.col, cell.row);
    }
    return position;
}

void HexEditorCore::HideDropPosition() {
    dropShown_ = false;
    Invalidate();
}

std::int32_t HexEditorCore::DropPosition() const {
    if (!dropShown_) {
        return -1;
    }
    // Rounds the marker's position down to a unit, as ShowDropPosition does.
    return PositionOfCell(dropCell_.col, dropCell_.row) / bytesPerUnit_ * bytesPerUnit_;
}

void HexEditorCore::ToggleBookmark(std::int32_t index, std::int32_t position, bool inCharField) {
    if (index < 0 || index > 9) {
        throw EHexEditor("Invalid bookmark index");
    }
    Bookmark& bookmark = bookmarks_[static_cast<std::size_t>(index)];
    // Toggling the same place and field clears the bookmark with -1; any other place moves it
    // there.
    const bool same = bookmark.position == position && bookmark.inCharField == inCharField;
    bookmark.position = same ? -1 : position;
    bookmark.inCharField = inCharField;
    Invalidate();
    NotifyBookmarkChanged();
}

bool HexEditorCore::JumpToBookmark(std::int32_t index) {
    if (index < 0 || index > 9) {
        throw EHexEditor("Invalid bookmark index");
    }
    const Bookmark bookmark = bookmarks_[static_cast<std::size_t>(index)];
    if (bookmark.position == -1) {
        return false;
    }
    Unselect(true);
    const bool beyond =
        bookmark.position > DataLength() || (bookmark.position == DataLength() && !InsertMode());
    if (beyond) {
        ToggleBookmark(index, -1, false);
        return false;
    }
    MoveCaretToCell(PositionToCell(bookmark.position, bookmark.inCharField));
    return true;
}

} // namespace quillon
