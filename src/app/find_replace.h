#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "editor/core/hex_editor_core.h"

// The find and replace command without its dialog: the texts and options as typed, the checks and
// messages, and the search, replace and replace-all passes over the editor.
namespace quillon::app {

inline constexpr std::string_view kFindEmptyText = "Ошибка! Введите строку для посика";
inline constexpr std::string_view kFindInvalidCharacters =
    "Ошибка! Строка содержит недопустимые символы";
inline constexpr std::string_view kFindNothingSelected = "Ошибка! Ничего не выделено";
inline constexpr std::string_view kFindNothingFound = "Ничего не нейдено";

// Where the command's messages go: an error box or an information box.
class FindMessages {
public:
    virtual ~FindMessages() = default;
    virtual void ShowError(const std::string& text) = 0;
    virtual void ShowInformation(const std::string& text) = 0;
};

// Told after each replacement of Replace All; answering false stops it, and what was replaced
// stays replaced.
class ReplaceAllMonitor {
public:
    virtual ~ReplaceAllMonitor() = default;
    virtual bool Replaced(std::int32_t position, std::int32_t rangeStart,
                          std::int32_t rangeEnd) = 0;
    // The passes are over; called before the closing message is shown.
    virtual void Ended() {}
};

enum class FindKind { kText = 0, kHex = 1 };

// What the dialog holds; texts are UTF-8 as typed.
struct FindOptions {
    std::string searchText;
    std::string replaceText;
    bool inSelection = false;
    bool ignoreCase = false;
    FindKind kind = FindKind::kText;
};

// The bytes of hexadecimal digits, two digits a byte from the left, a last unpaired digit dropped;
// nullopt when a character is no digit (spaces included).
std::optional<std::string> HexDigitsToBytes(std::string_view digits);

// UTF-8 text as Windows-1251 bytes; nullopt when a character has no such byte.
std::optional<std::string> TextToAnsi(std::string_view utf8);

class FindReplace {
public:
    FindReplace(HexEditorCore& editor, FindMessages& messages);

    FindOptions& Options() { return options_; }
    const FindOptions& Options() const { return options_; }

    // Find mode only finds; replace mode replaces what it finds. Find-next mode continues after
    // the current selection. Both last until they are set again.
    void SetModes(bool findMode, bool findNextMode);
    bool FindMode() const { return findMode_; }
    bool FindNextMode() const { return findNextMode_; }

    // One search command; true tells the dialog to close. Replace All (replace mode only) starts
    // each pass after the previous replacement, so it always ends. Errors the editor raises
    // propagate to the caller.
    bool DoSearch(bool replaceAll, ReplaceAllMonitor* monitor = nullptr);

private:
    struct Bytes {
        std::string pattern;
        std::string replacement;
    };
    struct Range {
        std::int32_t start;
        std::int32_t end;
    };

    bool Replacing() const { return !findMode_; }
    std::optional<Bytes> TypedBytes();
    std::optional<std::string> TypedText(const std::string& text);
    std::optional<Range> SearchRange(std::int32_t patternLength);
    bool SearchOnce(const std::string& pattern, const std::string& replacement, const Range& range);
    bool ReplaceEverywhere(const std::string& pattern, const std::string& replacement,
                           const Range& range, ReplaceAllMonitor* monitor);
    std::int32_t Find(const std::string& pattern, std::int32_t start, std::int32_t end);
    std::int32_t Replace(const std::string& replacement, std::int32_t position,
                         std::int32_t matchLength);

    HexEditorCore& editor_;
    FindMessages& messages_;
    FindOptions options_;
    bool findMode_ = true;
    bool findNextMode_ = false;
};

} // namespace quillon::app
