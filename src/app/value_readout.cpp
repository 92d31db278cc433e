/*
 * Turns a byte selection into the numbers the value panel shows. ReadSelectedValue reads the bytes
 * as one big-endian number, MotorolaOrder reverses its bytes, and ReadoutOf formats both orders
 * through FormatValue with the same digit count.
 */
#include "app/value_readout.h"

#include <algorithm>

#include "app/hex_text.h"

namespace quillon::app {

SelectedValue ReadSelectedValue(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) {
        return {};
    }
    SelectedValue selected;
    // Digits come from the whole selection, capped: 3 bytes give 6 digits, and 20 bytes give 16.
    selected.digits = 2 * static_cast<int>(std::min<std::size_t>(bytes.size(), kMaxShownBytes));
    const auto first = std::find_if(bytes.begin(), bytes.end(), [](auto b) { return b != 0; });
    // More than four bytes from the first nonzero one would overflow 32 bits, so the value stays
    // zero. For example, 00 00 12 34 56 reads 0x123456.
    if (bytes.end() - first > 4) {
        return selected;
    }
    std::uint32_t value = 0;
    for (auto byte = first; byte != bytes.end(); ++byte) {
        value = value << 8 | *byte;
    }
    selected.value = static_cast<std::int32_t>(value);
    return selected;
}

std::int32_t MotorolaOrder(std::int32_t value, int digits) {
    const auto v = static_cast<std::uint32_t>(value);
    if (digits <= 4) {
        return static_cast<std::int32_t>((v & 0xFFu) << 8 | (v >> 8 & 0xFFu));
    }
    return static_cast<std::int32_t>((v & 0xFFu) << 24 | (v >> 8 & 0xFFu) << 16 |
                                     (v >> 16 & 0xFFu) << 8 | v >> 24);
}

ValueTexts FormatValue(std::int32_t value, int digits) {
    return {IntToHex(value, digits), std::to_string(value), BitString(value),
            static_cast<std::uint8_t>(value & 0xFF)};
}

ValueReadout ReadoutOf(SelectedValue selected) {
    return {FormatValue(selected.value, selected.digits),
            FormatValue(MotorolaOrder(selected.value, selected.digits), selected.digits)};
}

} // namespace quillon::app
