#pragma once

#include <cstdint>
#include <span>
#include <string>

// The arithmetic of the value panel: the selected bytes read as one number and its texts in the
// two byte orders. No widgets here.
namespace quillon::app {

// A number and the count of hexadecimal digits to show it with.
struct SelectedValue {
    std::int32_t value = 0;
    int digits = 2;
};

// Selections longer than this many bytes show their hexadecimal text with this many digits
// only; the value of such a selection is zero unless its leading bytes are all zero.
inline constexpr int kMaxShownBytes = 8;

// The bytes in address order as one big-endian number (first byte most significant); zero when
// it needs more than 32 bits. Digits: two per byte, for at most kMaxShownBytes bytes; an empty
// range gives zero with two digits. Only the leading zero bytes and at most four more are looked
// at, so a long selection costs no more than its run of leading zeros.
SelectedValue ReadSelectedValue(std::span<const std::uint8_t> bytes);

// The value in the other byte order: up to four digits the low two bytes exchanged (the upper
// half becomes zero), above that all four bytes reversed.
std::int32_t MotorolaOrder(std::int32_t value, int digits);

// What one value group shows.
struct ValueTexts {
    std::string hex;         // upper case, at least `digits` digits
    std::string decimal;     // signed 32-bit
    std::string bits;        // bits 0..7, least significant first
    std::uint8_t charCode{}; // the low byte; the panel shows it as a character, 0 as nothing

    bool operator==(const ValueTexts&) const = default;
};

ValueTexts FormatValue(std::int32_t value, int digits);

struct ValueReadout {
    ValueTexts windows;  // as read
    ValueTexts motorola; // byte-reversed
};

ValueReadout ReadoutOf(SelectedValue selected);

} // namespace quillon::app
