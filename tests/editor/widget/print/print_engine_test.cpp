// The editor's page operations on the current printer: print area, errors, page pictures and
// what reaches a PDF file.
#include <gtest/gtest.h>

#include <QFile>
#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <regex>
#include <string>

#include "editor/core/hex_editor_core.h"
#include "editor/core/hex_error.h"
#include "editor/widget/print_device.h"
#include "editor/widget/print_engine.h"
#include "print_test_support.h"

namespace quillon {
namespace {

::testing::AssertionResult Contains(const std::string& text, const std::string& part) {
    // Returning an AssertionResult instead of a bool makes a failure quote both the part that was
    // sought and the whole text it was not found in.
    if (text.find(part) != std::string::npos) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "\"" << part << "\" not in:\n" << text;
}

// An A4 page at 300 dpi: 2479 x 3508 pixels.
class PrintEngineTest : public ::testing::Test {
protected:
    // Each test gets a fresh PDF printer as the current printer, and the destructor clears it
    // before the next test sets its own.
    PrintEngineTest() {
        SetCurrentPrinter(MakePdfPrinter());
        core.SetOffsetFormat("1%4!10:|");
    }
    ~PrintEngineTest() override { SetCurrentPrinter(nullptr); }

    // A new PrintSource is built on every call, so margins or headers that a test set earlier in
    // its body reach the next render or paint.
    PrintSource Source() { return {core, look, QFont("Liberation Mono", 10), options}; }
    // Rendering page 0 only yields the count; per PageIndexErrors, page 0 is accepted even for an
    // empty document.
    std::int32_t PageCount() { return RenderPage(Source(), 0).pageCount; }

    // Paints on a small 100 x 100 recording device, using the print area of the current printer,
    // and returns the EHexEditor message, or an empty string when the page painted without
    // throwing.
    std::string MessageOfPaint(std::int32_t page) {
        print_test::RecordingDevice device(100, 100);
        QPainter canvas(&device);
        try {
            PaintPage(Source(), canvas, page, GetPrintArea(options));
        } catch (const EHexEditor& error) {
            return error.what();
        }
        return {};
    }

    // The text pdftotext finds in a PDF file, laid out as on the page or word by word with
    // bounding boxes in points.
    static std::string PdfText(const QString& fileName, const QString& mode) {
        // Runs pdftotext with "-" as its output file, so the text arrives on standard output; the
        // tool must be installed and finish within 30 seconds.
        QProcess process;
        process.start("pdftotext", {mode, fileName, "-"});
        EXPECT_TRUE(process.waitForFinished(30000));
        return process.readAllStandardOutput().toStdString();
    }

    // xMin, yMin and yMax of a word in pdftotext's box listing.
    static std::smatch WordBox(const std::string& boxes, const std::string& word) {
        // Built once; groups 1 to 3 capture xMin, yMin and yMax, and group 4 captures the word,
        // which is the first word whose text matches; no match returns an empty smatch, which
        // callers test with empty().
        static const std::regex box(
            R"re(xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="[0-9.]+" yMax="([0-9.]+)">([^<]*)<)re");
        for (auto it = std::sregex_iterator(boxes.begin(), boxes.end(), box);
             it != std::sregex_iterator(); ++it) {
            if ((*it)[4] == word) {
                return *it;
            }
        }
        return {};
    }

