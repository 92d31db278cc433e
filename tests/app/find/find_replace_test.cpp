// The find and replace command over the editor core, without its dialog.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/find_replace.h"
#include "editor/core/hex_editor_core.h"
#include "editor/core/hex_memory_stream.h"

namespace quillon::app {
namespace {

// error is true for ShowError and false for ShowInformation; the defaulted equality lets a test
// compare the whole recorded list at once.
struct Message {
    bool error;
    std::string text;
    bool operator==(const Message&) const = default;
};

// Keeps every message in the order shown, so a test can assert both how many appeared and which
// kind each was.
class RecordingMessages : public FindMessages {
public:
    void ShowError(const std::string& text) override { shown.push_back({true, text}); }
    void ShowInformation(const std::string& text) override { shown.push_back({false, text}); }
    std::vector<Message> shown;
};

// Counts the passes of Replace All and stops a run that does not end by itself.
class CountingMonitor : public ReplaceAllMonitor {
public:
    // A Replace All that keeps finding matches is stopped on its 1000th pass and shows up as a
    // 1000-entry positions list instead of a hang.
    static constexpr int kRunaway = 1000;
    // Returns true to go on; on the 1000th call the size reaches kRunaway and false stops the run.
    bool Replaced(std::int32_t position, std::int32_t, std::int32_t) override {
        positions.push_back(position);
        return static_cast<int>(positions.size()) < kRunaway;
    }
    void Ended() override { ended = true; }
    std::vector<std::int32_t> positions;
    bool ended = false;
};

// The editor as the main window sets it up: the size never changes.
class FindReplaceTest : public ::testing::Test {
protected:
    // Fixed font metrics and viewport give every case the same layout before any data is loaded.
    FindReplaceTest() {
        editor.SetFontMetrics(8, 14);
        editor.SetViewportSize(1000, 200);
        editor.SetNoSizeChange(true);
    }

    // Passing bytes.size() keeps embedded zero bytes, which the unicode cases need.
    void Load(const std::string& bytes) {
        HexMemoryStream stream;
        stream.Write(bytes.data(), bytes.size());
        editor.LoadStream(stream);
    }
    std::string Bytes() const {
        return std::string(reinterpret_cast<const char*>(editor.Data()),
                           static_cast<std::size_t>(editor.DataLength()));
    }
    // Resets the modes with SetModes(false, false) and sets both texts; callers then adjust kind,
    // ignoreCase or inSelection on Options().
    void Replacing(const std::string& search, const std::string& replace) {
        command.SetModes(false, false);
        command.Options().searchText = search;
        command.Options().replaceText = replace;
    }

