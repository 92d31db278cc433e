// Page layout of the canvas printer: lines per page, page count, what a page shows and how.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QPainter>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "editor/core/hex_editor_core.h"
#include "editor/widget/canvas_printer.h"
#include "print_test_support.h"

namespace quillon {
namespace {

using print_test::DrawnText;
using print_test::PrintedLines;
using print_test::RecordingDevice;

constexpr HexPrintFlags kNoFlags = 0;
// The area is offset from the device origin so that positions are checked relative to the area;
// Drawn subtracts kLeft before turning x into columns.
constexpr std::int32_t kLeft = 10;
constexpr std::int32_t kTop = 20;

class PrintPageTest : public ::testing::Test {
protected:
    PrintPageTest() : device(4000, 4000) {
        // Every expected line below, such as "0000: 41424344  ABCD", depends on this offset
        // format.
        core.SetOffsetFormat("1%4!10:|");
        canvas.begin(&device);
        canvas.setFont(print_test::TestFont());
        const QFontMetrics metrics(canvas.font(), &device);
        // The test font is monospaced, so one advance measures every cell, and PrintedLines
        // divides x by it to find a column.
        charWidth = metrics.horizontalAdvance(u'w');
        ascent = metrics.ascent();
        // This is the line pitch the expectations assume: font height times 1.2, rounded, e.g. 12
        // → 14.4 → 14. For heights 1 and 2, rounding gives back the height itself, so it is raised
        // by one to stay above the font height.
        lineHeight = static_cast<std::int32_t>(std::lround(metrics.height() * 1.2));
        if (lineHeight == metrics.height()) {
            ++lineHeight;
        }
    }

    void LoadText(const std::string& text, std::int32_t bytesPerRow, std::int32_t bytesPerColumn) {
        LoadBytes(core, {text.begin(), text.end()});
        core.SetBytesPerRow(bytesPerRow);
        core.SetBytesPerColumn(bytesPerColumn);
    }

    // A print area as wide as the device and `lines` line heights high.
    PageRect AreaOfLines(double lines) const {
        // The height is rounded to whole pixels. A fractional count such as 2.5 leaves room for
        // two lines but not three.
        return {kLeft, kTop, kLeft + 3000,
                kTop + static_cast<std::int32_t>(std::lround(lines * lineHeight))};
    }

    // The printer is built on the fixture's core, look and canvas, so changes to `look` or the
    // core made before this call are what it prints.
    HexCanvasPrinter Printer(const PageRect& area, HexPrintFlags flags, const QString& header = {},
                             const QString& footer = {}) {
        return HexCanvasPrinter(core, look, header, footer, area, flags, canvas);
    }

    std::vector<std::string> Drawn(const print_test::Projection& project = {}) const {
        return PrintedLines(Texts(), kLeft, charWidth, project);
    }
    const std::vector<DrawnText>& Texts() const { return device.Engine().texts; }

