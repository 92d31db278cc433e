/*
 * Reads and edits a line-based INI file one value per call, keeping every other line as it was.
 * ReadLines splits the UTF-8 text into lines, and FindKey locates a section and key in them with
 * case-insensitive names. SetKey changes that list, which WriteSetting then saves whole through
 * QSaveFile; each ReadString and WriteSetting call reads the file again. The free functions below
 * parse start-up values and map the ten colour tags to the editor's colours, and ApplyViewSettings
 * combines them.
 */
#include "app/settings_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>
#include <exception>
#include <optional>

#include "editor/widget/hex_editor_ex.h"

namespace quillon::app {

namespace {

const QString kFileName = QStringLiteral("Options.ini");

// The name between '[' and the first ']', with blanks trimmed: "  [ View ] " gives "View"; a line
// without ']' is no header.
std::optional<QString> SectionOfLine(const QString& line) {
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith('[')) {
        return std::nullopt;
    }
    const qsizetype end = trimmed.indexOf(']');
    if (end < 0) {
        return std::nullopt;
    }
    return trimmed.mid(1, end - 1).trimmed();
}

// The key of a "key=value" line; none for comments, blank lines and section headers.
std::optional<QString> KeyOfLine(const QString& line) {
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(';') || trimmed.startsWith('[')) {
        return std::nullopt;
    }
    const qsizetype equals = trimmed.indexOf('=');
    // An index of 0 means the line starts with '=' and has no key; -1 means there is no '=' at
    // all.
    if (equals <= 0) {
        return std::nullopt;
    }
    return trimmed.left(equals).trimmed();
}

bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Where a key lives in the file's lines.
struct KeyPlace {
    qsizetype sectionLine = -1; // the "[section]" header
    qsizetype lastLine = -1;    // the section's last line that is not blank
    qsizetype keyLine = -1;     // the "key=value" line
};

// Only the first section with a matching name is searched, because the scan stops at the next
// header after it. lastLine starts at the header, so a key added to an empty section goes right
// below it. When a key appears twice, the first one wins.
KeyPlace FindKey(const QStringList& lines, const QString& section, const QString& key) {
    KeyPlace place;
    bool inSection = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (const auto name = SectionOfLine(lines[i])) {
            if (inSection) {
                break;
            }
            inSection = SameName(*name, section);
            if (inSection) {
                place.sectionLine = place.lastLine = i;
            }
            continue;
        }
        if (!inSection) {
            continue;
        }
        if (!lines[i].trimmed().isEmpty()) {
            place.lastLine = i;
        }
        if (const auto name = KeyOfLine(lines[i]); name && SameName(*name, key)) {
            place.keyLine = i;
            return place;
        }
    }
    return place;
}

QString ValueOfLine(const QString& line) {
    // Everything after the first '=', so a value may itself contain '='.
    return line.mid(line.indexOf('=') + 1).trimmed();
}

SettingsWriteError WriteError(const QString& path) {
    return SettingsWriteError(QStringLiteral("Не удалось сохранить настройки в файл \"%1\".")
                                  .arg(QDir::toNativeSeparators(path))
                                  .toStdString());
}

std::optional<QStringList> ReadLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    // Example: "a=1\r\nb=2\r\n" splits into "a=1\r", "b=2\r" and "", and after the steps below it
    // is two lines.
    QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    for (QString& line : lines) {
        if (line.endsWith('\r')) {
            line.chop(1);
        }
    }
    // Dropping the empty piece after the final newline stops each save, which ends with '\n', from
    // adding a blank line; an empty file gives no lines.
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

void SetKey(QStringList& lines, const QString& section, const QString& key, const QString& value) {
    const KeyPlace place = FindKey(lines, section, key);
    if (place.keyLine >= 0) {
        const QString& line = lines[place.keyLine];
        // The key keeps its own spelling and case but loses the blanks around '=': "showgrid = 0"
        // becomes "showgrid=1".
        lines[place.keyLine] = line.left(line.indexOf('=')).trimmed() + '=' + value;
    } else if (place.sectionLine >= 0) {
        // The new key goes after the section's last non-blank line, so blank lines that separate
        // it from the next section stay below it.
        lines.insert(place.lastLine + 1, key + '=' + value);
    } else {
        // A blank line separates the new section from earlier text, unless the file is empty or
        // already ends with a blank line.
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty()) {
            lines.append(QString());
        }
        lines.append('[' + section + ']');
        lines.append(key + '=' + value);
    }
}

} // namespace

SettingsFile::SettingsFile(QString path) : path_(std::move(path)) {}

QString SettingsFile::DefaultPath() {
    const QDir portableData(QCoreApplication::applicationDirPath() + QStringLiteral("/../Data"));
    if (portableData.exists()) {
        // cleanPath removes the ".." so the returned path is plain.
        return QDir::cleanPath(portableData.absoluteFilePath(kFileName));
    }
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + '/' + kFileName;
}

QString SettingsFile::ReadString(const QString& section, const QString& key,
                                 const QString& defaultValue) const {
    const auto lines = ReadLines(path_);
    if (!lines) {
        return defaultValue;
    }
    const KeyPlace place = FindKey(*lines, section, key);
    return place.keyLine >= 0 ? ValueOfLine((*lines)[place.keyLine]) : defaultValue;
}

