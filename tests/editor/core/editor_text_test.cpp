/*
 * Drives the editor core through the shared CoreTest fixture to check character translation,
 * unicode mode, the mask character, offset texts and the gutter width they set, and the search
 * entry points. The fixture supplies `editor`, which tests fill with Load, and `view`, whose
 * counters record repaints, layout events and wait cursors. Search patterns are prepared from the
 * editor's current character mode. Several tests change a setting and then read back a derived
 * value, so each assertion depends on the settings made before it in the same test.
 */
#include <string>

#include <gtest/gtest.h>

#include "core_fixture.h"
#include "editor/core/translation.h"
#include "hex_error_matchers.h"

namespace quillon {

using EditorTextTest = CoreTest;

TEST_F(EditorTextTest, TranslationIsRefusedInUnicodeMode) {
    Load(Counting(4));
    editor.SetTranslation(HexTranslationKind::tkBCD);
    // The translation works both ways: the BCD setting maps a typed character to its byte and a
    // stored byte back to the character shown.
    EXPECT_EQ(editor.CharToByte('A'), 0xC1);
    EXPECT_EQ(editor.ByteToChar(0xF0), '0');
    // Switching unicode on does not fail here; it resets the translation to tkAsIs instead, and
    // only a later attempt to set one is refused.
    editor.SetUnicodeChars(true);
    EXPECT_EQ(editor.Translation(), HexTranslationKind::tkAsIs) << "unicode mode drops it";
    EXPECT_TRUE(RaisesHexError([&] { editor.SetTranslation(HexTranslationKind::tkDos8); },
                               "Translations cannot be used in unicode mode"));
    EXPECT_EQ(editor.Translation(), HexTranslationKind::tkAsIs);
    // Raw writes the field past the setter's check, showing that the getter reports whatever is
    // stored without looking at unicode mode.
    Raw(editor).SetTranslationField(HexTranslationKind::tkMac);
    EXPECT_EQ(editor.Translation(), HexTranslationKind::tkMac) << "the field takes any value";
}

TEST_F(EditorTextTest, UnicodeModeChecksTheLayoutAndLength) {
    struct Case {
        std::int32_t bytesPerRow;
        std::int32_t bytesPerColumn;
        std::size_t length;
        std::string message;
    };
    // Each case breaks exactly one unicode precondition while the other two hold: an odd row
    // width, an odd column width, or an odd document length.
    for (const Case& c : {Case{15, 2, 4, "Invalid bytes per line argument"},
                          Case{16, 3, 4, "Invalid bytes per column argument"},
                          Case{16, 2, 3, "Cannot use unicode mode with odd-sized files"}}) {
        editor.SetBytesPerRow(c.bytesPerRow);
        editor.SetBytesPerColumn(c.bytesPerColumn);
        Load(Counting(c.length));
        // A unit of 4 and a translation are set before the refused switch so the checks below can
        // show that the failure leaves both untouched.
        editor.SetBytesPerUnit(4);
        editor.SetTranslation(HexTranslationKind::tkDos8);
        EXPECT_TRUE(RaisesHexError([&] { editor.SetUnicodeChars(true); }, c.message));
        EXPECT_FALSE(editor.UnicodeChars());
        EXPECT_EQ(editor.BytesPerUnit(), 4);
        EXPECT_EQ(editor.Translation(), HexTranslationKind::tkDos8);
        // Returns to the default unit and translation so every case starts from the same state.
        editor.SetTranslation(HexTranslationKind::tkAsIs);
        editor.SetBytesPerUnit(1);
    }
}

TEST_F(EditorTextTest, UnicodeModeOffRestoresSingleBytes) {
    Load(Counting(4));
    editor.SetUnicodeChars(true);
    editor.SetUnicodeBigEndian(true);
    // Leaving unicode mode puts the unit back to one byte, which restores the default 51 columns,
    // while the byte-order flag keeps its value for the next switch.
    editor.SetUnicodeChars(false);
    EXPECT_EQ(editor.BytesPerUnit(), 1);
    EXPECT_EQ(editor.ColCount(), 51);
    EXPECT_TRUE(editor.UnicodeBigEndian());
}

TEST_F(EditorTextTest, SettersRepaintOnlyOnChange) {
    // Zeroed so only the repaints caused by the setters below are counted.
    view.invalidateAll = 0;
    editor.SetMaskChar('.');
    editor.SetUnicodeBigEndian(true);
    EXPECT_EQ(view.invalidateAll, 0) << "equal mask; big-endian outside unicode mode";
    editor.SetMaskChar(0);
    // With a mask of 0 a byte is shown as its own value, so byte 7 comes back as 7.
    EXPECT_EQ(editor.ByteToChar(7), 7);
    EXPECT_EQ(view.invalidateAll, 1);
}

TEST_F(EditorTextTest, OffsetTextsFollowTheFormat) {
    Load(ByteVector(1 << 20));
    // The default format gives "0x" and as many hex digits as the last offset needs: 1 MiB ends at
    // 0xFFFFF, five digits, so even 0 is padded to five.
    EXPECT_EQ(editor.OffsetFormat(), "-!10:0x|");
    EXPECT_EQ(editor.OffsetText(0), "0x00000");
    EXPECT_EQ(editor.OffsetText(0x90), "0x00090");
    editor.SetHexLowerCase(true);
    EXPECT_EQ(editor.OffsetText(0xAB0), "0x00ab0");
    // The radix field is written in hex, so "!A" is radix 10, and the leading 2 fixes two digits
    // where "-" sized them from the last offset: 5 becomes "#05".
    editor.SetOffsetFormat("2!A:#|");
    EXPECT_EQ(editor.OffsetText(5), "#05");
    EXPECT_EQ(editor.OffsetTextOrHex(5), "#05");
    // An empty format yields no text; OffsetTextOrHex then falls back to plain upper-case hex, 255
    // giving "FF".
    editor.SetOffsetFormat("");
    EXPECT_EQ(editor.OffsetText(255), "");
    EXPECT_EQ(editor.OffsetTextOrHex(255), "FF");
}

TEST_F(EditorTextTest, AFailedFormatKeepsThePreviousOne) {
    Load(Counting(64));
    // As the check below reads, "8%" divides the offset by 8 and "h" follows the number, so offset
    // 64 is shown as "8h".
    editor.SetOffsetFormat("8%!10:|h");
    EXPECT_TRUE(RaisesHexError([&] { editor.SetOffsetFormat("-!11:|"); },
                               "Invalid radix in offset format (11h), allowed: 02h..10h"));
    // The refused radix 11 hex, 17, leaves the format string and its parsed form as they were.
    EXPECT_EQ(editor.OffsetFormat(), "8%!10:|h");
    EXPECT_EQ(editor.OffsetText(64), "8h");
}

TEST_F(EditorTextTest, RowUnitFollowsBytesPerRowUpTo256) {
    Load(Counting(2048));
    editor.SetBytesPerRow(8);
    // "r%" divides by the row length: offset 64 over 8 bytes is row 8, padded to two digits
    // because the last row, 2047 / 8 = 255, needs two.
    editor.SetOffsetFormat("r%-!10:|");
    EXPECT_EQ(editor.OffsetText(64), "08");
    // At 256 bytes per row the divisor follows to 256, so the last row is 7, one digit, and offset
    // 512 gives "2".
    editor.SetBytesPerRow(256);
    EXPECT_EQ(editor.ParsedOffsetFormat().OffsetDivisor(), 256u);
    EXPECT_EQ(editor.OffsetText(512), "2");
    EXPECT_EQ(editor.OffsetText(2047), "7");
}

TEST_F(EditorTextTest, RulerUnitFollowsInTheDivisor) {
    Load(Counting(64));
    editor.SetBytesPerUnit(4);
    // With no divisor in the format, the divisor is the data unit; a ruler unit set explicitly
    // takes over from it.
    EXPECT_EQ(editor.ParsedOffsetFormat().OffsetDivisor(), 4u);
    editor.SetRulerBytesPerUnit(2);
    EXPECT_EQ(editor.ParsedOffsetFormat().OffsetDivisor(), 2u);
}

TEST_F(EditorTextTest, GutterWidthComesFromTheLastRowOffset) {
    // Default format on 1 MiB: "0x" and five digits, one character more, 21 pixels.
    Load(ByteVector(1 << 20));
    EXPECT_EQ(editor.ColWidths(0), (7 + 1) * kCharWidth + 21);
    editor.SetOffsetFormat("");
    // An empty format still reserves the one spare character beside the 21 pixels.
    EXPECT_EQ(editor.ColWidths(0), kCharWidth + 21);
    editor.SetGutterWidth(100);
    EXPECT_EQ(editor.ColWidths(0), 100);
    // -1 returns the gutter to its computed width; 16 bytes fill one row whose offset 0 prints as
    // "0x0", three characters.
    editor.SetGutterWidth(-1);
    Load(Counting(16));
    editor.SetOffsetFormat("-!10:0x|");
    EXPECT_EQ(editor.ColWidths(0), (3 + 1) * kCharWidth + 21);
}

TEST_F(EditorTextTest, HostOffsetTexts) {
    Load(Counting(64));
    std::vector<std::int64_t> asked;
    editor.OnGetOffsetText = [&](std::int64_t number, std::string& text) {
        asked.push_back(number);
        // The handler calls OffsetText itself; while it runs, the editor answers from the format
        // instead of calling the handler again, so the text is "[0x10]" and not nested.
        text = "[" + editor.OffsetText(static_cast<std::int32_t>(number)) + "]";
    };
    EXPECT_EQ(editor.OffsetText(16), "[0x10]") << "inside the handler the format answers";
    // The gutter width is measured on the last row's offset, 48 for 64 bytes in rows of 16, giving
    // "[0x30]", six characters.
    editor.UpdateGutter();
    EXPECT_EQ(asked.back(), 48) << "the gutter asks for the last row";
    EXPECT_EQ(editor.ColWidths(0), (6 + 1) * kCharWidth + 21);
    // A negative position reaches the handler as its unsigned 32-bit value; cast back it is -1
    // again, which the format prints as FFFFFFFF.
    EXPECT_EQ(editor.OffsetText(-1), "[0xFFFFFFFF]") << "the number is zero-extended";
    EXPECT_EQ(asked.back(), 0xFFFFFFFF);
}

TEST_F(EditorTextTest, HostOffsetTextFailureEndsTheMark) {
    editor.OnGetOffsetText = [&](std::int64_t, std::string&) {
        // The exception leaves OffsetText with its type intact.
        throw EHexEditor("host");
    };
    EXPECT_THROW(editor.OffsetText(1), EHexEditor);
    // Had the inside-the-handler state stayed set after the throw, the call below would answer
    // from the format; "x" shows the handler is called again.
    editor.OnGetOffsetText = [&](std::int64_t, std::string& text) {
        text = "x";
    };
    EXPECT_EQ(editor.OffsetText(1), "x");
}

} // namespace quillon