    HexEditorCore editor;
    RecordingMessages messages;
    // Members initialise in declaration order, so editor and messages already exist when command
    // is built from them.
    FindReplace command{editor, messages};
};

// Digits pair up from the left and an odd last digit is dropped: "414" gives the single byte 0x41,
// and "A" gives an empty string rather than nullopt. Spaces, non-hex letters and a "0x" prefix
// make the whole text invalid, and letter case does not matter.
TEST(FindTypedTextTest, HexDigitsBecomeBytesFromTheLeft) {
    struct Case {
        const char* digits;
        std::optional<std::string> bytes;
    };
    // The two-argument string constructor keeps the trailing zero byte of the "fF00" case, which a
    // plain literal would cut off.
    const Case cases[] = {
        {"0A0B", std::string("\x0A\x0B")},
        {"414", std::string("\x41")},
        {"A", std::string()},
        {"fF00", std::string("\xFF\x00", 2)},
        {"0A 0B", std::nullopt},
        {"0G", std::nullopt},
        {"0x41", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HexDigitsToBytes(c.digits), c.bytes) << c.digits;
    }
}

// Any character without a code in Windows-1251, here CJK or Greek, makes the whole result nullopt
// rather than a partial or substituted string.
TEST(FindTypedTextTest, TextBecomesWindows1251) {
    EXPECT_EQ(TextToAnsi("Привет"), std::string("\xCF\xF0\xE8\xE2\xE5\xF2"));
    EXPECT_EQ(TextToAnsi("€ №"), std::string("\x88\x20\xB9"));
    EXPECT_EQ(TextToAnsi("日本"), std::nullopt);
    EXPECT_EQ(TextToAnsi("AΩ"), std::nullopt);
}

// Replace All starts each pass after the previous replacement, so it ends even when what it
// wrote still matches, and a match the replacement forms with the bytes after it is left alone.
TEST_F(FindReplaceTest, ReplaceAllEndsWhenTheReplacementStillMatches) {
    struct Case {
        const char* name;
        std::string document;
        std::string search;
        std::string replace;
        bool ignoreCase;
        std::string expected;
        std::vector<std::int32_t> positions;
    };
    // "AAAA" with "BB" replaces at 0, resumes at 2 and replaces again: {0, 2}. "AAA" with "BA"
    // gives "BAA"; the next pass starts at 2, where one "A" is left, so the "AA" formed at 1
    // stays. With the size fixed, "AB" written over each "ABC" changes only its first two bytes,
    // so that document reads the same.
    const Case cases[] = {
        {"equal to the pattern", "ABxAB", "AB", "AB", false, "ABxAB", {0, 3}},
        {"equal but for case", "abxAB", "AB", "Ab", true, "AbxAb", {0, 3}},
        {"prefix of the pattern", "ABCxABC", "ABC", "AB", false, "ABCxABC", {0, 4}},
        {"forms a match with what follows", "AAA", "AA", "BA", false, "BAA", {0}},
        {"adjacent matches", "AAAA", "AA", "BB", false, "BBBB", {0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.document);
        Replacing(c.search, c.replace);
        command.Options().ignoreCase = c.ignoreCase;
        messages.shown.clear();
        CountingMonitor monitor;
        // Every case ends the normal way: Ended is called and the only message is the information
        // that nothing was found.
        EXPECT_TRUE(command.DoSearch(true, &monitor));
        EXPECT_EQ(monitor.positions, c.positions);
        EXPECT_TRUE(monitor.ended);
        EXPECT_EQ(Bytes(), c.expected);
        EXPECT_EQ(messages.shown, (std::vector<Message>{{false, std::string(kFindNothingFound)}}));
    }
}

// The selection covers bytes 2 to 5, so only the matches at 2 and 4 are replaced and those at 0
// and 6 stay.
TEST_F(FindReplaceTest, ReplaceAllInsideTheSelectionOnly) {
    Load("ABABABAB");
    editor.SelectRange(2, 5);
    Replacing("AB", "XY");
    command.Options().inSelection = true;
    EXPECT_TRUE(command.DoSearch(true));
    EXPECT_EQ(Bytes(), "ABXYXYAB");
}

TEST_F(FindReplaceTest, ReplaceAllStoppedByTheMonitorKeepsWhatItReplaced) {
    Load("A.A.A.A.");
    Replacing("A", "B");
    struct StopAfterTwo : ReplaceAllMonitor {
        // True on the first call and false on the second, so exactly two replacements are made.
        bool Replaced(std::int32_t, std::int32_t, std::int32_t) override { return ++count < 2; }
        int count = 0;
    } monitor;
    EXPECT_TRUE(command.DoSearch(true, &monitor));
    EXPECT_EQ(Bytes(), "B.B.A.A.");
    // A run stopped by the monitor shows no message, unlike one that runs out of matches.
    EXPECT_TRUE(messages.shown.empty());
    // Each replacement is its own undo step, undone in reverse order.
    ASSERT_TRUE(editor.Undo());
    EXPECT_EQ(Bytes(), "B.A.A.A.");
    ASSERT_TRUE(editor.Undo());
    EXPECT_EQ(Bytes(), "A.A.A.A.");
}

// The replacement is written as the bytes the view shows it by: in its translation, as 16-bit
// units in unicode mode, and with its letter case kept when the search ignores case.
TEST_F(FindReplaceTest, ReplacementIsWrittenInTheEncodingOfTheView) {
    struct Case {
        const char* name;
        HexTranslationKind translation;
        bool unicode;
        bool bigEndian;
        FindKind kind;
        bool ignoreCase;
        std::string document;
        std::string search;
        std::string replace;
        std::string expected;
    };
    // In unicode mode each character is a 16-bit unit, low byte first unless bigEndian is set. The
    // hexadecimal case writes raw bytes even in the DOS translation, and with ignoreCase the
    // replacement's own case, "XyZ", is written.
    const Case cases[] = {
        {"DOS, Cyrillic", HexTranslationKind::tkDos8, false, false, FindKind::kText, false,
         "\x8C\xA8\xE0!", "Мир", "Дом", "\x84\xAE\xAC!"},
        {"EBCDIC", HexTranslationKind::tkBCD, false, false, FindKind::kText, false,
         "\xC1\xC2\xC3\xC4", "AB", "XY", "\xE7\xE8\xC3\xC4"},
        {"unicode", HexTranslationKind::tkAsIs, true, false, FindKind::kText, false,
         std::string("A\0B\0C\0", 6), "AB", "XY", std::string("X\0Y\0C\0", 6)},
        {"unicode big-endian", HexTranslationKind::tkAsIs, true, true, FindKind::kText, false,
         std::string("\0A\0B", 4), "AB", "XY", std::string("\0X\0Y", 4)},
        {"unicode, Cyrillic", HexTranslationKind::tkAsIs, true, false, FindKind::kText, false,
         std::string("\x2F\x04", 2), "Я", "Ж", std::string("\x16\x04", 2)},
        {"hexadecimal in DOS: raw bytes", HexTranslationKind::tkDos8, false, false, FindKind::kHex,
         false, "\x8C\x01", "8C", "FF", "\xFF\x01"},
        {"case ignored, replacement kept", HexTranslationKind::tkAsIs, false, false,
         FindKind::kText, true, "abc", "ABC", "XyZ", "XyZ"},
        {"case ignored in DOS", HexTranslationKind::tkDos8, false, false, FindKind::kText, true,
         "\xAC\xA8\xE0", "МИР", "Дом", "\x84\xAE\xAC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.document);
        editor.SetUnicodeChars(c.unicode);
        editor.SetUnicodeBigEndian(c.bigEndian);
        editor.SetTranslation(c.translation);
        Replacing(c.search, c.replace);
        command.Options().kind = c.kind;
        command.Options().ignoreCase = c.ignoreCase;
        messages.shown.clear();
        // A single replace is expected to return false and show nothing while still rewriting the
        // match.
        EXPECT_FALSE(command.DoSearch(false));
        EXPECT_TRUE(messages.shown.empty());
        EXPECT_EQ(Bytes(), c.expected);
    }
}

// "a?b" holds the question mark an unconvertible character could become, so a substituting search
// would succeed; instead the invalid-characters error is shown.
TEST_F(FindReplaceTest, TextOutsideWindows1251IsRefusedNotSearchedAsQuestionMarks) {
    Load("a?b");
    command.Options().searchText = "a中b";
    EXPECT_FALSE(command.DoSearch(false));
    EXPECT_EQ(messages.shown, (std::vector<Message>{{true, std::string(kFindInvalidCharacters)}}));

    messages.shown.clear();
    // The search text is now a valid "a", so the refusal comes from the replacement alone and the
    // document stays as it was.
    Replacing("a", "中");
    EXPECT_FALSE(command.DoSearch(true));
    EXPECT_EQ(messages.shown, (std::vector<Message>{{true, std::string(kFindInvalidCharacters)}}));
    EXPECT_EQ(Bytes(), "a?b");
}

} // namespace
} // namespace quillon::app
