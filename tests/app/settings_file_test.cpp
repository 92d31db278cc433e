// The settings file: defaults, one value written at a time, silence while loading, write errors,
// and values that do not convert falling back instead of stopping the start.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <stdexcept>
#include <unistd.h>

#include "app/settings_file.h"
#include "editor/widget/hex_editor_ex.h"

namespace quillon::app {
namespace {

// Gives an empty array for a file that cannot be opened, so a missing file reads the same as an
// empty one.
QByteArray FileText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The ASSERT only ends this helper; the calling test carries on after a failed open.
void WriteText(const QString& path, const QByteArray& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

class SettingsFileTest : public ::testing::Test {
protected:
    QString PathOf(const QString& name) const { return folder.filePath(name); }

    QTemporaryDir folder;
    // Members are set up in declaration order: folder first, then path inside it, then settings on
    // that path, so reordering them would break the chain.
    QString path = PathOf("Options.ini");
    SettingsFile settings{path};
};

// The first read comes before any file exists; the test expects the same object to see the file
// written after it was built.
TEST_F(SettingsFileTest, MissingFileSectionOrKeyGivesTheDefault) {
    EXPECT_EQ(settings.ReadString("General", "MarkCount", "10"), "10");
    WriteText(path, "[View]\nShowGrid=0\n");
    EXPECT_EQ(settings.ReadString("Edit", "ReadOnly", "0"), "0");
    EXPECT_EQ(settings.ReadString("View", "ShowGutter", "1"), "1");
    EXPECT_EQ(settings.ReadString("View", "ShowGrid", "1"), "0");
}

TEST_F(SettingsFileTest, ReadsValuesInAnyCaseOfNamesAndOnlyFromTheirSection) {
    // Section and key names in other case, spaces around the value and CR LF line ends; the value
    // " 25 " reads as "25".
    WriteText(path, "; written by hand\r\n[general]\r\nmarkcount = 25 \r\n"
                    "[View]\r\nCodePage=2\r\nColors1=$00FF8000\r\n[Edit]\r\nCodePage=9\r\n");
    EXPECT_EQ(settings.ReadString("General", "MarkCount", "10"), "25");
    EXPECT_EQ(settings.ReadString("View", "CodePage", "0"), "2");
    EXPECT_EQ(settings.ReadString("View", "Colors1", ""), "$00FF8000");
    EXPECT_EQ(settings.ReadString("Edit", "CodePage", "0"), "9");
    // A key is found only in its own section, never in another one.
    EXPECT_EQ(settings.ReadString("Edit", "MarkCount", "x"), "x");
}

TEST_F(SettingsFileTest, WritesOneValueAndKeepsTheRestOfTheFile) {
    settings.WriteSetting("View", "InfoPanel", "1");
    EXPECT_EQ(FileText(path), "[View]\nInfoPanel=1\n");

    settings.WriteSetting("Edit", "ReadOnly", "1");
    settings.WriteSetting("View", "CodePage", "3");
    settings.WriteSetting("view", "infopanel", "0");
    // A key keeps the case of its first writing, since the lower-case write updates InfoPanel in
    // place; new keys are added at the end of their section, and a new section follows a blank
    // line.
    EXPECT_EQ(FileText(path), "[View]\nInfoPanel=0\nCodePage=3\n\n[Edit]\nReadOnly=1\n");
}

TEST_F(SettingsFileTest, WritingKeepsCommentsAndUnknownKeys) {
    WriteText(path, "; mine\n[View]\nShowGrid=1\nFuture=x\n\n[General]\nMarkCount=5\n");
    settings.WriteSetting("View", "ShowGrid", "0");
    settings.WriteSetting("View", "Colors0", "clRed");
    // The new key goes after the section's last key, before the blank line that comes ahead of the
    // next section.
    EXPECT_EQ(FileText(path),
              "; mine\n[View]\nShowGrid=0\nFuture=x\nColors0=clRed\n\n[General]\nMarkCount=5\n");
}

TEST_F(SettingsFileTest, CreatesTheFolderOnTheFirstWrite) {
    const QString nested = PathOf("Data/more/Options.ini");
    // Missing folders along the path are created before the first write.
    SettingsFile(nested).WriteSetting("View", "OffSetView", "1");
    EXPECT_EQ(FileText(nested), "[View]\nOffSetView=1\n");
}

TEST_F(SettingsFileTest, NothingIsWrittenWhileLoadingOnEveryWayOut) {
    {
        // While the scope lives, writes are dropped rather than deferred, so leaving it writes
        // nothing.
        SettingsFile::LoadingSettingsScope loading(settings);
        EXPECT_TRUE(settings.LoadingSettings());
        settings.WriteSetting("Edit", "ReadOnly", "1");
    }
    EXPECT_FALSE(QFile::exists(path));

    // The scope also ends when an exception unwinds it, so loading is off again and the next write
    // goes through.
    EXPECT_THROW(
        {
            SettingsFile::LoadingSettingsScope loading(settings);
            throw std::runtime_error("a setting stopped the start");
        },
        std::runtime_error);
    EXPECT_FALSE(settings.LoadingSettings());
    settings.WriteSetting("Edit", "ReadOnly", "1");
    EXPECT_EQ(FileText(path), "[Edit]\nReadOnly=1\n");
}

TEST_F(SettingsFileTest, AFailedWriteRaisesAnErrorNamingTheFile) {
    // Three unwritable targets: a path under a plain file, a folder named like the settings file,
    // and a read-only file.
    WriteText(PathOf("plain"), "not a folder");
    const QString readOnly = PathOf("readonly.ini");
    WriteText(readOnly, "[View]\nShowGrid=1\n");
    QFile::setPermissions(readOnly, QFile::ReadOwner);
    QDir(folder.path()).mkdir("folder.ini");

    QStringList unwritable = {PathOf("plain/Options.ini"), PathOf("folder.ini")};
    if (geteuid() != 0) { // permissions do not hold root back
        unwritable << readOnly;
    }
    for (const QString& target : unwritable) {
        try {
            SettingsFile(target).WriteSetting("View", "ShowGrid", "0");
            ADD_FAILURE() << "no error for " << target.toStdString();
        } catch (const SettingsWriteError& error) {
            const QString message = QString::fromUtf8(error.what());
            EXPECT_TRUE(message.startsWith("Не удалось сохранить настройки")) << error.what();
            EXPECT_TRUE(message.contains(target)) << error.what();
        }
    }
    // The read-only file is left exactly as it was.
    EXPECT_EQ(FileText(readOnly), "[View]\nShowGrid=1\n");
}

// Without a Data folder in the program folder's parent, the path is the platform config location;
// the test then makes that folder to check the portable path and removes it only if it made it.
TEST(SettingsDefaultPath, IsTheDataFolderBesideTheProgramWhenThereIsOne) {
    QDir programParent(QCoreApplication::applicationDirPath() + "/..");
    const bool hadData = programParent.exists("Data");
    if (!hadData) {
        EXPECT_EQ(SettingsFile::DefaultPath(),
                  QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
                      "/Options.ini");
        ASSERT_TRUE(programParent.mkdir("Data"));
    }
    const QString portable = SettingsFile::DefaultPath();
    if (!hadData) {
        programParent.rmdir("Data");
    }
    EXPECT_EQ(portable, QDir::cleanPath(programParent.absoluteFilePath("Data/Options.ini")));
}

// Values above 30 clamp to 30; negatives, text, empty text and trailing junk give 10; surrounding
// spaces are allowed, so " 12 " is 12.
TEST(SettingsValues, MarkCountIsTenWhenUnreadableAndThirtyAtMost) {
    const std::pair<const char*, int> cases[] = {
        {"10", 10}, {"0", 0},    {"7", 7}, {"30", 30}, {"31", 30},   {"50", 30},
        {"-1", 10}, {"abc", 10}, {"", 10}, {"5x", 10}, {" 12 ", 12},
    };
    for (const auto& [text, count] : cases) {
        EXPECT_EQ(ParseMarkCount(text), count) << text;
    }
}

// Unlike the mark count, negatives pass through unchanged; only text that is not a number gives 0.
TEST(SettingsValues, CodePageIsZeroWhenNotANumber) {
    const std::pair<const char*, int> cases[] = {
        {"0", 0}, {"1", 1}, {"3", 3}, {"7", 7}, {"-2", -2}, {"", 0}, {"UNICODE", 0},
    };
    for (const auto& [text, codePage] : cases) {
        EXPECT_EQ(ParseCodePage(text), codePage) << text;
    }
}

// Colour names in any case, $ hexadecimal and plain decimal convert; unknown names, empty text,
// bad hex and trailing junk keep current.
TEST(SettingsValues, AColourThatDoesNotConvertKeepsTheCurrentOne) {
    const Color current = 0x123456;
    const std::pair<const char*, Color> cases[] = {
        {"clRed", clRed},       {"CLNAVY", clNavy},
        {"clWindow", clWindow}, {"$00FF8000", 0x00FF8000},
        {"255", 255},           {"clNoSuchColour", current},
        {"", current},          {"$XYZ", current},
        {"12abc", current},
    };
    for (const auto& [text, color] : cases) {
        EXPECT_EQ(ParseColor(text, current), color) << text;
    }
}

class ViewSettingsTest : public SettingsFileTest {
protected:
    HexEditorEx editor;
};

TEST_F(ViewSettingsTest, WithoutAFileTheDesignColoursStayAndGridAndGutterAreOn) {
    // A snapshot of every colour tag, to show that absent keys leave each one untouched.
    Color before[kColorSettingCount];
    for (int tag = 0; tag < kColorSettingCount; ++tag) {
        before[tag] = EditorColor(editor, tag);
    }
    // Both are switched off first so the test can see applying turn them on as defaults.
    editor.SetDrawGridLines(false);
    editor.SetDrawGutter3D(false);

    ApplyViewSettings(settings, editor);

    for (int tag = 0; tag < kColorSettingCount; ++tag) {
        EXPECT_EQ(EditorColor(editor, tag), before[tag]) << tag;
    }
    EXPECT_TRUE(editor.DrawGridLines());
    EXPECT_TRUE(editor.DrawGutter3D());
    // Applying only reads, so no file appears.
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(ViewSettingsTest, StoredColoursAreAppliedAndBadOnesKeepTheEditorColour) {
    // Colors2 does not convert, and ShowGutter is given as "true", which the test expects to leave
    // the 3D gutter off.
    WriteText(path, "[View]\nColors0=clGreen\nColors1=clRed\nColors2=not a colour\n"
                    "Colors9=$00010203\nShowGrid=0\nShowGutter=true\n");
    const Color background = editor.Colors().Background();

    ApplyViewSettings(settings, editor);

    EXPECT_EQ(editor.FontColor(), clGreen);
    // Tag 1 sets both column colours.
    EXPECT_EQ(editor.Colors().EvenColumn(), clRed);
    EXPECT_EQ(editor.Colors().OddColumn(), clRed);
    // The colour that failed to convert leaves the background as it was.
    EXPECT_EQ(editor.Colors().Background(), background);
    EXPECT_EQ(editor.Colors().Grid(), 0x00010203u);
    EXPECT_FALSE(editor.DrawGridLines());
    EXPECT_FALSE(editor.DrawGutter3D());
}

// Tag 1 appears twice because it sets both the even and the odd column colour; each case uses a
// fresh editor, so one tag's colour cannot hide another's.
TEST(EditorColours, EachTagSetsItsOwnEditorColour) {
    using Getter = Color (*)(const HexEditorEx&);
    const std::pair<int, Getter> cases[] = {
        {0,
         [](const HexEditorEx& e) {
             return e.FontColor();
         }},
        {1,
         [](const HexEditorEx& e) {
             return e.Colors().EvenColumn();
         }},
        {1,
         [](const HexEditorEx& e) {
             return e.Colors().OddColumn();
         }},
        {2,
         [](const HexEditorEx& e) {
             return e.Colors().Background();
         }},
        {3,
         [](const HexEditorEx& e) {
             return e.Colors().ChangedText();
         }},
        {4,
         [](const HexEditorEx& e) {
             return e.Colors().ChangedBackground();
         }},
        {5,
         [](const HexEditorEx& e) {
             return e.Colors().Offset();
         }},
        {6,
         [](const HexEditorEx& e) {
             return e.Colors().OffsetBackGround();
         }},
        {7,
         [](const HexEditorEx& e) {
             return e.Colors().CurrentOffset();
         }},
        {8,
         [](const HexEditorEx& e) {
             return e.Colors().CurrentOffsetBackground();
         }},
        {9,
         [](const HexEditorEx& e) {
             return e.Colors().Grid();
         }},
    };
    // One value is set through each tag and read back through the editor's own getter and through
    // EditorColor.
    const Color distinct = 0x00ABCDEF;
    for (const auto& [tag, colourOf] : cases) {
        HexEditorEx editor;
        SetEditorColor(editor, tag, distinct);
        EXPECT_EQ(colourOf(editor), distinct) << tag;
        EXPECT_EQ(EditorColor(editor, tag), distinct) << tag;
    }
}

} // namespace
} // namespace quillon::app
