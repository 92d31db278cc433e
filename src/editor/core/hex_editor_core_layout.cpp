// The grid layout of the editor: columns, widths, rows, the ruler and the cell mapping.
#include <algorithm>

#include "editor/core/hex_editor_core.h"
#include "editor/core/hex_error.h"
#include "editor/core/radix.h"

namespace quillon {

namespace {

// Allowed unit sizes: 1, 2, 4 or 8 bytes.
bool IsUnitSize(std::int32_t value) {
    return value == 1 || value == 2 || value == 4 || value == 8;
}

} // namespace

// Unlike PositionOfCell, this records which field the column is in, in inCharField_.
std::int32_t HexEditorCore::CellToPosition(std::int32_t col, std::int32_t row) {
    inCharField_ = IsCharFieldCol(col);
    return PositionOfCell(col, row);
}

// The character field has one column per byte, or per two bytes in unicode mode. The hex field has
// two per byte from column 2. With 16 bytes a row, cell (9, 4) gives 3 + 2*16 = 35.
std::int32_t HexEditorCore::PositionOfCell(std::int32_t col, std::int32_t row) const {
    std::int64_t k = 0;
    if (IsCharFieldCol(col)) {
        k = col - FirstCharCol();
        if (unicodeChars_) {
            k *= 2;
        }
    } else {
        k = (col - 2) / 2;
    }
    // 64-bit arithmetic and the clamp keep far rows from overflowing, and negative results become
    // 0.
    const std::int64_t position = k + std::int64_t{row - 2} * bytesPerRow_;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(position, 0, INT32_MAX));
}

// A negative position, such as the after-end place of empty data in overwrite mode, maps to the
// first data cell.
GridCell HexEditorCore::PositionToCell(std::int32_t position, bool inCharField) const {
    if (position < 0) {
        return {2, 2};
    }
    // With 16 bytes a row, position 35 is row 4, byte 3: hex column 8 (its first digit).
    const std::int32_t row = position / bytesPerRow_ + 2;
    const std::int32_t inRow = position % bytesPerRow_;
    if (inCharField) {
        return {(unicodeChars_ ? inRow / 2 : inRow) + FirstCharCol(), row};
    }
    return {inRow * 2 + 2, row};
}

std::int32_t HexEditorCore::OppositeFieldCol(std::int32_t col, bool* wasInCharField) const {
    // The number of hex columns one character column covers: two digits per byte, four per 16-bit
    // character.
    const std::int32_t bytesShown = unicodeChars_ ? 4 : 2;
    const bool inChar = IsCharFieldCol(col);
    if (wasInCharField != nullptr) {
        *wasInCharField = inChar;
    }
    if (!inChar) {
        // Hex column 9 gives 7/2 = 3 character columns after the first. Going back gives 2*3+2 =
        // 8, the byte's first digit.
        return (col - 2) / bytesShown + FirstCharCol();
    }
    return bytesShown * (col - FirstCharCol()) + 2;
}

std::int32_t HexEditorCore::RowOfPosition(std::int32_t position) const {
    return position / bytesPerRow_ + 2;
}

// Two fixed rows come before the data rows. Empty data still gets one data row.
std::int32_t HexEditorCore::ComputedRowCount() const {
    const std::int32_t length = DataLength();
    if (length == 0) {
        return 3;
    }
    const std::int32_t rows = 2 + (length - 1) / bytesPerRow_ + 1;
    // In insert mode an exactly full last row needs one more row for the after-end place. With 32
    // bytes at 16 a row: 4, or 5.
    return rows + (length % bytesPerRow_ == 0 && InsertMode() ? 1 : 0);
}

void HexEditorCore::UpdateGridSize() {
    // The counts are set before CalcColumnWidths, which reads ColCount.
    TrimChangedBits(DataLength());
    SetRowCount(ComputedRowCount());
    // Two hex columns per byte, plus one character column per byte (half as many in unicode mode),
    // plus 3. With 16 bytes: 51, or 43 in unicode mode.
    SetColCount(unicodeChars_ ? 2 * bytesPerRow_ + bytesPerRow_ / 2 + 3 : 3 * bytesPerRow_ + 3);
    SetFixedCols(2);
    SetFixedRows(2);
    CalcColumnWidths();
}

