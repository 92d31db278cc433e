/*
 * Turns what the user typed into bytes and finds or replaces them in the editor core. DoSearch is
 * the only entry point. It converts the search and replace text (hex digits, or text in the ANSI
 * code page) and prepares both through the editor. It then picks a range and finds once, replaces
 * once, or replaces every match. SetModes chooses find versus replace and whether to continue past
 * the current match; errors and results go to FindMessages.
 */
#include "app/find_replace.h"

#include <algorithm>

#include "platform/codepage/codepage.h"

namespace quillon::app {
namespace {

// Accepts both upper-case and lower-case A to F.
std::optional<std::uint8_t> HexDigitValue(char digit) {
    if (digit >= '0' && digit <= '9') {
        return static_cast<std::uint8_t>(digit - '0');
    }
    if (digit >= 'A' && digit <= 'F') {
        return static_cast<std::uint8_t>(digit - 'A' + 10);
    }
    if (digit >= 'a' && digit <= 'f') {
        return static_cast<std::uint8_t>(digit - 'a' + 10);
    }
    return std::nullopt;
}

} // namespace

// Pairs digits high nibble first. "4a1" builds 0x4A and 0x10, then drops the odd last byte, giving
// one byte 0x4A. An empty input gives an empty result; any non-hex character gives nothing.
std::optional<std::string> HexDigitsToBytes(std::string_view digits) {
    std::string bytes;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        const std::optional<std::uint8_t> value = HexDigitValue(digits[i]);
        if (!value) {
            return std::nullopt;
        }
        if (i % 2 == 0) {
            bytes += static_cast<char>(*value << 4);
        } else {
            bytes.back() = static_cast<char>(bytes.back() | *value);
        }
    }
    if (digits.size() % 2 != 0) {
        bytes.pop_back();
    }
    return bytes;
}

std::optional<std::string> TextToAnsi(std::string_view utf8) {
    // Text with a character the code page cannot hold is refused rather than searched for with
    // substitutes.
    bool lossless = false;
    std::string ansi = codepage::Utf8ToAnsi(utf8, &lossless);
    if (!lossless) {
        return std::nullopt;
    }
    return ansi;
}

FindReplace::FindReplace(HexEditorCore& editor, FindMessages& messages)
    : editor_(editor), messages_(messages) {}

void FindReplace::SetModes(bool findMode, bool findNextMode) {
    findMode_ = findMode;
    findNextMode_ = findNextMode;
}

bool FindReplace::DoSearch(bool replaceAll, ReplaceAllMonitor* monitor) {
    if (options_.searchText.empty()) {
        messages_.ShowError(std::string(kFindEmptyText));
        return false;
    }
    const std::optional<Bytes> typed = TypedBytes();
    if (!typed) {
        messages_.ShowError(std::string(kFindInvalidCharacters));
        return false;
    }
    // The replacement becomes the bytes the view would hold, as the pattern does, but keeps its
    // letter case. Both calls rebuild the same case tables, which depend on the view only.
    const bool translate = options_.kind == FindKind::kText;
    // The replacement is prepared with case ignoring off, so its letters stay as typed.
    const std::string replacement = editor_.PreparePattern(typed->replacement, false, translate);
    const std::string pattern =
        editor_.PreparePattern(typed->pattern, options_.ignoreCase, translate);
    const std::optional<Range> range = SearchRange(static_cast<std::int32_t>(pattern.size()));
    if (!range) {
        messages_.ShowError(std::string(kFindNothingSelected));
        return false;
    }
    // Replace-all outside replace mode falls through to a single search.
    if (replaceAll && Replacing()) {
        return ReplaceEverywhere(pattern, replacement, *range, monitor);
    }
    return SearchOnce(pattern, replacement, *range);
}

std::optional<FindReplace::Bytes> FindReplace::TypedBytes() {
    const std::optional<std::string> pattern = TypedText(options_.searchText);
    // In find mode the replace text is never converted, so an invalid replacement cannot fail a
    // plain search.
    const std::optional<std::string> replacement =
        Replacing() ? TypedText(options_.replaceText) : std::string();
    if (!pattern || !replacement) {
        return std::nullopt;
    }
    return Bytes{*pattern, *replacement};
}

std::optional<std::string> FindReplace::TypedText(const std::string& text) {
    if (options_.kind == FindKind::kHex) {
        return HexDigitsToBytes(text);
    }
    return TextToAnsi(text);
}

std::optional<FindReplace::Range> FindReplace::SearchRange(std::int32_t patternLength) {
    if (options_.inSelection) {
        if (editor_.SelectionCount() == 0) {
            return std::nullopt;
        }
        // Both ends of the range are inclusive.
        return Range{editor_.SelectionLower(), editor_.SelectionUpper()};
    }
    // Find next starts one pattern length past the selection start, which skips the current match:
    // a 3-byte match at 10 resumes at 13. Otherwise the search runs from 0 to the last byte,
    // DataLength - 1.
    const std::int32_t start = findNextMode_ ? editor_.SelectionStart() + patternLength : 0;
    return Range{start, editor_.DataLength() - 1};
}

bool FindReplace::SearchOnce(const std::string& pattern, const std::string& replacement,
                             const Range& range) {
    const std::int32_t position = Find(pattern, range.start, range.end);
    if (position == -1) {
        messages_.ShowInformation(std::string(kFindNothingFound));
        return false;
    }
    const auto length = static_cast<std::int32_t>(pattern.size());
    editor_.SetSelectionStart(position);
    // The end is inclusive: a 4-byte match at 20 selects 20 to 23.
    editor_.SetSelectionEnd(position + length - 1);
    if (findMode_) {
        // Only find mode returns true on a match. A single replace returns false even after
        // writing.
        return true;
    }
    Replace(replacement, position, length);
    return false;
}

bool FindReplace::ReplaceEverywhere(const std::string& pattern, const std::string& replacement,
                                    const Range& range, ReplaceAllMonitor* monitor) {
    const auto length = static_cast<std::int32_t>(pattern.size());
    bool replacedAny = false;
    for (std::int32_t start = range.start;;) {
        const std::int32_t position = Find(pattern, start, range.end);
        if (position == -1) {
            if (monitor != nullptr) {
                monitor->Ended();
            }
            // The nothing-found message also ends a run that did replace something.
            messages_.ShowInformation(std::string(kFindNothingFound));
            return replacedAny;
        }
        const std::int32_t written = Replace(replacement, position, length);
        replacedAny = true;
        // Past the match and what was written over it: the replacement is never searched again.
        start = position + std::max(length, written);
        // A monitor returning false stops the loop with no closing message. Ended is called only
        // when no match remains.
        if (monitor != nullptr && !monitor->Replaced(position, range.start, range.end)) {
            return replacedAny;
        }
    }
}

std::int32_t FindReplace::Find(const std::string& pattern, std::int32_t start, std::int32_t end) {
    return editor_.FindBytes(pattern.data(), static_cast<std::int32_t>(pattern.size()), start, end,
                             options_.ignoreCase);
}

std::int32_t FindReplace::Replace(const std::string& replacement, std::int32_t position,
                                  std::int32_t matchLength) {
    // Overwrites matchLength bytes at position with the replacement. The result is taken as the
    // number of bytes written.
    return editor_.ReplaceBytes(replacement.data(), position, matchLength,
                                static_cast<std::int32_t>(replacement.size()), {}, true);
}

} // namespace quillon::app
