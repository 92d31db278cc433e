// The print preview as a user drives it: paging, margins, templates, font and printing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPicture>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>

#include "app/print_preview_dialog.h"
#include "editor/widget/hex_editor_ex.h"
#include "editor/widget/print_device.h"
#include "print_test_support.h"

namespace quillon {
namespace {

// Compares the recorded paint commands byte for byte, so two pictures match only when the same
// drawing calls were recorded in the same order.
bool SamePicture(const QPicture& shown, const QPicture& rendered) {
    return shown.size() == rendered.size() &&
           std::equal(shown.data(), shown.data() + shown.size(), rendered.data());
}

// What the user sees written on a control.
QString Caption(QWidget* widget) {
    // Buttons are checked first, so check boxes and tool buttons report their text; spin boxes,
    // line edits and other kinds give an empty caption, which the table below expects for them.
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        return button->text();
    }
    if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        return group->title();
    }
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        return label->text();
    }
    return {};
}

// Runs `answer` on the next modal window once `action` has opened it.
void AnswerModal(const std::function<void(QWidget*)>& answer, const std::function<void()>& action) {
    // Queued before action runs, so it fires inside the event loop of the modal window that action
    // opens; ASSERT_NE here only ends this lambda, not the test.
    QTimer::singleShot(0, [answer] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        answer(modal);
    });
    action();
}

class PrintPreviewDialogTest : public ::testing::Test {
protected:
    // Every test runs with a PDF printer as the current printer and a fixed monospaced editor
    // font, so page counts and rendered pages come out the same from run to run.
    PrintPreviewDialogTest() {
        SetCurrentPrinter(MakePdfPrinter());
        editor = std::make_unique<HexEditorEx>();
        editor->SetFont(QFont("Liberation Mono", 10));
        dialog = std::make_unique<PrintPreviewDialog>(*editor);
    }
    // Destroys the dialog before the editor it was built on, then clears the current printer so
    // the next test does not inherit it.
    ~PrintPreviewDialogTest() override {
        dialog.reset();
        editor.reset();
        SetCurrentPrinter(nullptr);
    }