    HexEditorCore core;
    PrintLook look;
    HexPrintOptions options;
};

TEST_F(PrintEngineTest, PrintAreaIsThePageLessTheMarginsInPrinterPixels) {
    ASSERT_EQ(CurrentPrinter().width(), 2479);
    ASSERT_EQ(CurrentPrinter().height(), 3508);
    // At 300 dpi, 236 pixels is about 20 mm, the left margin the PDF test measures; the right and
    // bottom edges lie 295 pixels inside the page.
    EXPECT_EQ(GetPrintArea(options), (PageRect{236, 177, 2479 - 295, 3508 - 295}));
    options.SetMarginLeft(0);
    // A 1 mm bottom margin is 11.8 printer pixels, rounded to 12.
    options.SetMarginBottom(1);
    EXPECT_EQ(GetPrintArea(options), (PageRect{0, 177, 2479 - 295, 3508 - 12}));
}

TEST_F(PrintEngineTest, MarginsWiderThanThePageLeaveNoPages) {
    LoadBytes(core, Counting(100));
    // 150 + 150 mm is more than the 297 mm height of A4, so no line has room.
    options.SetMarginTop(150);
    options.SetMarginBottom(150);
    EXPECT_EQ(PageCount(), 0);
    // A huge left margin must likewise give zero pages, and painting page 1 must then throw.
    options.SetMarginLeft(2000000000);
    EXPECT_EQ(PageCount(), 0);
    EXPECT_EQ(MessageOfPaint(1), "Invalid Page Index");
}

TEST_F(PrintEngineTest, PageIndexErrors) {
    EXPECT_EQ(MessageOfPaint(-1), "Invalid Page Index");
    // Page 0 never throws; page 1 exists only once the document has bytes, and 16 bytes fill
    // exactly one page.
    EXPECT_EQ(MessageOfPaint(0), "") << "page 0 only counts, also in an empty document";
    EXPECT_EQ(MessageOfPaint(1), "Invalid Page Index");
    LoadBytes(core, Counting(16));
    EXPECT_EQ(MessageOfPaint(1), "");
    EXPECT_EQ(MessageOfPaint(2), "Invalid Page Index");
}

TEST_F(PrintEngineTest, APageThatDrawsNoLineFails) {
    // An offset text that widens only the first line: the page count is measured with the font
    // shrunk for it, while page 2 keeps the full size, at which not one line fits.
    LoadBytes(core, Counting(32));
    core.OnGetOffsetText = [](std::int64_t number, std::string& text) {
        text = number == 0 ? std::string(40, '0') : "1";
    };
    print_test::RecordingDevice device(4000, 4000);
    QPainter canvas(&device);
    canvas.setFont(print_test::TestFont(20));
    const QFontMetrics metrics(canvas.font(), &device);
    // The area is 60 'w' advances wide and one line tall, so at most one line can fit on a page.
    const std::int32_t narrowLineWidth = 60 * metrics.horizontalAdvance(u'w');
    const PageRect area{0, 0, narrowLineWidth, metrics.height()};
    EXPECT_EQ(PaintPage(Source(), canvas, 1, area), 2);
    try {
        PaintPage(Source(), canvas, 2, area);
        // Reaching this line means page 2 returned normally, which this case counts as a failure.
        ADD_FAILURE() << "page 2 drew a line";
    } catch (const EHexEditor& error) {
        EXPECT_STREQ(error.what(), "Printing Failed");
    }
}

TEST_F(PrintEngineTest, TimersRunWhileAPageRenders) {
    LoadBytes(core, Counting(4096));
    bool rendering = false;
    bool firedWhileRendering = false;
    // A zero-delay timer can only fire while the event loop runs; rendering is true only around
    // RenderPage, so the flag shows the timer ran inside that call.
    QTimer::singleShot(0, [&] { firedWhileRendering = rendering; });
    rendering = true;
    RenderPage(Source(), 1);
    rendering = false;
    EXPECT_TRUE(firedWhileRendering);
}

TEST_F(PrintEngineTest, RenderedPageHasThePrinterPageSize) {
    LoadBytes(core, Counting(4096));
    const RenderedPage rendered = RenderPage(Source(), 2);
    // The picture spans the whole printer page, and 4096 bytes need more than two pages; the page
    // after the last must throw.
    EXPECT_EQ(rendered.picture->boundingRect(), QRect(0, 0, 2479, 3508));
    EXPECT_GT(rendered.pageCount, 2);
    EXPECT_THROW(RenderPage(Source(), rendered.pageCount + 1), EHexEditor);
}

TEST_F(PrintEngineTest, PdfOfAPageShowsItsLinesAtTheFontSize) {
    core.NewDocument("/tmp/sample.bin");
    const std::string bytes = "Quillon prints hex pages.";
    LoadBytes(core, {bytes.begin(), bytes.end()});
    options.SetPageHeader("%f||Page %p of %P");
    QTemporaryDir folder;
    // Setting QUILLON_KEEP_PDF keeps the folder, so the file logged below can be inspected.
    folder.setAutoRemove(qEnvironmentVariableIsEmpty("QUILLON_KEEP_PDF"));
    const QString fileName = folder.filePath("page.pdf");
    qInfo("PDF: %s", qPrintable(fileName));
    // The page is recorded into a picture, then replayed on a second PDF printer that writes the
    // file.
    PrintPicture(*RenderPage(Source(), 1).picture, *MakePdfPrinter(fileName));

    QFile pdf(fileName);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
    const std::string text = PdfText(fileName, "-layout");
    EXPECT_TRUE(Contains(text, "sample.bin"));
    EXPECT_TRUE(Contains(text, "Page 1 of 1"));
    // The 25 bytes fill a row of 16 at 0000; the remaining 9, "ex pages.", go on the row at 0010.
    EXPECT_TRUE(Contains(text, "0000: 5175 696C 6C6F 6E20 7072 696E 7473 2068"));
    EXPECT_TRUE(Contains(text, "Quillon prints h"));
    EXPECT_TRUE(Contains(text, "0010: 6578 2070 6167 6573 2E"));

    // The page keeps the physical sizes: a 20 mm left margin and a 10 point font.
    const std::string boxes = PdfText(fileName, "-bbox");
    const std::smatch word = WordBox(boxes, "0000:");
    ASSERT_FALSE(word.empty()) << boxes;
    // A 20 mm margin is 20 / 25.4 * 72, about 56.7 points; this allows half a point either way.
    EXPECT_NEAR(std::stod(word[1]), 20 / 25.4 * 72, 0.5);
    // The word box should be about 11.5 points tall, 1.15 times the 10 point size, within 1.5
    // points.
    EXPECT_NEAR(std::stod(word[3]) - std::stod(word[2]), 10 * 1.15, 1.5);
}

} // namespace
} // namespace quillon