void HexEditorCore::CalcColumnWidths() {
    const std::int32_t cw = charWidth_;
    // Column 0 is the offset gutter, and column 1 is a fixed 6-pixel gap.
    SetColWidths(0, GutterPixelWidth());
    SetColWidths(1, 6);
    const std::int32_t hexColumns = HexColumnCount();
    const std::int32_t bytesPerBlock = BlockInsideRow();
    // The loop also covers index hexColumns, the separator column after the hex field.
    for (std::int32_t i = 0; i <= hexColumns; ++i) {
        std::int32_t width = cw;
        if (i == hexColumns - 1) {
            width = 2 * cw;
        } else {
            // Widens the last digit of each column group by one character. With 4 nibbles a
            // column, i = 3, 7, … are widened: the end of every second byte.
            if ((i + 2) % nibblesPerColumn_ == 1) {
                width += cw;
            }
            // The same for blocks. With 4-byte blocks, i = 7, 15, … get one more character.
            if (bytesPerBlock > 1 && (i + 2) % (2 * bytesPerBlock) == 1) {
                width += cw;
            }
        }
        SetColWidths(2 + i, width);
    }
    const std::int32_t charColumns = unicodeChars_ ? bytesPerRow_ / 2 : bytesPerRow_;
    const std::int32_t rulerUnit = RulerUnit();
    // Blocks are counted in character columns, which hold two bytes each in unicode mode.
    const std::int32_t block = unicodeChars_ ? bytesPerBlock / 2 : bytesPerBlock;
    // The last character column is the grid's last column: its width is set after the loop.
    for (std::int32_t j = 0; j < charColumns - 1; ++j) {
        const bool unitEnd = !unicodeChars_ && rulerUnit > 1 && j % rulerUnit == rulerUnit - 1;
        // In single-byte mode the last column of each ruler unit is wider. With cw 8 and unit 4,
        // columns 3, 7, … are 13 pixels and the others 9.
        std::int32_t width = unitEnd ? 3 * cw / 2 + 1 : cw + 1;
        if (bytesPerBlock > 1 && separateBlocksInCharField_ && block > 0 &&
            j % block == block - 1) {
            width += cw;
        }
        SetColWidths(FirstCharCol() + j, width);
    }
    SetColWidths(ColCount() - 1, 2 * cw + 1);
    // Setting the default resets every row's height, which then changes back: a layout event
    // on every edit for nothing.
    if (DefaultRowHeight() != RowHeight()) {
        SetDefaultRowHeight(RowHeight());
    }
    // Row 1 is hidden. Row 0 holds the ruler, 3 pixels taller than a text row, or is hidden too.
    SetRowHeights(1, 0);
    SetRowHeights(0, showRuler_ ? RowHeight() + 3 : 0);
}

std::int32_t HexEditorCore::BlockInsideRow() const {
    // A block of one byte, or one as wide as a row, adds no spacing, so this returns 0.
    return bytesPerBlock_ > 1 && bytesPerBlock_ < bytesPerRow_ ? bytesPerBlock_ : 0;
}

std::int32_t HexEditorCore::FirstVisibleByte() const {
    // The first hex cell of the top row; -1 when there is no data.
    return DataLength() == 0 ? -1 : PositionOfCell(2, TopRow());
}

std::int32_t HexEditorCore::LastVisibleByte() const {
    if (DataLength() == 0) {
        return -1;
    }
    // With first byte 32, 10 visible rows and 16 bytes a row: 32 + 160 - 1 = 191, capped at the
    // last byte.
    const std::int64_t last =
        std::int64_t{FirstVisibleByte()} + std::int64_t{VisibleRowCount()} * bytesPerRow_ - 1;
    return static_cast<std::int32_t>(std::min<std::int64_t>(DataLength() - 1, last));
}

std::int32_t HexEditorCore::RulerUnit() const {
    // -1 means the ruler follows bytesPerUnit_.
    return rulerBytesPerUnit_ == -1 ? bytesPerUnit_ : rulerBytesPerUnit_;
}