    // A missing object is recorded as a failure naming it, yet nullptr is still returned; helpers
    // such as PageLabel dereference the result directly.
    template <typename Widget = QWidget> Widget* Find(const char* name) const {
        auto* widget = dialog->findChild<Widget*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QString PageLabel() const { return Find<QLabel>("sSpinEdit1Label")->text(); }
    const QPicture& Shown() const { return Find<PrintViewImage>("PrintView")->Picture(); }
    // True when the preview shows exactly what the editor renders for that 1-based page at the
    // moment of the call.
    bool ShowsPage(int page) const { return SamePicture(Shown(), *editor->RenderPage(page)); }

    // A document of several pages of 10 point lines, offsets of four hexadecimal digits.
    void LoadPages() {
        editor->Core().SetOffsetFormat("1%4!10:|");
        // 16 * 200 = 3200 counting bytes, enough for at least three pages, as the test below
        // asserts.
        LoadBytes(editor->Core(), Counting(16 * 200));
    }

    std::unique_ptr<HexEditorEx> editor;
    std::unique_ptr<PrintPreviewDialog> dialog;
};

TEST_F(PrintPreviewDialogTest, FormControlsWithTheirCaptionsAndHints) {
    EXPECT_EQ(dialog->windowTitle(), "Предварительный просмотр");
    struct Control {
        const char* name;
        const char* caption;
        const char* hint;
    };
    for (const Control& control : {
             Control{"sGroupBox1", "Просмотр", ""},
             Control{"sGroupBox2", "", ""},
             Control{"sGroupBox3", "Вид", ""},
             Control{"sGroupBox4", "Отступ", ""},
             Control{"sGroupBox5", "Текст", ""},
             Control{"sGroupBox6", "Шрифт", ""},
             Control{"sSpinEdit1Label", "Страница [1/1]", ""},
             Control{"sBitBtn1", "Показать", "Показать страницу"},
             Control{"sBitBtn2", "Печать", ""},
             Control{"sBitBtn3", "Выбрать", "Изменить текущий шрифт"},
             Control{"bClose", "Закрыть", ""},
             Control{"sCheckBox1", "На весь экран", "На весь экран"},
             Control{"sCheckBox2", "Пропорционально", "Пропорционально"},
             Control{"sSpinEdit2Label", "Слева", ""},
             Control{"sSpinEdit3Label", "Справа", ""},
             Control{"sSpinEdit5Label", "Сверху", ""},
             Control{"sSpinEdit4Label", "Снизу", ""},
             Control{"sSpinEdit2", "", "Отступ слева"},
             Control{"sSpinEdit3", "", "Отступ справа"},
             Control{"sSpinEdit5", "", "Отступ сверху"},
             Control{"sSpinEdit4", "", "Отступ снизу"},
             Control{"eHeaderLabel", "Текст сверху", ""},
             Control{"eFooterLabel", "Тект снизу", ""},
             Control{"sSpeedButton1", "", "Установить текст сверху страницы"},
             Control{"sSpeedButton2", "", "Установить текст снизу страницы"},
             Control{"lPrintFont", "Имя:\r\nРазмер:\r\nСтиль:", ""},
         }) {
        // Each control is looked up by object name and checked for both its visible caption and
        // its tooltip.
        QWidget* widget = Find(control.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(Caption(widget), control.caption) << control.name;
        EXPECT_EQ(widget->toolTip(), control.hint) << control.name;
    }
    EXPECT_TRUE(Find<QPushButton>("sBitBtn2")->font().bold());
    const auto* page = Find<QSpinBox>("sSpinEdit1");
    EXPECT_EQ(page->minimum(), 1);
    EXPECT_EQ(page->maximum(), 65535);
    EXPECT_EQ(page->value(), 1);
    // Tags count up in the loop's order: sSpinEdit2 is 1, sSpinEdit3 is 2, sSpinEdit5 is 3 and
    // sSpinEdit4 is 4.
    int tag = 1;
    for (const char* margin : {"sSpinEdit2", "sSpinEdit3", "sSpinEdit5", "sSpinEdit4"}) {
        EXPECT_EQ(Find(margin)->property("Tag").toInt(), tag++) << margin;
        EXPECT_EQ(Find<QSpinBox>(margin)->minimum(), 0) << "margins are never negative";
    }
    EXPECT_EQ(Find<QFontDialog>("FontDialog1")->currentFont().pointSize(), 8);
    EXPECT_FALSE(Find<PrintViewImage>("PrintView")->Stretch());
    EXPECT_FALSE(Find<PrintViewImage>("PrintView")->Proportional());
}

// With no bytes there are no pages: the counter reads 0/0, the page spin edit shows 0, the
// navigation group is disabled while Close stays enabled, and nothing is drawn.
TEST_F(PrintPreviewDialogTest, AnEmptyDocumentHasNoPageToShow) {
    dialog->show();
    EXPECT_EQ(PageLabel(), "Страница [0/0]");
    EXPECT_EQ(Find<QSpinBox>("sSpinEdit1")->value(), 0);
    EXPECT_FALSE(Find("sGroupBox2")->isEnabled());
    EXPECT_TRUE(Find("bClose")->isEnabled());
    EXPECT_TRUE(Shown().isNull());
}

TEST_F(PrintPreviewDialogTest, OpeningShowsPageOneAndThePageSpinEditPages) {
    LoadPages();
    const int pages = editor->PageCount();
    ASSERT_GE(pages, 3);
    dialog->show();
    auto* page = Find<QSpinBox>("sSpinEdit1");
    EXPECT_EQ(page->maximum(), pages);
    EXPECT_EQ(page->value(), 1);
    EXPECT_EQ(PageLabel(), QString("Страница [1/%1]").arg(pages));
    EXPECT_TRUE(Find("sGroupBox2")->isEnabled());
    EXPECT_TRUE(ShowsPage(1));

    page->setValue(3);
    EXPECT_EQ(PageLabel(), QString("Страница [3/%1]").arg(pages));
    EXPECT_TRUE(ShowsPage(3));

    // Enter shows the page again with whatever changed meanwhile.
    editor->PrintOptions().SetPageHeader("changed behind the form");
    // Enter renders page 3 again so the header change shows; ShowsPage compares against a render
    // taken now, after the change.
    QTest::keyClick(page, Qt::Key_Return);
    EXPECT_TRUE(ShowsPage(3));
    // The dialog stays open, so Enter in the page spin edit is not taken as a default button
    // press.
    EXPECT_TRUE(dialog->isVisible()) << "Enter in the form presses no button";
}

TEST_F(PrintPreviewDialogTest, OpeningTakesTheMarginsWithoutChangingThem) {
    LoadPages();
    HexPrintOptions& options = editor->PrintOptions();
    options.SetMarginLeft(11);
    options.SetMarginTop(12);
    options.SetMarginRight(13);
    options.SetMarginBottom(14);
    // A copy taken before show and compared with operator== afterwards catches any spin edit that
    // writes its value back while being filled.
    const HexPrintOptions before = options;
    dialog->show();
    EXPECT_EQ(Find<QSpinBox>("sSpinEdit2")->value(), 11);
    // The spin edits do not follow screen order: sSpinEdit5 is the top margin and sSpinEdit3 the
    // right one.
    EXPECT_EQ(Find<QSpinBox>("sSpinEdit5")->value(), 12);
    EXPECT_EQ(Find<QSpinBox>("sSpinEdit3")->value(), 13);
    EXPECT_EQ(Find<QSpinBox>("sSpinEdit4")->value(), 14);
    EXPECT_EQ(options, before);
}

TEST_F(PrintPreviewDialogTest, EachMarginSpinEditSetsItsMarginAndTheCountFollows) {
    LoadPages();
    dialog->show();
    struct Case {
        const char* name;
        // A pointer to the matching getter, so one loop checks each spin edit against its own
        // margin.
        std::int32_t (HexPrintOptions::*margin)() const;
    };
    for (const Case& margin : {Case{"sSpinEdit2", &HexPrintOptions::MarginLeft},
                               Case{"sSpinEdit3", &HexPrintOptions::MarginRight},
                               Case{"sSpinEdit5", &HexPrintOptions::MarginTop},
                               Case{"sSpinEdit4", &HexPrintOptions::MarginBottom}}) {
        Find<QSpinBox>(margin.name)->setValue(40);
        EXPECT_EQ((editor->PrintOptions().*margin.margin)(), 40) << margin.name;
        EXPECT_TRUE(ShowsPage(1)) << margin.name;
    }
    const int pagesBefore = editor->PageCount();
    // A top margin of 120 leaves fewer lines per page, so the same bytes need more pages and the
    // total in the counter follows.
    Find<QSpinBox>("sSpinEdit5")->setValue(120);
    const int pagesAfter = editor->PageCount();
    EXPECT_GT(pagesAfter, pagesBefore);
    EXPECT_EQ(PageLabel(), QString("Страница [1/%1]").arg(pagesAfter));

    // Margins that leave no room for a line: no pages, and the last picture stays.
    const QPicture last = Shown();
    // A bottom margin of 300 together with the top margin of 120 leaves no room for a line: the
    // total becomes 0 while the current page stays 1, and the view keeps its last picture instead
    // of clearing.
    Find<QSpinBox>("sSpinEdit4")->setValue(300);
    EXPECT_EQ(PageLabel(), "Страница [1/0]");
    EXPECT_TRUE(SamePicture(Shown(), last));
}

TEST_F(PrintPreviewDialogTest, TemplatesApplyOnEnterOrTheirButtonOnly) {
    LoadPages();
    dialog->show();
    struct Case {
        const char* edit;
        const char* button;
        const QString& (HexPrintOptions::*text)() const;
    };
    for (const Case& text : {Case{"eHeader", "sSpeedButton1", &HexPrintOptions::PageHeader},
                             Case{"eFooter", "sSpeedButton2", &HexPrintOptions::PageFooter}}) {
        auto* edit = Find<QLineEdit>(text.edit);
        QTest::keyClicks(edit, "Page %p");
        // The template starts empty, so the typed text must not have reached the options yet.
        EXPECT_EQ((editor->PrintOptions().*text.text)(), "") << "typing alone applies nothing";
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ((editor->PrintOptions().*text.text)(), "Page %p");
        EXPECT_TRUE(ShowsPage(1));
        // Enter in a template edit applies it without closing the dialog.
        EXPECT_TRUE(dialog->isVisible());

        // Set without Enter, so only the button click below can apply it.
        edit->setText("%f, стр. %p");
        Find<QToolButton>(text.button)->click();
        EXPECT_EQ((editor->PrintOptions().*text.text)(), "%f, стр. %p");
        EXPECT_TRUE(ShowsPage(1));
    }
}

TEST_F(PrintPreviewDialogTest, TheChosenFontBecomesThePrintFont) {
    LoadPages();
    dialog->show();
    // Builds an answer that accepts the font dialog with the given font.
    const auto choose = [](const QFont& font) {
        return [font](QWidget* modal) {
            auto* fontDialog = qobject_cast<QFontDialog*>(modal);
            ASSERT_NE(fontDialog, nullptr);
            fontDialog->setCurrentFont(font);
            fontDialog->accept();
        };
    };
    AnswerModal(choose(QFont("Liberation Mono", 14)),
                [&] { Find<QPushButton>("sBitBtn3")->click(); });
    EXPECT_EQ(editor->PrintFont().font.family(), "Liberation Mono");
    EXPECT_EQ(editor->PrintFont().font.pointSize(), 14);
    // Choosing a font also stops the editor font being used for printing.
    EXPECT_FALSE(editor->UseEditorFontForPrinting());
    EXPECT_EQ(Find<QLabel>("lPrintFont")->text(),
              "Имя:Liberation Mono\r\nРазмер:14\r\nСтиль:Uncknow");
    EXPECT_TRUE(ShowsPage(1));

    // The dialog starts from its own last choice, whatever the print font is now.
    HexFont other = editor->PrintFont();
    other.font = QFont("DejaVu Sans Mono", 9);
    editor->SetPrintFont(other);
    QFont offered;
    AnswerModal(
        [&](QWidget* modal) {
            auto* fontDialog = qobject_cast<QFontDialog*>(modal);
            ASSERT_NE(fontDialog, nullptr);
            offered = fontDialog->currentFont();
            fontDialog->reject();
        },
        [&] { Find<QPushButton>("sBitBtn3")->click(); });
    EXPECT_EQ(offered.family(), "Liberation Mono");
    EXPECT_EQ(offered.pointSize(), 14);
    // Rejecting the font dialog leaves the print font as set just before.
    EXPECT_EQ(editor->PrintFont().font.family(), "DejaVu Sans Mono") << "cancel changes nothing";
}

class PrintToPdfTest : public PrintPreviewDialogTest {
protected:
    // Clicks Print and hands the file dialog it opens to answer; the object name PdfFileDialog
    // shows the print went to a PDF file chooser.
    void PrintAnswering(const std::function<void(QFileDialog*)>& answer) {
        AnswerModal(
            [answer](QWidget* modal) {
                auto* files = qobject_cast<QFileDialog*>(modal);
                ASSERT_NE(files, nullptr);
                EXPECT_EQ(files->objectName(), "PdfFileDialog");
                answer(files);
            },
            [&] { Find<QPushButton>("sBitBtn2")->click(); });
    }
    static void Save(QFileDialog* files, const QString& fileName) {
        files->selectFile(fileName);
        static_cast<QDialog*>(files)->accept();
    }

    QTemporaryDir folder;
};

TEST_F(PrintToPdfTest, WithoutAPrinterThePageOnViewGoesToTheChosenPdfFile) {
    LoadPages();
    dialog->show();
    // Page 2 is on view when Print is clicked, so page 2 alone should be printed.
    Find<QSpinBox>("sSpinEdit1")->setValue(2);
    const QString fileName = folder.filePath("page two.pdf");
    PrintAnswering([&](QFileDialog* files) { Save(files, fileName); });

    QProcess text;
    // Needs pdftotext on the PATH; -layout keeps the offset column in place and "-" sends the text
    // to standard output.
    text.start("pdftotext", {"-layout", fileName, "-"});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_FALSE(printed.contains("0000:")) << "page 1 was not printed";
    // pdftotext ends each page with a form feed, so a single one means a single page.
    EXPECT_EQ(printed.count('\f'), 1) << "one page per job";
    // The four characters before the first colon are the first line's offset, for example "00F0"
    // is 240, a multiple of 16 above 0, so the page printed does not start at the first line.
    const qsizetype firstOffset = printed.indexOf(':');
    ASSERT_GE(firstOffset, 4);
    const QString offset = printed.mid(firstOffset - 4, 4);
    EXPECT_EQ(offset.toInt(nullptr, 16) % 16, 0) << offset.toStdString();
    EXPECT_GT(offset.toInt(nullptr, 16), 0);
}

TEST_F(PrintToPdfTest, CancellingTheFileDialogPrintsNothing) {
    LoadPages();
    dialog->show();
    PrintAnswering([](QFileDialog* files) { files->reject(); });
    // Cancelling leaves the temporary folder without any file.
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

TEST_F(PrintToPdfTest, AFileThatCannotBeWrittenIsReported) {
    LoadPages();
    dialog->show();
    QString message;
    PrintAnswering([&](QFileDialog* files) {
        // Queued before Save accepts the file dialog, this catches the message box that the failed
        // write opens, keeps its text and closes it.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            message = box->text();
            box->accept();
        });
        // The folder does not exist, so the PDF cannot be created.
        Save(files, folder.filePath("no such folder/page.pdf"));
    });
    // The message opens with the error word and CR LF, then names the file.
    EXPECT_TRUE(message.startsWith("Ошибка \r\n")) << message.toStdString();
    EXPECT_TRUE(message.contains("page.pdf")) << message.toStdString();
}

TEST_F(PrintPreviewDialogTest, ViewCheckBoxesStretchAndKeepProportions) {
    LoadPages();
    dialog->resize(700, 700);
    dialog->show();
    auto* view = Find<PrintViewImage>("PrintView");
    // The page's bounding rectangle, used below for its aspect ratio.
    const QRect page = Shown().boundingRect();
    // Unstretched, the A4 page (the whole sheet of the PDF printer) keeps its paper size.
    constexpr double kMillimetresPerInch = 25.4;
    EXPECT_EQ(view->DestRect().topLeft(), QPointF(0, 0));
    // Pixels over dots per inch give inches and times 25.4 give millimetres, for example 794 px at
    // 96 dpi is about 210 mm.
    EXPECT_NEAR(view->DestRect().width() / view->logicalDpiX() * kMillimetresPerInch, 210, 0.5);
    EXPECT_NEAR(view->DestRect().height() / view->logicalDpiY() * kMillimetresPerInch, 297, 0.5);

    Find<QCheckBox>("sCheckBox1")->setChecked(true);
    EXPECT_TRUE(view->Stretch());
    // Stretch alone fills the whole client area, whatever the page's shape.
    EXPECT_EQ(view->DestRect(), QRectF(view->rect()));

    Find<QCheckBox>("sCheckBox2")->setChecked(true);
    EXPECT_TRUE(view->Proportional());
    const QRectF kept = view->DestRect();
    // Proportional keeps the page's aspect ratio and fits the page inside the client area.
    EXPECT_NEAR(kept.width() / kept.height(), double(page.width()) / page.height(), 0.01);
    EXPECT_TRUE(QRectF(view->rect()).contains(kept));
}

// For a 400 by 800 picture in a 200 by 200 view, stretch alone fills 200 by 200, and proportional
// scales by the smaller ratio, min(200/400, 200/800) = 0.25, giving 100 by 200. Without stretch,
// proportional only shrinks, so in 1000 by 1000 the page stays 400 by 800; with stretch it grows
// by min(2.5, 1.25) = 1.25 to 500 by 1000.
TEST(PrintViewImageTest, DestinationFollowsStretchAndProportional) {
    QPicture picture;
    picture.setBoundingRect(QRect(0, 0, 400, 800));
    struct Case {
        bool stretch;
        bool proportional;
        QSize client;
        QRectF expected;
    };
    for (const Case& view : {
             Case{false, false, {200, 200}, {0, 0, 400, 800}},
             Case{true, false, {200, 200}, {0, 0, 200, 200}},
             Case{true, true, {200, 200}, {0, 0, 100, 200}},
             Case{false, true, {200, 200}, {0, 0, 100, 200}},
             Case{false, true, {1000, 1000}, {0, 0, 400, 800}},
             Case{true, true, {1000, 1000}, {0, 0, 500, 1000}},
         }) {
        PrintViewImage image;
        image.resize(view.client);
        image.SetPicture(picture);
        image.SetStretch(view.stretch);
        image.SetProportional(view.proportional);
        EXPECT_EQ(image.DestRect(), view.expected) << view.stretch << view.proportional;
    }
}

TEST_F(PrintPreviewDialogTest, CloseClosesTheForm) {
    dialog->show();
    // Close hides the dialog.
    Find<QPushButton>("bClose")->click();
    EXPECT_FALSE(dialog->isVisible());
}

} // namespace
} // namespace quillon
