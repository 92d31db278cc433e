#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Number texts shared by the value panel, the go-to-position box and the seem names.
namespace quillon::app {

// Text read as a hexadecimal number into 32 bits; Default when it is empty, holds a character that
// is no hexadecimal digit, or needs more than 32 bits. Values of 0x80000000 and above come back
// negative, as a signed 32-bit number.
std::int32_t ParseHex(std::string_view text, std::int32_t defaultValue);

// Upper-case hexadecimal of the value as an unsigned 32-bit number, zero-padded to `digits`; a
// value that needs more digits is not cut.
std::string IntToHex(std::int32_t value, int digits);

// Bits 0..7 of the value as "0"/"1", least significant bit first.
std::string BitString(std::int32_t value);

} // namespace quillon::app