    HexEditorCore core;
    PrintLook look;
    RecordingDevice device;
    QPainter canvas;
    std::int32_t charWidth = 0;
    std::int32_t ascent = 0;
    std::int32_t lineHeight = 0;
};

// `bytes` is the size of a counting document and `linesFitting` the area height in line heights.
// The last two fields are the expected results.
struct CountCase {
    const char* name;
    std::int32_t bytes;
    double linesFitting;
    const char* header;
    const char* footer;
    std::int32_t linesPerPage;
    std::int32_t pages;
};

// Lets gtest show a failing case by its name instead of its raw bytes.
void PrintTo(const CountCase& count, std::ostream* out) {
    *out << count.name;
}

class PageCountTest : public PrintPageTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(PageCountTest, LinesPerPageAndPageCount) {
    const CountCase& count = GetParam();
    LoadBytes(core, Counting(count.bytes));
    const HexCanvasPrinter printer =
        Printer(AreaOfLines(count.linesFitting), kNoFlags, count.header, count.footer);
    EXPECT_EQ(printer.LinesPerPage(), count.linesPerPage);
    EXPECT_EQ(printer.PageCount(), count.pages);
}

// The cases imply 16 bytes per row, and lines per page never exceeds the row count. For example,
// 81 bytes make 6 rows, which fill two pages of 5. A header costs two lines and a footer one: for
// 112 bytes (7 rows), 5 − 2 = 3 lines gives 3 pages. An empty document gives -1 lines and 0 pages.
INSTANTIATE_TEST_SUITE_P(
    Documents, PageCountTest,
    ::testing::Values(CountCase{"Empty", 0, 5.5, "", "", -1, 0},
                      CountCase{"OneRowMeasuresOneLine", 16, 5.5, "", "", 1, 1},
                      CountCase{"ExactlyOnePage", 80, 5.5, "", "", 5, 1},
                      CountCase{"OneByteMore", 81, 5.5, "", "", 5, 2},
                      CountCase{"AreaOfWholeLines", 160, 4.0, "", "", 4, 3},
                      CountCase{"HeaderTakesTwoLines", 112, 5.5, "h", "", 3, 3},
                      CountCase{"FooterTakesOne", 112, 5.5, "", "f", 4, 2},
                      CountCase{"HeaderAndFooter", 112, 5.5, "h", "f", 2, 4},
                      CountCase{"NotOneLineFits", 112, 0.9, "", "", 0, 0},
                      CountCase{"HeaderLeavesNoRoom", 112, 2.5, "%p", "", 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// At 4 bytes a row, ten bytes make 3 rows, paged 2 and 1. DrawPage returns the number of lines it
// drew, and -1 for a page past the end.
TEST_F(PrintPageTest, PagesFollowEachOtherAndBlankThePastTheEnd) {
    LoadText("ABCDEFGHIJ", 4, 4);
    HexCanvasPrinter printer = Printer(AreaOfLines(2.5), kNoFlags);
    ASSERT_EQ(printer.PageCount(), 2);
    EXPECT_EQ(printer.DrawPage(false, 1), 2);
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"0000: 41424344  ABCD", "0004: 45464748  EFGH"}));
    // Clearing the recorded texts keeps page 1 out of the next Drawn.
    device.Engine().texts.clear();
    EXPECT_EQ(printer.DrawPage(false, 2), 1);
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"0008: 494A      IJ"}));
    EXPECT_EQ(printer.DrawPage(false, 3), -1);
}

// A single selected byte prints on its own line at its own offset, 0005.
TEST_F(PrintPageTest, SelectionOnlyPrintsTheSelectedBytes) {
    LoadText(std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), 4, 4);
    core.SelectRange(5, 5);
    HexCanvasPrinter single = Printer(AreaOfLines(2.5), HexPrintFlag::pfSelectionOnly);
    EXPECT_EQ(single.LinesPerPage(), 2);
    EXPECT_EQ(single.PageCount(), 1);
    EXPECT_EQ(single.DrawPage(false, 1), 1);
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"0005: 46        F"}));

    device.Engine().texts.clear();
    // Selecting from 11 back to 3 covers nine bytes. At four a row these make lines starting at 3
    // and 7 on page 1, and at 0x0B alone on page 2. So printed rows count from the first selected
    // byte, not from row boundaries.
    core.SelectRange(11, 3); // two pages of two lines and one byte more
    HexCanvasPrinter longer = Printer(AreaOfLines(2.5), HexPrintFlag::pfSelectionOnly);
    EXPECT_EQ(longer.PageCount(), 2);
    EXPECT_EQ(longer.DrawPage(false, 2), 1);
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"000B: 4C        L"}));
}

// Without a selection the flag is stripped, so all 10 bytes print as 3 rows on 2 pages.
TEST_F(PrintPageTest, SelectionOnlyWithoutASelectionPrintsTheDocument) {
    LoadText("ABCDEFGHIJ", 4, 4);
    const HexCanvasPrinter printer =
        Printer(AreaOfLines(2.5), EffectivePrintFlags(HexPrintFlag::pfSelectionOnly, 0));
    EXPECT_EQ(printer.PageCount(), 2);
}

TEST_F(PrintPageTest, CurrentViewOnlyPrintsTheVisibleRows) {
    LoadText(std::string(40, 'x'), 4, 4);
    // The core needs cell metrics before RowHeight can size the viewport to exactly three rows.
    core.SetFontMetrics(8, 14);
    core.SetViewportSize(400, 3 * core.RowHeight());
    core.SetTopRow(3);
    ASSERT_EQ(core.FirstVisibleByte(), 4);
    ASSERT_EQ(core.LastVisibleByte(), 15);

    HexCanvasPrinter printer = Printer(AreaOfLines(2.5), HexPrintFlag::pfCurrentViewOnly);
    // The three visible rows (bytes 4 to 15) are paged two and one. Page 2 holds only the row at
    // 0x0C, and the roomy area is capped at the three rows.
    EXPECT_EQ(printer.LinesPerPage(), 2);
    EXPECT_EQ(printer.PageCount(), 2);
    printer.DrawPage(false, 2);
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"000C: 78787878  xxxx"}));

    const HexCanvasPrinter roomy = Printer(AreaOfLines(10), HexPrintFlag::pfCurrentViewOnly);
    EXPECT_EQ(roomy.LinesPerPage(), 3);
    EXPECT_EQ(roomy.PageCount(), 1);

    // Bytes 30 to 33 lie outside the visible rows. The page count stays one with both flags set.
    core.SelectRange(30, 33);
    const HexCanvasPrinter selected =
        Printer(AreaOfLines(10), HexPrintFlag::pfCurrentViewOnly | HexPrintFlag::pfSelectionOnly);
    EXPECT_EQ(selected.PageCount(), 1);
}