void SettingsFile::WriteSetting(const QString& section, const QString& key, const QString& value) {
    // Calls made while a LoadingSettingsScope lives write nothing and raise nothing.
    if (loadingSettings_) {
        return;
    }
    const QFileInfo info(path_);
    if (!QDir().mkpath(info.absolutePath())) {
        throw WriteError(path_);
    }
    QStringList lines;
    if (info.exists()) {
        const auto existing = ReadLines(path_);
        // Writing after a failed read would replace the file with this one key and lose every
        // other line, so an unreadable or read-only file raises instead.
        if (!existing || !info.isWritable()) {
            throw WriteError(path_);
        }
        lines = *existing;
    }
    SetKey(lines, section, key, value);
    QSaveFile file(path_);
    // A file the user may write in a folder that takes no new files is written in place.
    file.setDirectWriteFallback(true);
    // Lines are joined with '\n' and end with one, which is what ReadLines strips again.
    if (!file.open(QIODevice::WriteOnly) || file.write((lines.join('\n') + '\n').toUtf8()) < 0 ||
        !file.commit()) {
        throw WriteError(path_);
    }
}

SettingsFile::LoadingSettingsScope::LoadingSettingsScope(SettingsFile& settings)
    : settings_(settings), wasLoading_(settings.loadingSettings_) {
    settings_.loadingSettings_ = true;
}

SettingsFile::LoadingSettingsScope::~LoadingSettingsScope() {
    settings_.loadingSettings_ = wasLoading_;
}

int ParseMarkCount(const QString& text) {
    bool isNumber = false;
    const int count = text.trimmed().toInt(&isNumber);
    // Examples: "abc" and "-3" give 10, " 45 " gives 30, and "7" gives 7.
    if (!isNumber || count < 0) {
        return kDefaultMarkCount;
    }
    return count > kMaxMarkCount ? kMaxMarkCount : count;
}

int ParseCodePage(const QString& text) {
    bool isNumber = false;
    const int codePage = text.trimmed().toInt(&isNumber);
    // A negative number is returned as it is.
    return isNumber ? codePage : 0;
}

Color ParseColor(const QString& text, Color current) {
    try {
        // StringToColor raises on text it cannot convert; any std::exception keeps the current
        // colour.
        return StringToColor(text.trimmed().toStdString());
    } catch (const std::exception&) {
        return current;
    }
}

QString ColorSettingKey(int tag) {
    return QStringLiteral("Colors%1").arg(tag);
}

Color EditorColor(const HexEditorEx& editor, int tag) {
    const HexColors& colors = editor.Colors();
    switch (tag) {
    case 0:
        return editor.FontColor();
    case 1:
        // Tag 1 reads only EvenColumn; the odd column's colour is not read here.
        return colors.EvenColumn();
    case 2:
        return colors.Background();
    case 3:
        return colors.ChangedText();
    case 4:
        return colors.ChangedBackground();
    case 5:
        return colors.Offset();
    case 6:
        return colors.OffsetBackGround();
    case 7:
        return colors.CurrentOffset();
    case 8:
        return colors.CurrentOffsetBackground();
    // Tag 9 and every tag outside 0..8, negatives included, mean the grid colour.
    default:
        return colors.Grid();
    }
}

void SetEditorColor(HexEditorEx& editor, int tag, Color color) {
    HexColors& colors = editor.Colors();
    switch (tag) {
    case 0:
        editor.SetFontColor(color);
        break;
    case 1:
        colors.SetEvenColumn(color);
        colors.SetOddColumn(color);
        break;
    case 2:
        colors.SetBackground(color);
        break;
    case 3:
        colors.SetChangedText(color);
        break;
    case 4:
        colors.SetChangedBackground(color);
        break;
    case 5:
        colors.SetOffset(color);
        break;
    case 6:
        colors.SetOffsetBackGround(color);
        break;
    case 7:
        colors.SetCurrentOffset(color);
        break;
    case 8:
        colors.SetCurrentOffsetBackground(color);
        break;
    // As in EditorColor, any tag outside 0..8 sets the grid colour.
    default:
        colors.SetGrid(color);
        break;
    }
}

void ApplyViewSettings(const SettingsFile& settings, HexEditorEx& editor) {
    const QString view = QStringLiteral("View");
    for (int tag = 0; tag < kColorSettingCount; ++tag) {
        const Color current = EditorColor(editor, tag);
        // The default is the editor's present colour as text, so a missing key parses back to that
        // same colour.
        const QString text = settings.ReadString(view, ColorSettingKey(tag),
                                                 QString::fromStdString(ColorToString(current)));
        SetEditorColor(editor, tag, ParseColor(text, current));
    }
    // ReadString trims, so " 1 " turns the grid on, while "01" or "true" turns it off.
    editor.SetDrawGridLines(settings.ReadString(view, QStringLiteral("ShowGrid"), "1") == "1");
    editor.SetDrawGutter3D(settings.ReadString(view, QStringLiteral("ShowGutter"), "1") == "1");
}

} // namespace quillon::app
