// Page header and footer templates: every placeholder and the percent signs left alone.
#include <gtest/gtest.h>

#include <QDate>
#include <QLocale>
#include <QPainter>
#include <QTime>
#include <functional>
#include <string>

#include "editor/core/hex_editor_core.h"
#include "editor/widget/canvas_printer.h"
#include "print_test_support.h"

namespace quillon {
namespace {

// The path contains a space and digits, so the name placeholders are tested on more than one plain
// word. The 48 bytes at 16 a row make three rows.
class PrintTemplateTest : public ::testing::Test {
protected:
    PrintTemplateTest() : device(1000, 1000) {
        core.NewDocument("/home/user/phone dumps/seem 0117.bin");
        LoadBytes(core, Counting(48));
        core.SetBytesPerRow(16);
        canvas.begin(&device);
        canvas.setFont(print_test::TestFont());
    }

    // The document has three rows; one line per page gives three pages.
    std::string Expand(const std::string& pageTemplate, std::int32_t page = 2) {
        const QFontMetrics metrics(canvas.font(), &device);
        // An area twice the font height holds one line pitch but not two. With one line per page,
        // %P becomes 3 and the default page gives %p 2.
        const std::int32_t oneLine = metrics.height() * 2;
        // The printer uses a default look, empty header and footer, and no flags, so only the
        // expanded template varies.
        HexCanvasPrinter printer(core, {}, {}, {}, {0, 0, 1000, oneLine}, {}, canvas);
        EXPECT_EQ(printer.PageCount(), 3);
        return printer.ExpandTemplate(QString::fromStdString(pageTemplate), page).toStdString();
    }

    HexEditorCore core;
    print_test::RecordingDevice device;
    QPainter canvas;
};

// Known placeholders expand. "%%", a lone "%" and unknown letters stay exactly as typed; "%%" is
// not folded into "%". Text outside the placeholders, including Cyrillic, passes through.
TEST_F(PrintTemplateTest, PlaceholdersOfTheDocumentAndPage) {
    struct Case {
        const char* pageTemplate;
        const char* expanded;
    };
    for (const Case& expansion : {
             Case{"%F", "/home/user/phone dumps/seem 0117.bin"},
             Case{"%f", "seem 0117.bin"},
             Case{"Page %p of %P", "Page 2 of 3"},
             Case{"%<|%>", "WIN|Windows"},
             Case{"100%%", "100%%"},
             Case{"50%", "50%"},
             Case{"%%p", "%%p"},
             Case{"%x%y", "%x%y"},
             Case{"%", "%"},
             Case{"", ""},
             Case{"Стр. %p/%P", "Стр. 2/3"},
             Case{"%Ж", "%Ж"},
         }) {
        EXPECT_EQ(Expand(expansion.pageTemplate), expansion.expanded) << expansion.pageTemplate;
    }
}

// Without a folder, %F and %f expand to the same name.
TEST_F(PrintTemplateTest, FileNameWithoutFolder) {
    core.NewDocument("dump.bin");
    LoadBytes(core, Counting(48));
    EXPECT_EQ(Expand("%F %f"), "dump.bin dump.bin");
}

// The last two cases show that turning on Unicode characters replaces the translation's names in
// %< and %>.
TEST_F(PrintTemplateTest, TranslationNames) {
    struct Case {
        std::function<void(HexEditorCore&)> setUp;
        const char* expanded;
    };
    const auto translation = [](HexTranslationKind kind) {
        return [kind](HexEditorCore& core) {
            core.SetTranslation(kind);
        };
    };
    for (const Case& names : {
             Case{translation(HexTranslationKind::tkDos8), "DOS Dos 8 Bit"},
             Case{translation(HexTranslationKind::tkASCII), "ASC ASCII 7 Bit"},
             Case{translation(HexTranslationKind::tkMac), "MAC Macintosh"},
             Case{translation(HexTranslationKind::tkBCD), "BCD EBCDIC Codepage 38"},
             Case{translation(HexTranslationKind::tkCustom), "Cust Custom Translation"},
             Case{[](HexEditorCore& core) { core.SetUnicodeChars(true); }, "UC Unicode"},
             Case{[](HexEditorCore& core) {
                      core.SetUnicodeChars(true);
                      core.SetUnicodeBigEndian(true);
                  },
                  "UBE Unicode Big Endian"},
         }) {
        // Resets every setting before each case, so Unicode settings from one case do not carry
        // into the next.
        core.SetUnicodeChars(false);
        core.SetUnicodeBigEndian(false);
        core.SetTranslation(HexTranslationKind::tkAsIs);
        names.setUp(core);
        EXPECT_EQ(Expand("%< %>"), names.expanded);
    }
}

TEST_F(PrintTemplateTest, DateAndTimeInTheSystemsForm) {
    const QLocale locale = QLocale::system();
    const auto now = [&] {
        return locale.toString(QDate::currentDate(), QLocale::ShortFormat) + "|" +
               locale.toString(QTime::currentTime(), QLocale::ShortFormat);
    };
    const QString before = now();
    // The clock is read before and after the expansion, and the result must match one of the two
    // readings. A minute that turns over during the call still passes.
    const std::string expanded = Expand("%d|%t");
    const QString after = now();
    EXPECT_TRUE(expanded == before.toStdString() || expanded == after.toStdString()) << expanded;
}

} // namespace
} // namespace quillon