char HexEditorCore::HexDigit(std::uint8_t value) const {
    return HexDigits(hexLowerCase_)[value & 0x0F];
}

void HexEditorCore::RebuildRulerText() {
    const std::int32_t unit = RulerUnit();
    rulerText_.clear();
    // One label per unit, each 2*unit characters wide, so the text gives one character to each hex
    // digit column. With unit 2 and 16 bytes: 8 labels of 4 characters.
    for (std::int32_t i = 0; i < bytesPerRow_ / unit; ++i) {
        rulerText_ += FormatRadixPadded(static_cast<std::uint32_t>(i), 16,
                                        static_cast<std::uint8_t>(2 * unit));
    }
    if (hexLowerCase_) {
        // Lowercases only A–F by adding 32, matching HexDigit's case.
        std::transform(rulerText_.begin(), rulerText_.end(), rulerText_.begin(),
                       [](char c) { return c >= 'A' && c <= 'F' ? static_cast<char>(c + 32) : c; });
    }
}

std::string HexEditorCore::RulerCellText(std::int32_t col) const {
    if (col < 2) {
        return {};
    }
    if (col < HexColumnCount() + 2) {
        const auto m = static_cast<std::size_t>(col - 2);
        // A hex column takes its one character of the ruler text by index.
        return m < rulerText_.size() ? std::string(1, rulerText_[m]) : std::string();
    }
    if (col == HexColumnCount() + 2) {
        return "  ";
    }
    const std::int32_t j = col - FirstCharCol();
    const std::int32_t unit = RulerUnit();
    if (unicodeChars_) {
        // Each column shows two bytes: its label is the ruler unit the pair starts in.
        return std::string(1, HexDigit(static_cast<std::uint8_t>(2 * j / unit % 16)));
    }
    // Only the last character column of each unit gets a label. With unit 4, column 3 shows 0 and
    // column 7 shows 1; labels wrap at 16.
    if (j % unit != unit - 1) {
        return " ";
    }
    return std::string(1, HexDigit(static_cast<std::uint8_t>(j / unit % 16)));
}

void HexEditorCore::ApplyLayoutChange() {
    CalcColumnWidths();
    RebuildRulerText();
    Invalidate();
}

void HexEditorCore::SetBytesPerRow(std::int32_t bytesPerRow) {
    if (bytesPerRow == bytesPerRow_) {
        return;
    }
    // The width must be 1 to 256 bytes, and even in unicode mode.
    if (bytesPerRow < 1 || bytesPerRow > 256 || (unicodeChars_ && bytesPerRow % 2 != 0)) {
        throw EHexEditor("Invalid bytes per line argument");
    }
    // The selection fields are saved before the layout and caret change, then written back
    // afterwards.
    const std::int32_t anchor = selectionAnchor_;
    const std::int32_t lower = selectionLower_;
    const std::int32_t upper = selectionUpper_;
    const bool inChar = CaretInCharField();
    // Remembers whether the caret was on a byte's second digit, so it returns there.
    const bool onSecondDigit = !inChar && (Col() - 2) % 2 == 1;
    std::int32_t position = PositionOfCell(Col(), Row());
    bytesPerRow_ = bytesPerRow;
    FollowLayoutInOffsetFormat();
    RebuildRulerText();
    UpdateGridSize();
    // With no data this gives -1, which PositionToCell maps to the first data cell.
    position = std::min(position, DataLength() - 1);
    GridCell cell = PositionToCell(position, inChar);
    if (onSecondDigit) {
        ++cell.col;
    }
    MoveCaretToCell(cell);
    SetSelectionFields(anchor, lower, upper);
    Invalidate();
}

void HexEditorCore::SetBytesPerColumn(std::int32_t bytesPerColumn) {
    // The width is stored in nibbles, so the comparison doubles the argument.
    if (2 * bytesPerColumn == nibblesPerColumn_) {
        return;
    }
    if (bytesPerColumn < 1 || bytesPerColumn > 256 || (unicodeChars_ && bytesPerColumn % 2 != 0)) {
        throw EHexEditor("Invalid bytes per column argument");
    }
    nibblesPerColumn_ = 2 * bytesPerColumn;
    FollowLayoutInOffsetFormat();
    ApplyLayoutChange();
}

