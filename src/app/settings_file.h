#pragma once

#include <QString>
#include <stdexcept>

#include "editor/core/hex_color.h"

namespace quillon {
class HexEditorEx;
}

namespace quillon::app {

// A setting that could not be written; what() names the file, in Russian, for the error box.
class SettingsWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The user's settings: one INI file of sections ([General], [Edit], [View]) holding "key=value"
// lines. Values are read and written as the exact text; section and key names match in any
// case. Each change is written at once, one value at a time, and nothing is written while the
// settings are being applied at start, so the commands that loading runs do not write back.
class SettingsFile {
public:
    explicit SettingsFile(QString path);

    // <program folder>/../Data/Options.ini when that Data folder exists (a portable
    // installation), else Options.ini in the user's configuration folder for the program.
    static QString DefaultPath();

    const QString& Path() const { return path_; }

    // The value, without surrounding blanks; defaultValue when the file, the section or the key
    // is missing or the file cannot be read.
    QString ReadString(const QString& section, const QString& key,
                       const QString& defaultValue) const;

    // Stores one value and keeps every other line of the file. Does nothing while loading.
    // Creates the folder when needed. Raises SettingsWriteError when the file cannot be written.
    void WriteSetting(const QString& section, const QString& key, const QString& value);

    bool LoadingSettings() const { return loadingSettings_; }

    // Marks the settings as being applied for as long as it lives, on every way out.
    class LoadingSettingsScope {
    public:
        explicit LoadingSettingsScope(SettingsFile& settings);
        ~LoadingSettingsScope();
        LoadingSettingsScope(const LoadingSettingsScope&) = delete;
        LoadingSettingsScope& operator=(const LoadingSettingsScope&) = delete;

    private:
        SettingsFile& settings_;
        bool wasLoading_;
    };

private:
    QString path_;
    bool loadingSettings_ = false;
};

// ---- Reading values at start; none of these raises ----

inline constexpr int kDefaultMarkCount = 10;
inline constexpr int kMaxMarkCount = 30;

// General/MarkCount: 10 when not a number or negative, at most 30.
int ParseMarkCount(const QString& text);
// View/CodePage: 0 when not a number.
int ParseCodePage(const QString& text);
// A colour text ("clRed", "$00FF8000", a decimal number); `current` when it does not convert.
Color ParseColor(const QString& text, Color current);

// ---- The ten colour settings View/Colors0..Colors9 ----

inline constexpr int kColorSettingCount = 10;

// "Colors<tag>".
QString ColorSettingKey(int tag);
// The editor colour a tag stands for: 0 the font, 1 the hex columns (EvenColumn), 2 the
// background, 3 changed text, 4 changed background, 5 offset text, 6 offset background, 7 current
// offset text, 8 current offset background, 9 grid lines.
Color EditorColor(const HexEditorEx& editor, int tag);
// Sets that colour; tag 1 sets EvenColumn and then OddColumn.
void SetEditorColor(HexEditorEx& editor, int tag, Color color);

// Applies Colors0..Colors9 (a missing or unreadable one keeps the editor's colour), then
// ShowGrid and ShowGutter (only "1" means on; both default to "1").
void ApplyViewSettings(const SettingsFile& settings, HexEditorEx& editor);

} // namespace quillon::app
