/*
 * Converts between 32-bit values and their hexadecimal and bit-string texts.
 */
#include "app/hex_text.h"

#include <cstdio>

namespace quillon::app {

namespace {

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

std::int32_t ParseHex(std::string_view text, std::int32_t defaultValue) {
    if (text.empty())
        return defaultValue;
    std::uint32_t value = 0;
    for (char c : text) {
        const int digit = HexDigitValue(c);
        // Checked before the next digit is added, because above 0x0FFFFFFF another multiplication
        // by 16 would pass 32 bits. So any 8 digits fit, and "FFFFFFFF" gives -1, while a ninth
        // significant digit returns the default.
        if (digit < 0 || value > 0x0FFFFFFFu)
            return defaultValue;
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return static_cast<std::int32_t>(value);
}

std::string IntToHex(std::int32_t value, int digits) {
    char text[16];
    // printf pads to at most 8 digits, which is all 32 bits need; the insert below pads wider
    // requests. For example, 255 with 10 digits gives 00000000FF.
    std::snprintf(text, sizeof text, "%0*X", digits < 1 ? 1 : (digits > 8 ? 8 : digits),
                  static_cast<std::uint32_t>(value));
    std::string result(text);
    if (static_cast<int>(result.size()) < digits)
        result.insert(0, static_cast<std::size_t>(digits) - result.size(), '0');
    return result;
}

std::string BitString(std::int32_t value) {
    std::string bits;
    for (int bit = 0; bit < 8; ++bit)
        bits += ((static_cast<std::uint32_t>(value) >> bit) & 1u) ? '1' : '0';
    return bits;
}

} // namespace quillon::app