// Replaces each drawn character with '#' if its item was drawn bold and '-' if not, so a whole
// line's weight reads as one string.
std::string BoldMask(const DrawnText& drawn) {
    return std::string(static_cast<std::size_t>(drawn.text.size()), drawn.font.bold() ? '#' : '-');
}

// The caret sits on row 0 and the selection covers bytes 1 to 2. The expected mask makes the row-0
// offset bold, plus the hex and character cells of B and C, while row 1 stays plain. The italic
// canvas font checks that bold printing replaces the style and restores the font afterwards.
TEST_F(PrintPageTest, SelectedBytesAndTheCaretRowOffsetPrintBold) {
    LoadText("ABCDEFGH", 4, 4);
    core.MoveCaretTo(0, 0);
    core.SelectRange(1, 2);
    QFont italic = canvas.font();
    italic.setItalic(true);
    canvas.setFont(italic);
    Printer(AreaOfLines(3), HexPrintFlag::pfSelectionBold).DrawPage(false, 1);
    EXPECT_EQ(Drawn(BoldMask),
              (std::vector<std::string>{"##### --####--  -##-", "----- --------  ----"}));
    for (const DrawnText& drawn : Texts()) {
        EXPECT_FALSE(drawn.font.italic()) << "bold printing draws without any other style";
    }
    EXPECT_TRUE(canvas.font().italic()) << "the canvas font comes back";
}

// When only the selection prints, every printed byte is selected, and the expectation shows that
// nothing is made bold. The six bytes print as rows of 4 and 2.
TEST_F(PrintPageTest, NothingIsBoldWhenOnlyTheSelectionPrints) {
    LoadText("ABCDEFGH", 4, 4);
    core.SelectRange(1, 6);
    Printer(AreaOfLines(3), HexPrintFlag::pfSelectionBold | HexPrintFlag::pfSelectionOnly)
        .DrawPage(false, 1);
    EXPECT_EQ(Drawn(BoldMask),
              (std::vector<std::string>{"----- --------  ----", "----- ----      --"}));
}

// Two bytes per column split the hex pane into two groups. In colour, the offset, the first group,
// the second group and the character pane each get their own look colour. In monochrome, all are
// black.
TEST_F(PrintPageTest, ColourClassesUnlessMonochrome) {
    LoadText("ABCD", 4, 2);
    core.MoveCaretTo(3, 0);
    look = {QColor(Qt::yellow), QColor(Qt::red), QColor(Qt::blue), QColor(Qt::green),
            QColor(Qt::magenta)};
    const auto colorCodes = [](const DrawnText& drawn) {
        const QColor color = drawn.color;
        const char code = color == Qt::red       ? 'o'
                          : color == Qt::green   ? 'd'
                          : color == Qt::blue    ? 'e'
                          : color == Qt::magenta ? 'f'
                          : color == Qt::black   ? 'k'
                                                 : '?';
        return std::string(static_cast<std::size_t>(drawn.text.size()), code);
    };
    Printer(AreaOfLines(3), kNoFlags).DrawPage(false, 1);
    EXPECT_EQ(Drawn(colorCodes), (std::vector<std::string>{"ooooo dddd eeee  ffff"}));

    device.Engine().texts.clear();
    Printer(AreaOfLines(3), HexPrintFlag::pfMonochrome).DrawPage(false, 1);
    EXPECT_EQ(Drawn(colorCodes), (std::vector<std::string>{"kkkkk kkkk kkkk  kkkk"}));
}