void HexEditorCore::SetBytesPerUnit(std::int32_t bytesPerUnit) {
    if (bytesPerUnit == bytesPerUnit_) {
        return;
    }
    if (unicodeChars_ && bytesPerUnit != 2) {
        throw EHexEditor("BytesPerUnit must be set to 2 in unicode mode");
    }
    if (!IsUnitSize(bytesPerUnit)) {
        throw EHexEditor(
            FormatMessage("Invalid bytes per unit value %d, allowed: 1,2,4,8", bytesPerUnit));
    }
    bytesPerUnit_ = bytesPerUnit;
    FollowLayoutInOffsetFormat();
    ApplyLayoutChange();
}

void HexEditorCore::SetRulerBytesPerUnit(std::int32_t rulerBytesPerUnit) {
    if (rulerBytesPerUnit == rulerBytesPerUnit_) {
        return;
    }
    if (rulerBytesPerUnit != -1 && !IsUnitSize(rulerBytesPerUnit)) {
        throw EHexEditor(FormatMessage("Invalid ruler bytes per unit value %d, allowed: -1,1,2,4,8",
                                       rulerBytesPerUnit));
    }
    rulerBytesPerUnit_ = rulerBytesPerUnit;
    FollowLayoutInOffsetFormat();
    ApplyLayoutChange();
}

void HexEditorCore::SetBytesPerBlock(std::int32_t bytesPerBlock) {
    if (bytesPerBlock == bytesPerBlock_) {
        return;
    }
    // No range check here: BlockInsideRow ignores values of 1 or less and values as wide as a row.
    bytesPerBlock_ = bytesPerBlock;
    CalcColumnWidths();
}

void HexEditorCore::SetSeparateBlocksInCharField(bool separate) {
    if (separate == separateBlocksInCharField_) {
        return;
    }
    separateBlocksInCharField_ = separate;
    // The separation changes widths only when blocks are in use.
    if (bytesPerBlock_ > 1) {
        CalcColumnWidths();
    }
}

void HexEditorCore::SetShowRuler(bool showRuler) {
    if (showRuler == showRuler_) {
        return;
    }
    showRuler_ = showRuler;
    CalcColumnWidths();
}

void HexEditorCore::SetFontMetrics(std::int32_t charWidth, std::int32_t textHeight) {
    // Both are kept at one pixel or more.
    charWidth_ = std::max(charWidth, 1);
    textHeight_ = std::max(textHeight, 1);
    CalcColumnWidths();
}

bool HexEditorCore::CaretInCharField() const {
    // With no data the caret never counts as in the character field.
    return DataLength() > 0 && IsCharFieldCol(Col());
}

void HexEditorCore::SetCaretInCharField(bool inCharField) {
    if (DataLength() > 0 && inCharField != CaretInCharField()) {
        MoveCaretToCell({OppositeFieldCol(Col()), Row()});
    }
}

void HexEditorCore::MoveCaretToCell(GridCell cell) {
    FocusCell(cell.col, cell.row, true);
}

void HexEditorCore::SetCaretColumn(std::int32_t col) {
    SetCol(col);
}

bool HexEditorCore::SelectCell(std::int32_t col, std::int32_t row) {
    if (DataLength() == 0) {
        // With no data, only column 2, or the first character column in row 2, can become current.
        return col == 2 || (col == FirstCharCol() && row == 2);
    }
    // CaretMoveAllowed can move the caret itself; a nested check during that is accepted at once.
    if (examiningCaretMove_) {
        return true;
    }
    examiningCaretMove_ = true;
    // Without Shift or the left button held, any move drops the selection.
    if ((inputState_ & (HexShift::kShift | HexShift::kLeft)) == 0) {
        Unselect(true);
    }
    const bool allowed = CaretMoveAllowed(col, row);
    examiningCaretMove_ = false;
    return allowed;
}