namespace quillon {

using EditorFindTest = CoreTest;

TEST_F(EditorFindTest, PatternsFollowTheEditorsCharacterMode) {
    Load(ByteVector{0x10, 0x41, 0x42, 0xC1, 0x41, 0x00});
    // The pattern is prepared in lower case, so it matches "AB" at position 1 only when the search
    // ignores case.
    std::string pattern = editor.PreparePattern("ab", true, true);
    EXPECT_EQ(editor.FindBytes(pattern.data(), 2, 0, 5, true), 1);
    EXPECT_EQ(editor.FindBytes(pattern.data(), 2, 0, 5, false), -1);
    editor.SetTranslation(HexTranslationKind::tkBCD);
    // Under BCD the pattern "A" becomes the same byte CharToByte gives, found at position 3.
    pattern = editor.PreparePattern("A", false, true);
    EXPECT_EQ(editor.FindBytes(pattern.data(), 1, 0, 5, false), 3);
    editor.SetUnicodeChars(true);
    // In unicode mode the pattern widens to a little-endian 16-bit unit, "A\0", which matches
    // bytes 4 and 5.
    pattern = editor.PreparePattern("A", false, true);
    EXPECT_EQ(pattern, std::string("A\0", 2));
    // An end of 100 past the six bytes is clamped to the last byte rather than refused.
    EXPECT_EQ(editor.FindBytes(pattern.data(), 2, 0, 100, false), 4) << "end is clamped";
    EXPECT_EQ(view.waitCursors, 0);
}

TEST_F(EditorFindTest, TheHostMayTakeOverTheSearch) {
    Load(Counting(10));
    // The host handler replaces the built-in search and its result is returned as is: 1 + 2 + 3 +
    // 100 = 106.
    editor.OnFind = [](const std::uint8_t* pattern, std::int32_t length, std::int32_t start,
                       std::int32_t end, bool ignoreCase, std::int32_t reserved,
                       std::int32_t& result) {
        EXPECT_EQ(pattern[0], 5);
        EXPECT_EQ(reserved, 0);
        result = length + start + end + (ignoreCase ? 100 : 0);
    };
    const std::uint8_t five = 5;
    EXPECT_EQ(editor.FindBytes(&five, 1, 2, 3, true), 106);
}

TEST_F(EditorFindTest, ProgressOnlyWhileFindProgressIsSet) {
    Load(ByteVector(5000, 0));
    std::vector<HexProgressKind> kinds;
    editor.OnProgress = [&](HexProgressKind kind, const std::string& name, std::uint8_t,
                            bool& cancel) {
        kinds.push_back(kind);
        EXPECT_EQ(name, "Untitled");
        // The handler asks to cancel, yet the search still returns -1 from its own scan.
        cancel = true;
    };
    const std::uint8_t one = 1;
    // Without SetFindProgress no progress is reported, even for 5000 bytes.
    EXPECT_EQ(editor.FindBytes(&one, 1, 0, 4999, false), -1);
    EXPECT_TRUE(kinds.empty());
    editor.SetFindProgress(true);
    EXPECT_EQ(editor.FindBytes(&one, 1, 0, 4999, false), -1) << "cancel is not looked at";
    ASSERT_FALSE(kinds.empty());
    EXPECT_EQ(kinds.front(), HexProgressKind::pkFind);
}

} // namespace quillon