TEST_F(PrintPageTest, PaperIsWhiteUnlessTheBackgroundColourIsAskedForInColour) {
    LoadText("ABCD", 4, 2);
    look.background = QColor(Qt::cyan);
    const PageRect area = AreaOfLines(3);
    // Converts the edge-based PageRect to QRectF's origin-plus-size form, the shape the engine
    // records.
    const QRectF areaRect(area.left, area.top, area.right - area.left, area.bottom - area.top);
    struct Case {
        HexPrintFlags flags;
        QColor paper;
    };
    // The paper is a single fill of the whole print area. It takes the background colour only when
    // pfUseBackgroundColor is set without pfMonochrome.
    for (const Case& paper :
         {Case{kNoFlags, Qt::white}, Case{HexPrintFlag::pfUseBackgroundColor, Qt::cyan},
          Case{HexPrintFlag::pfUseBackgroundColor | HexPrintFlag::pfMonochrome, Qt::white}}) {
        device.Engine().rects.clear();
        Printer(area, paper.flags).DrawPage(false, 1);
        ASSERT_EQ(device.Engine().rects.size(), 1U);
        EXPECT_EQ(device.Engine().rects[0].rect, areaRect);
        EXPECT_EQ(device.Engine().rects[0].color, paper.paper);
    }
}

TEST_F(PrintPageTest, HeaderAndFooterSitInTheirPlacesWithRules) {
    core.NewDocument("/home/user/dump.bin");
    LoadText(std::string(12, 'x'), 4, 4);
    const PageRect area = AreaOfLines(4);
    // The '|' characters split the header into left, centred and right parts. Four lines minus two
    // for the header and one for the footer leave one line per page, so the 3 rows make 3 pages.
    HexCanvasPrinter printer = Printer(area, kNoFlags, "%f|Page %p of %P|right", "foot");
    ASSERT_EQ(printer.LinesPerPage(), 1);
    ASSERT_EQ(printer.PageCount(), 3);
    ASSERT_EQ(printer.DrawPage(false, 2), 1);
    EXPECT_EQ(printer.HeaderText(), "dump.bin|Page 2 of 3|right");

    const QFontMetrics metrics(canvas.font(), &device);
    // Returns the position of the first item whose text matches exactly, and records a failure if
    // none does.
    const auto at = [&](const QString& text) {
        for (const DrawnText& drawn : Texts()) {
            if (drawn.text == text) {
                return drawn.position;
            }
        }
        ADD_FAILURE() << text.toStdString() << " was not drawn";
        return QPointF();
    };
    const double headerBaseline = area.top + ascent;
    const double centre = area.left + (area.right - area.left) / 2;
    EXPECT_EQ(at("dump.bin"), QPointF(area.left, headerBaseline));
    EXPECT_EQ(at("Page 2 of 3"),
              QPointF(centre - metrics.horizontalAdvance("Page 2 of 3") / 2, headerBaseline));
    EXPECT_EQ(at("right"),
              QPointF(area.right - metrics.horizontalAdvance("right"), headerBaseline));
    EXPECT_EQ(at("foot"), QPointF(area.left, area.bottom - lineHeight + ascent));
    // "4" is the last digit of the offset 0004 on page 2, in column 3. Its baseline shows the
    // header's two lines above the first printed line.
    EXPECT_EQ(at("4"), QPointF(area.left + 3 * charWidth, area.top + 2 * lineHeight + ascent))
        << "the first line of the page stands two line heights below the header";
    // One rule is drawn under the header and one above the footer, each one line height inside the
    // area. No other lines are drawn.
    EXPECT_EQ(
        device.Engine().lines,
        (std::vector<QLineF>{
            QLineF(area.left, area.top + lineHeight, area.right, area.top + lineHeight),
            QLineF(area.left, area.bottom - lineHeight, area.right, area.bottom - lineHeight)}));
}

TEST_F(PrintPageTest, WideLinesShrinkTheFontForThePageOnly) {
    LoadText(std::string(640, 'x'), 16, 2);
    const std::int32_t lineWidth = 70 * charWidth;
    PageRect area = AreaOfLines(4);
    // Measured at full width, for comparison with the narrow area.
    const std::int32_t fullSizeLines = Printer(area, kNoFlags).LinesPerPage();
    area.right = area.left + lineWidth / 2;
    HexCanvasPrinter narrow = Printer(area, kNoFlags);
    EXPECT_GT(narrow.LinesPerPage(), fullSizeLines);
    narrow.DrawPage(false, 1);
    ASSERT_FALSE(Texts().empty());
    const int shrunk = Texts().front().font.pixelSize();
    EXPECT_LT(shrunk, 10);
    EXPECT_GT(shrunk, 1);
    EXPECT_EQ(canvas.font().pixelSize(), 10);

    device.Engine().texts.clear();
    // A 1 px wide area shows that the shrunken font stops at pixel size 1.
    area.right = area.left + 1;
    Printer(area, kNoFlags).DrawPage(false, 1);
    ASSERT_FALSE(Texts().empty());
    EXPECT_EQ(Texts().front().font.pixelSize(), 1);
    EXPECT_EQ(canvas.font().pixelSize(), 10);
}

} // namespace
} // namespace quillon
