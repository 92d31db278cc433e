// The key map, typed hexadecimal digits and characters, and the caret's shape.
#include <algorithm>
#include <optional>
#include <vector>

#include "editor/core/hex_editor_core.h"
#include "editor/core/radix.h"
#include "editor/core/translation.h"

namespace quillon {

namespace {

// Treats the digit keys as one unbroken run from kDigit0 to kDigit9 in the enum's order.
bool IsDigitKey(HexKey key) {
    return key >= HexKey::kDigit0 && key <= HexKey::kDigit9;
}

// Gives the key's offset from kDigit0, so kDigit0 gives 0 and kDigit7 gives 7.
std::int32_t DigitOf(HexKey key) {
    return static_cast<std::int32_t>(key) - static_cast<std::int32_t>(HexKey::kDigit0);
}

} // namespace

// The caret is two pixels shorter than the row, and never below zero. With rowHeight 16 the height
// is 14, and the bottom shape starts at 12. ckAuto becomes a thin left bar in insert mode and a
// full block otherwise.
PixelRect CaretShapeRect(HexCaretKind kind, bool insertFlag, std::int32_t charWidth,
                         std::int32_t rowHeight) {
    const std::int32_t height = std::max(rowHeight - 2, 0);
    if (kind == HexCaretKind::ckAuto) {
        kind = insertFlag ? HexCaretKind::ckLeft : HexCaretKind::ckFull;
    }
    switch (kind) {
    case HexCaretKind::ckLeft:
        return {0, 0, std::min(2, charWidth), height};
    case HexCaretKind::ckBottom:
        return {0, std::max(height - 2, 0), charWidth, height};
    default:
        return {0, 0, charWidth, height};
    }
}

// Only a real change redraws, because swapping decides which half of a byte a typed digit fills.
void HexEditorCore::SetSwapNibbles(bool swap) {
    if (swap == swapNibbles_) {
        return;
    }
    swapNibbles_ = swap;
    Invalidate();
}

// The hook gets the unmasked shift state, before the core acts on the key.
void HexEditorCore::KeyDown(HexKey key, HexShiftState shift) {
    if (OnKeyDown) {
        OnKeyDown(key, shift);
    }
    // Keeps only the keyboard modifiers, so mouse or double-click bits cannot spoil the exact
    // comparisons below.
    shift &= HexShift::kKeys;
    // In insert mode the selection survives a plain key, so that Backspace or Delete can remove
    // it.
    if (shift == HexShift::kNone && key != HexKey::kShift && !InsertMode()) {
        Unselect(true);
    }
    // CellToPosition also sets inCharField_ from the caret column, which the cases below read.
    const std::int32_t position = CellToPosition(Col(), Row());
    const bool ctrl = (shift & HexShift::kCtrl) != 0;
    // True when no modifier except Shift is held: Shift alone gives true, Ctrl+Shift gives false.
    const bool noneOrShift = (shift & ~HexShift::kShift) == 0;
    switch (key) {
    case HexKey::kBackspace:
        // In insert mode Backspace deletes backwards; otherwise it only moves left.
        if (InsertMode() && !readOnlyView_) {
            DeleteKey(true);
        } else if (!ctrl && noneOrShift) {
            MoveLeftRight(false, position);
        }
        break;
    case HexKey::kDelete:
        // In overwrite mode, Delete acts only with Ctrl alone.
        if (!readOnlyView_ && (InsertMode() || shift == HexShift::kCtrl)) {
            DeleteKey(false);
        }
        break;
    case HexKey::kLeft:
    case HexKey::kRight:
        if (ctrl) {
            // Column 2 is the first hex digit column; Ctrl+Right goes to the grid's last column.
            MoveCaretToCell({key == HexKey::kLeft ? 2 : ColCount() - 1, Row()});
        } else if (noneOrShift) {
            MoveLeftRight(key == HexKey::kRight, position);
        }
        break;
    case HexKey::kUp:
        if (!ctrl) {
            // Rows 0 and 1 are fixed, so row 2 is the first data row and the upper bound.
            MoveCaretToCell({Col(), std::max(2, Row() - 1)});
        }
        break;
    case HexKey::kDown:
        if (!ctrl) {
            MoveCaretToCell({Col(), std::min(RowCount() - 1, Row() + 1)});
        }
        break;
    case HexKey::kPageUp:
    case HexKey::kPageDown:
        PageMove(key == HexKey::kPageDown, ctrl);
        break;
    case HexKey::kHome:
        // Home stays in the caret's field; with Ctrl it also goes to the first data row.
        MoveCaretToCell({CaretInCharField() ? FirstCharCol() : 2, ctrl ? 2 : Row()});
        break;
    case HexKey::kEnd:
        if (ctrl) {
            // Ctrl+End goes to the place after the data: one past the last byte in insert mode,
            // the last byte otherwise.
            MoveCaretToCell(PositionToCell(PositionAfterEnd(), inCharField_));
        } else {
            MoveToRowEnd(position);
        }
        break;
    case HexKey::kTab:
        if (noneOrShift) {
            // Switches to the matching column in the other field; the max keeps the result out of
            // the fixed columns.
            MoveCaretToCell({std::max(2, OppositeFieldCol(Col())), Row()});
        }
        break;
    case HexKey::kT:
        if (shift == HexShift::kCtrl) {
            MoveCaretToCell({std::max(2, OppositeFieldCol(Col())), Row()});
        }
        break;
    case HexKey::kShift:
        // Shift, alone or with Ctrl, starts selecting; caret moves then extend the selection
        // through ExtendSelection.
        if (shift == HexShift::kShift || shift == (HexShift::kShift | HexShift::kCtrl)) {
            selecting_ = true;
        }
        break;
    case HexKey::kInsert:
        SetInsertMode(!InsertMode());
        break;
    default:
        // Ctrl+Shift+digit toggles a bookmark at the caret; Ctrl+digit jumps to one.
        if (IsDigitKey(key) && shift == (HexShift::kCtrl | HexShift::kShift)) {
            ToggleBookmark(DigitOf(key), position, inCharField_);
        } else if (IsDigitKey(key) && shift == HexShift::kCtrl) {
            JumpToBookmark(DigitOf(key));
        }
        break;
    }
}

void HexEditorCore::DeleteKey(bool backwards) {
    // An anchor of -1 means nothing is selected.
    if (selectionAnchor_ != -1) {
        DeleteSelected();
    } else {
        DeleteAtCursor(backwards);
    }
}

void HexEditorCore::MoveLeftRight(bool right, std::int32_t position) {
    const std::int32_t unit = bytesPerUnit_;
    const bool inChar = inCharField_;
    // Moves one byte, or one whole unit while selecting or in a 16-bit character field.
    const std::int32_t step = selecting_ || (unicodeChars_ && inChar) ? unit : 1;
    // A target past the data becomes the after-end place: DataLength in insert mode, the last byte
    // otherwise.
    const auto clamped = [this](std::int32_t p) {
        return p >= DataLength() ? PositionAfterEnd() : p;
    };
    if (inChar) {
        // The character field moves by bytes. In unicode mode, from position 6 a Right goes to 8.
        const std::int32_t target = right ? clamped(position + step) : std::max(0, position - step);
        MoveCaretToCell(PositionToCell(target, true));
        return;
    }
    if (selecting_) {
        // Snaps to unit boundaries. With unit 4 and position 5, Right gives (5+4)/4*4 = 8, and
        // Left gives 1/4*4 = 0.
        const std::int32_t target = right ? clamped((position + step) / unit * unit)
                                          : std::max(0, position - step) / unit * unit;
        MoveCaretToCell(PositionToCell(target, false));
        return;
    }
    // Each byte has two hex columns, starting at column 2, so an even offset from 2 is the byte's
    // first digit.
    const bool onFirstDigit = (Col() - 2) % 2 == 0;
    if (!right) {
        if (!onFirstDigit) {
            MoveCaretToCell({Col() - 1, Row()});
        } else if (position > 0) {
            const GridCell previous = PositionToCell(position - 1, false);
            MoveCaretToCell({previous.col + 1, previous.row});
        }
        return;
    }
    if (onFirstDigit) {
        // Position equals DataLength only at the insert-mode after-end place, which has no second
        // digit.
        if (position != DataLength()) {
            MoveCaretToCell({Col() + 1, Row()});
        }
        return;
    }
    const std::int32_t next = position + 1;
    // Going past the last byte is allowed only in insert mode, to reach the after-end place.
    if (next < DataLength() || (next == DataLength() && InsertMode())) {
        MoveCaretToCell(PositionToCell(next, false));
    }
}

void HexEditorCore::MoveToRowEnd(std::int32_t position) {
    const bool inChar = inCharField_;
    // Rounds down to the row start. With 16 bytes a row and position 37, the start is 32 and the
    // target is min(47, after-end).
    const std::int32_t rowStart = position / bytesPerRow_ * bytesPerRow_;
    const std::int32_t last = std::min(rowStart + bytesPerRow_ - 1, PositionAfterEnd());
    GridCell cell = PositionToCell(last, inChar);
    if (!inChar) {
        // In the hex field the caret ends on the byte's second digit.
        ++cell.col;
    }
    MoveCaretToCell(cell);
}

void HexEditorCore::PageMove(bool down, bool ctrl) {
    const std::int32_t visible = VisibleRowCount();
    const std::int32_t lastRow = RowCount() - 1;
    // Ctrl moves within the page without scrolling: down to the last visible row, up to the top
    // row.
    if (ctrl) {
        MoveCaretToCell({Col(), down ? std::min(lastRow, TopRow() + visible - 1) : TopRow()});
        return;
    }
    if (down) {
        const std::int32_t row = std::min(lastRow, Row() + visible - 1);
        // Scrolls by one page less one row. The top row stays at least 2 and never passes the
        // point where the last row sits at the bottom.
        SetTopRow(std::min(std::max(2, RowCount() - visible), TopRow() + visible - 1));
        MoveCaretToCell({Col(), row});
    } else {
        const std::int32_t row = std::max(2, Row() - visible + 1);
        SetTopRow(std::max(2, TopRow() - visible + 1));
        MoveCaretToCell({Col(), row});
    }
}

void HexEditorCore::KeyPress(std::uint8_t character) {
    if (OnKeyPress) {
        OnKeyPress(character);
    }
    // Control characters and a read-only view are ignored, though the hook has already seen them.
    if (readOnlyView_ || character < 0x20) {
        return;
    }
    const std::int32_t position = CellToPosition(Col(), Row());
    // Typing past the data is allowed only in insert mode, where it adds bytes.
    if (position >= DataLength() && !InsertMode()) {
        return;
    }
    const bool edited =
        inCharField_ ? TypeCharacter(character, position) : TypeHexDigit(character, position);
    if (edited) {
        // Clearing selecting_ makes the step after an edit a single digit or character move, not a
        // selection extension.
        selecting_ = false;
        KeyDown(HexKey::kRight, HexShift::kNone);
    }
}

// A read-only view rejects keys without signalling them.
void HexEditorCore::RefuseCharacter() {
    if (!readOnlyView_) {
        FireInvalidKey();
    }
}

void HexEditorCore::FireInvalidKey() {
    if (OnInvalidKey) {
        OnInvalidKey();
    }
}

bool HexEditorCore::TypeHexDigit(std::uint8_t character, std::int32_t position) {
    // HexDigitValue is empty for a character that is not a hex digit, and such a character is
    // refused.
    const std::optional<std::uint8_t> digit = HexDigitValue(static_cast<char>(character));
    if (!digit) {
        FireInvalidKey();
        return false;
    }
    if (!InsertMode()) {
        Unselect(true);
    }
    // Past the data, the byte being changed counts as 0.
    const std::uint8_t old = position < DataLength() ? ByteAt(position) : 0;
    const bool selected = selectionAnchor_ != -1;
    const bool onFirstDigit = (Col() - 2) % 2 == 0;
    // Swapping flips which half the first digit column edits. The first digit with swapping on
    // writes the low nibble.
    const bool onHighHalf = onFirstDigit != swapNibbles_;
    // The other nibble is kept. With old 0x3C, 'A' on the high half gives 0xAC and on the low half
    // gives 0x3A; with a selection the digit always goes high.
    const auto value = static_cast<std::uint8_t>(onHighHalf || selected ? *digit * 16 + (old & 0x0F)
                                                                        : (old & 0xF0) + *digit);
    // True on the first digit of a unit. With unit 2 that is every fourth column: 2, 6, 10.
    const bool unitStart = (Col() - 2) % (2 * bytesPerUnit_) == 0;
    if (InsertMode() && (unitStart || selected)) {
        std::vector<std::uint8_t> unit(static_cast<std::size_t>(bytesPerUnit_), 0);
        // The new unit is zero apart from the typed nibble. Without swapping, 'A' gives 0xA0, and
        // the caret's next step lands on the second digit to finish the byte.
        unit[0] = static_cast<std::uint8_t>(value & (swapNibbles_ ? 0x0F : 0xF0));
        if (DataLength() == 0) {
            AppendBytes(unit.data(), bytesPerUnit_, {}, false);
        } else if (selected) {
            OverwriteSelection(unit.data(), bytesPerUnit_, {}, false);
        } else {
            InsertBytes(unit.data(), bytesPerUnit_, position, {}, false);
        }
        return true;
    }
    // Off a unit start, at the after-end place there is no byte to change.
    if (position >= DataLength()) {
        return false;
    }
    ChangeByte(old, value, position, Col(), Row());
    return true;
}

bool HexEditorCore::TypeCharacter(std::uint8_t character, std::int32_t position) {
    // The character goes through the translation first; a result below 0x20 is refused.
    const std::uint8_t byte = CharToByte(character);
    if (byte < 0x20) {
        FireInvalidKey();
        return false;
    }
    // A 16-bit character needs two bytes: on the last byte of an odd-sized document there is
    // only one to overwrite.
    const bool wide = unicodeChars_;
    if (wide && !InsertMode() && position + 1 >= DataLength()) {
        FireInvalidKey();
        return false;
    }
    if (!InsertMode()) {
        Unselect(true);
    }
    // SetBytesPerUnit accepts only 2 in unicode mode, so the two-byte pair fills the unit there.
    std::vector<std::uint8_t> unit(static_cast<std::size_t>(bytesPerUnit_), 0);
    if (wide) {
        // The pair's byte order follows unicodeBigEndian_; a character with no pair is refused.
        const auto pair = UnicodeBytesForChar(character, unicodeBigEndian_);
        if (!pair) {
            FireInvalidKey();
            return false;
        }
        std::copy(pair->begin(), pair->end(), unit.begin());
    } else {
        unit[0] = byte;
    }
    const std::uint8_t old = position < DataLength() ? ByteAt(position) : 0;
    if (InsertMode()) {
        // In insert mode a selection is replaced, the end is appended to, and a unit boundary gets
        // a whole new unit. Inside a unit, only the one byte is overwritten.
        if (selectionAnchor_ != -1) {
            OverwriteSelection(unit.data(), bytesPerUnit_, {}, false);
        } else if (position == DataLength()) {
            AppendBytes(unit.data(), bytesPerUnit_, {}, true);
        } else if (position % bytesPerUnit_ == 0) {
            InsertBytes(unit.data(), bytesPerUnit_, position, {}, false);
        } else {
            ChangeByte(old, byte, position, Col(), Row());
        }
        return true;
    }
    if (wide) {
        // The old and new values are read low byte first: bytes 0x41, 0x00 give 0x0041.
        const auto oldUnit = static_cast<std::uint16_t>(old | ByteAt(position + 1) << 8);
        const auto newUnit = static_cast<std::uint16_t>(unit[0] | unit[1] << 8);
        ChangeWideChar(oldUnit, newUnit, position, Col(), Row());
    } else {
        ChangeByte(old, byte, position, Col(), Row());
    }
    return true;
}

} // namespace quillon
