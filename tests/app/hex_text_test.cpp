/*
 * Checks the hex text helpers: ParseHex reads up to 32 bits of hex digits and returns the given
 * default for anything else, IntToHex pads to a minimum width but never cuts, and BitString lists
 * the low eight bits starting from bit zero.
 */
#include "app/hex_text.h"

#include <gtest/gtest.h>

namespace quillon::app {
namespace {

struct ParseCase {
    const char* text;
    std::int32_t expected;
};

// Leading zeros do not count: "00000000000102" is 0x102, yet nine significant digits fall back to
// 7, and "FFFFFFFF" wraps to -1.
TEST(ParseHex, ReadsThirtyTwoBitsOrGivesTheDefault) {
    const ParseCase cases[] = {
        {"0", 0},
        {"41", 0x41},
        {"abcDEF", 0xABCDEF},
        {"00000000000102", 0x102},
        {"7FFFFFFF", 0x7FFFFFFF},
        {"FFFFFFFF", -1},
        {"80000000", INT32_MIN},
        {"100000000", 7},
        {"", 7},
        {"12G", 7},
        {" 12", 7},
        {"-1", 7},
        {"$12", 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseHex(c.text, 7), c.expected) << c.text;
}

TEST(IntToHex, PadsToTheDigitsAndNeverCuts) {
    EXPECT_EQ(IntToHex(0x41, 2), "41");
    EXPECT_EQ(IntToHex(0x4100, 2), "4100");
    EXPECT_EQ(IntToHex(0, 10), "0000000000");
    EXPECT_EQ(IntToHex(-1, 4), "FFFFFFFF");
    EXPECT_EQ(IntToHex(0x0102, 4), "0102");
}

TEST(BitString, ListsBitZeroFirst) {
    EXPECT_EQ(BitString(0x41), "10000010");
    EXPECT_EQ(BitString(0x0102), "01000000");
    EXPECT_EQ(BitString(-1), "11111111");
    EXPECT_EQ(BitString(0), "00000000");
}

} // namespace
} // namespace quillon::app