bool HexEditorCore::CaretMoveAllowed(std::int32_t col, std::int32_t row) {
    const std::int32_t position = CellToPosition(col, row);
    if (position >= DataLength()) {
        // Past the data, only the insert-mode after-end place is allowed, on a first digit column
        // or in the character field. Any other cell sends the caret to the after-end place and
        // refuses the move.
        const bool afterEnd =
            InsertMode() && position == DataLength() && (IsCharFieldCol(col) || col % 2 == 0);
        if (!afterEnd) {
            MoveCaretToCell(PositionToCell(PositionAfterEnd(), inCharField_));
            return false;
        }
    }
    // The separator column never holds the caret. While the left button is down the caret goes to
    // the last hex digit column instead.
    if (col == HexColumnCount() + 2) {
        if ((inputState_ & HexShift::kLeft) != 0) {
            MoveCaretToCell({std::max(2, col - 1), row});
        }
        return false;
    }
    return true;
}

std::int32_t HexEditorCore::PositionAfterEnd() const {
    // With empty data in overwrite mode this is -1.
    return InsertMode() ? DataLength() : DataLength() - 1;
}

void HexEditorCore::CurrentCellMoved(GridCell previous) {
    if (DataLength() > 0) {
        // Repaints the cell in the other field and the gutter cell for both the old and new rows,
        // so their highlights follow the caret.
        InvalidateCell(OppositeFieldCol(previous.col), previous.row);
        InvalidateCell(0, previous.row);
        InvalidateCell(OppositeFieldCol(Col()), Row());
        InvalidateCell(0, Row());
        if (showRuler_) {
            InvalidateRow(0);
        }
        ExtendSelection(previous);
    }
    view_->CaretMoved(CurrentCell());
    if (DataLength() > 0) {
        NotifySelectionChanged();
    }
}

void HexEditorCore::ExtendSelection(GridCell previous) {
    if (!selecting_) {
        Unselect(true);
        return;
    }
    const std::int32_t target = CellToPosition(Col(), Row());
    // The anchor is taken from the cell the caret left when the extension begins; -1 means not
    // yet.
    if (extendAnchor_ == -1) {
        extendAnchor_ = PositionOfCell(previous.col, previous.row);
    }
    const std::int32_t unit = bytesPerUnit_;
    if (!InsertMode()) {
        // The anchor keeps the unit boundary on its side of the range.
        extendAnchor_ = extendAnchor_ <= target ? extendAnchor_ / unit * unit
                                                : extendAnchor_ / unit * unit + unit - 1;
        SelectRange(extendAnchor_, target);
        return;
    }
    // In insert mode the caret stands between bytes: the bytes between anchor and caret.
    extendAnchor_ = extendAnchor_ / unit * unit;
    const std::int32_t caret = target / unit * unit;
    if (extendAnchor_ > caret) {
        // With unit 1, anchor 8 and caret 5, this selects 7 down to 5.
        SelectRange(extendAnchor_ - unit, caret);
    } else if (extendAnchor_ < caret) {
        SelectRange(extendAnchor_, caret - unit);
    } else {
        Unselect(true);
        // Anchor and selecting state are put back after Unselect, so the drag goes on with nothing
        // selected.
        extendAnchor_ = caret;
        selecting_ = true;
    }
}

void HexEditorCore::TopLeftMoved() {
    view_->TopLeftChanged();
    if (OnTopLeftChanged) {
        OnTopLeftChanged();
    }
}

void HexEditorCore::GridSizeChanged() {
    view_->GridLayoutChanged();
}

void HexEditorCore::InvalidateRange(std::int32_t from, std::int32_t to) {
    // Whole rows from column 2 to the last column, covering both ends in either order; negatives
    // become 0.
    const std::int32_t first = RowOfPosition(std::max(0, std::min(from, to)));
    const std::int32_t last = RowOfPosition(std::max(0, std::max(from, to)));
    view_->InvalidateCells({2, first, ColCount() - 1, last});
}

void HexEditorCore::Invalidate() {
    view_->InvalidateAll();
}

void HexEditorCore::InvalidateCell(std::int32_t col, std::int32_t row) {
    view_->InvalidateCells({col, row, col, row});
}

void HexEditorCore::InvalidateRow(std::int32_t row) {
    view_->InvalidateCells({0, row, ColCount() - 1, row});
}

} // namespace quillon
