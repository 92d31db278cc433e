// Copy, cut and paste through the clipboard of one process.
#include <fcntl.h>
#include <unistd.h>

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

#include "clipboard_test_support.h"
#include "editor/core/hex_error.h"
#include "editor/core/undo_storage.h"
#include "editor/widget/clipboard_placement.h"
#include "editor/widget/hex_data_object.h"

namespace quillon {
namespace {

// Wraps bytes in the editor's own clipboard block format, so a test can put a block on the
// clipboard as if another editor had copied it.
QByteArray EditorBlock(const ByteVector& bytes) {
    return MakeEditorBlock(ToQBytes(bytes));
}

// The bytes of the editor block on the clipboard; none when it holds no block.
ByteVector ClipboardBlock() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // Decodes as an editor block with little-endian order. A block whose header or length does not
    // fit decodes to an empty vector, so an empty result cannot tell a bad block from no block.
    return data != nullptr ? MediumToBytes(data->data(kEditorBlockMime), EditorClipFormat, false)
                           : ByteVector();
}

void PutText(const QString& text) {
    // QClipboard takes ownership of the object passed to setMimeData, so it is created with new
    // and never deleted here.
    auto* data = new QMimeData;
    data->setText(text);
    QGuiApplication::clipboard()->setMimeData(data);
}

void PutFiles(const QStringList& paths) {
    // release() hands the list's ownership from the unique_ptr to the clipboard.
    QGuiApplication::clipboard()->setMimeData(FileListData(paths).release());
}

// Collects the item texts of the dialog's FormatList widget in display order, so a test can
// compare the offered formats by their display names. The child is dereferenced unchecked, so the
// dialog must have it.
QStringList ListedFormats(const FormatSelDialog& dialog) {
    const auto* list = dialog.findChild<QListWidget*>(QStringLiteral("FormatList"));
    QStringList names;
    for (int i = 0; i < list->count(); ++i) {
        names.append(list->item(i)->text());
    }
    return names;
}

// Changing the current row changes the dialog's selected format, which also enables or disables
// the hex-text box.
void SelectRow(FormatSelDialog& dialog, int row) {
    dialog.findChild<QListWidget*>(QStringLiteral("FormatList"))->setCurrentRow(row);
}

QCheckBox& HexTextBox(FormatSelDialog& dialog) {
    return *dialog.findChild<QCheckBox*>(QStringLiteral("HexTextBox"));
}

// Clicking OK accepts the dialog with the format of the current row.
void PressOk(FormatSelDialog& dialog) {
    dialog.findChild<QPushButton*>(QStringLiteral("OkButton"))->click();
}

using ExchangeTest = ClipboardTest;

TEST_F(ExchangeTest, CopyAndPasteCarryEveryByteValue) {
    // Stores 255 down to 0, so every byte value appears once and no byte equals its own index.
    ByteVector all(256);
    for (int i = 0; i < 256; ++i) {
        all[i] = static_cast<std::uint8_t>(255 - i);
    }
    Load(all);
    Select(0, 255);
    ASSERT_TRUE(exchange->CopyToClipboard());
    EXPECT_TRUE(exchange->OwnsClipboard());

    // A second, independent core and exchange read what the fixture's exchange copied, as a
    // separate editor would.
    HexEditorCore other;
    other.SetFontMetrics(8, 14);
    other.SetViewportSize(1000, 400);
    ClipboardExchange otherExchange(other, nullptr);
    LoadBytes(other, kFour);
    // Puts the caret at position 2 of kFour, between 0x11 and 0x22, which is where the expected
    // vector below splices in the 256 bytes.
    other.MoveCaretToCell(other.PositionToCell(2, false));
    // Any format dialog that opens is rejected, which would make the paste fail. Seen() reports
    // whether one opened at all.
    const FormatDialogAnswer noDialog([](FormatSelDialog& dialog) { dialog.reject(); });
    ASSERT_TRUE(otherExchange.PasteFromClipboard());
    EXPECT_FALSE(noDialog.Seen()) << "the editor block wins over text without asking";

    ByteVector expected{0x00, 0x11};
    expected.insert(expected.end(), all.begin(), all.end());
    expected.insert(expected.end(), {0x22, 0x33});
    EXPECT_EQ(DocumentBytes(other), expected);
    // The paste becomes a single undo step under this name.
    EXPECT_EQ(other.UndoStorage().CurrentDescription(), "Paste from Clipboard");
}

TEST_F(ExchangeTest, CopiedTextIsTheSelectionUpToItsFirstZero) {
    // The document's file name feeds the name of the file entry offered with the copy, checked
    // below.
    Load({0xCF, 0xF0, 0x00, 0x41}, "/data/image.rom");
    Select(0, 3);
    ASSERT_TRUE(exchange->CopyToClipboard());
    // Text copying stops at the first zero byte, so only 0xCF and 0xF0 become text, here two
    // Cyrillic letters.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Пр");

    // With hex text on and nibbles swapped, each byte is written low digit first. 0xCF becomes
    // "FC", 0xF0 becomes "0F", 0x00 stays "00" and 0x41 becomes "14". The result is "FC0F0014",
    // and unlike plain text it covers the whole selection, zero included.
    exchange->SetClipboardAsHexText(true);
    core.SetSwapNibbles(true);
    ASSERT_TRUE(exchange->CopyToClipboard());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "FC0F0014");
    // The copy also offers one local file, named after the document's base name "image" with a
    // .bin ending instead of .rom.
    const QList<QUrl> urls = QGuiApplication::clipboard()->mimeData()->urls();
    ASSERT_EQ(urls.size(), 1);
    EXPECT_TRUE(urls.front().toLocalFile().endsWith("/Dump of image.bin"));
}

TEST_F(ExchangeTest, BlockAndTextTogetherPasteTheBlockWhateverTheOtherFormats) {
    // Runs once with other formats refused and once with them accepted; the editor block must win
    // both times.
    for (const bool others : {false, true}) {
        Load(kFour);
        exchange->SetSupportsOtherClipFormats(others);
        auto* data = new QMimeData;
        data->setText(QStringLiteral("text"));
        // One object offers both text and a one-byte block. The block is chosen without asking, so
        // 0xEE alone is inserted at caret 0.
        data->setData(kEditorBlockMime, EditorBlock({0xEE}));
        QGuiApplication::clipboard()->setMimeData(data);
        CaretTo(0);
        const FormatDialogAnswer noDialog([](FormatSelDialog& dialog) { dialog.reject(); });
        ASSERT_TRUE(exchange->PasteFromClipboard());
        EXPECT_FALSE(noDialog.Seen());
        EXPECT_EQ(Bytes(), (ByteVector{0xEE, 0x00, 0x11, 0x22, 0x33}));
    }
}

// With other formats off, plain text is not among the accepted formats, so CanPaste is false and
// the paste fails without touching the document.
TEST_F(ExchangeTest, TextIsRefusedWhileOtherFormatsAreNotSupported) {
    Load(kFour);
    exchange->SetSupportsOtherClipFormats(false);
    PutText(QStringLiteral("AB"));
    EXPECT_FALSE(exchange->CanPaste());
    EXPECT_FALSE(exchange->PasteFromClipboard());
    EXPECT_EQ(Bytes(), kFour);

    exchange->SetSupportsOtherClipFormats(true);
    EXPECT_TRUE(exchange->CanPaste());
    // Once other formats are accepted, text qualifies and CF_TEXT is the format a paste would use.
    EXPECT_EQ(exchange->ChosenFormat(ClipUse::Paste), CF_TEXT);
}

TEST_F(ExchangeTest, AFileListPastesTheFirstFilesContents) {
    const TempFolder folder;
    const std::string first = WriteFile(folder.File("first.bin"), {0xF1, 0x00, 0xF2});
    const std::string second = WriteFile(folder.File("second.bin"), {0x99});
    Load(kFour);
    // File lists stay accepted even with other formats off.
    exchange->SetSupportsOtherClipFormats(false);
    PutFiles({QString::fromStdString(first), QString::fromStdString(second)});
    ASSERT_TRUE(exchange->CanPaste());
    CaretTo(1);
    ASSERT_TRUE(exchange->PasteFromClipboard());
    // Only the first file is read. Its three bytes, including the zero, go in at caret 1, and
    // second.bin is ignored.
    EXPECT_EQ(Bytes(), (ByteVector{0x00, 0xF1, 0x00, 0xF2, 0x11, 0x22, 0x33}));
}

TEST_F(ExchangeTest, AFileThatCannotBeOpenedRaisesTheOpenErrorAndChangesNothing) {
    Load(kFour);
    PutFiles({QStringLiteral("/nonexistent/quillon.bin")});
    // CanPaste only looks at the offered format, not at whether the file can be opened, so the
    // failure shows up during the paste.
    ASSERT_TRUE(exchange->CanPaste());
    try {
        exchange->PasteFromClipboard();
        ADD_FAILURE() << "raised nothing";
    } catch (const EFOpenError& error) {
        // The message holds the path, then CRLF, then the system's error text in parentheses.
        EXPECT_EQ(std::string(error.what()),
                  "Cannot open /nonexistent/quillon.bin.\r\n(No such file or directory.)");
    }
    EXPECT_EQ(Bytes(), kFour);
}

TEST_F(ExchangeTest, AFileNoDocumentCanHoldIsRefusedAsTooLarge) {
    const TempFolder folder;
    const std::string huge = WriteFile(folder.File("huge.bin"), {});
    // The file is opened write-only just to extend it; no data is written.
    const int fd = ::open(huge.c_str(), O_WRONLY);
    // 3 << 30 is 3,221,225,472 bytes, set with ftruncate so the disk need not hold the data.
    ASSERT_EQ(::ftruncate(fd, std::int64_t{3} << 30), 0);
    ::close(fd);
    Load(kFour);
    PutFiles({QString::fromStdString(huge)});
    try {
        exchange->PasteFromClipboard();
        ADD_FAILURE() << "raised nothing";
    } catch (const EHexEditor& error) {
        EXPECT_EQ(std::string(error.what()), "Data too large");
    }
    EXPECT_EQ(Bytes(), kFour);
}

// A link drop inserts the local paths as bytes, each followed by a zero. The second path's
// non-ASCII letters become one byte each.
TEST_F(ExchangeTest, ALinkDropInsertsTheFileNamesEachEndedByZero) {
    Load(kFour);
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a")),
                   QUrl::fromLocalFile(QStringLiteral("/tmp/Пб"))});
    // This object never goes to the clipboard, so the test owns and frees it.
    const std::unique_ptr<QMimeData> owned(data);
    ASSERT_TRUE(exchange->FindAcceptedFormat(*data, ClipUse::Drop));
    Qt::DropAction effect = Qt::LinkAction;
    // The site is position 0, not a move inside the document, and its movedHere flag starts false.
    DropSite site{0, false, false};
    ASSERT_TRUE(exchange->InsertFromDataObject(*data, ClipUse::Drop, effect, &site));
    const ByteVector names{'/', 't', 'm', 'p', '/', 'a', 0, '/', 't', 'm', 'p', '/', 0xCF, 0xE1, 0};
    ByteVector expected = names;
    expected.insert(expected.end(), kFour.begin(), kFour.end());
    EXPECT_EQ(Bytes(), expected);
    // The drop keeps the link action it was given.
    EXPECT_EQ(effect, Qt::LinkAction);
}

// One undecodable clipboard medium, with a name used for the test name, the MIME type it is
// offered under, and its raw bytes.
struct ForeignBlockCase {
    const char* name;
    QString mime;
    QByteArray medium;
};

// Lets gtest print the case by its name.
void PrintTo(const ForeignBlockCase& c, std::ostream* out) {
    *out << c.name;
}

class ForeignBlockTest : public ClipboardTest,
                         public ::testing::WithParamInterface<ForeignBlockCase> {};

// The format is recognised, so CanPaste is true. The medium does not decode, so the paste returns
// false, leaves kFour as it was and records no undo step.
TEST_P(ForeignBlockTest, ABlockThatDoesNotFitIsRefusedAndChangesNothing) {
    Load(kFour);
    exchange->SetSupportsOtherClipFormats(true);
    PutOnClipboard(GetParam().mime, GetParam().medium);
    EXPECT_TRUE(exchange->CanPaste());
    EXPECT_FALSE(exchange->PasteFromClipboard());
    EXPECT_EQ(Bytes(), kFour);
    EXPECT_FALSE(core.CanUndo());
}

// A two-byte block is 8 header bytes, a 4-byte length and 2 data bytes, 14 in all. left(13) cuts
// one data byte, so the stated length overruns the data. Replacing byte 4 changes the version
// field. The regedit case states 9 bytes but carries one, and the locale case has one byte where
// two are read.
INSTANTIATE_TEST_SUITE_P(
    Mended, ForeignBlockTest,
    ::testing::Values(ForeignBlockCase{"EditorBlockLongerThanItsData", kEditorBlockMime,
                                       EditorBlock({1, 2}).left(13)},
                      ForeignBlockCase{"EditorBlockOfAnotherVersion", kEditorBlockMime,
                                       EditorBlock({1, 2}).replace(4, 1, "\x02")},
                      ForeignBlockCase{"RegEditLongerThanItsData", "application/x-regedit-hexdata",
                                       QByteArray("\x09\x00\x00\x00\x01", 5)},
                      ForeignBlockCase{"LocaleOfOneByte", "application/x-windows-locale", "\x19"}),
    CaseName());

// One hex-text paste, with its clipboard text, the nibble order and the bytes the document should
// hold afterwards.
struct HexTextCase {
    const char* name;
    QString text;
    bool swapNibbles;
    ByteVector bytes;
};

void PrintTo(const HexTextCase& c, std::ostream* out) {
    *out << c.name;
}

class HexTextPasteTest : public ClipboardTest, public ::testing::WithParamInterface<HexTextCase> {};

// With the hex-text property on, the dialog opens with its box ticked, and OK parses the text as
// hexadecimal digit pairs.
TEST_P(HexTextPasteTest, PastesTheDigitPairs) {
    const HexTextCase& c = GetParam();
    exchange->SetClipboardAsHexText(true);
    core.SetSwapNibbles(c.swapNibbles);
    PutText(c.text);
    ASSERT_TRUE(exchange->CanPaste());
    const FormatDialogAnswer ok([](FormatSelDialog& dialog) {
        EXPECT_TRUE(HexTextBox(dialog).isChecked());
        PressOk(dialog);
    });
    ASSERT_TRUE(exchange->PasteFromClipboard());
    EXPECT_TRUE(ok.Seen());
    EXPECT_EQ(Bytes(), c.bytes);
}

// Anything that is not a hex digit is skipped, even between the two digits of a pair, so "4 1"
// gives 0x41. In "414" the final 4 has no partner and is dropped. With nibbles swapped, "14" is
// read low digit first, giving 0x41.
INSTANTIATE_TEST_SUITE_P(
    Cases, HexTextPasteTest,
    ::testing::Values(HexTextCase{"LineBreaksAreSkipped", "41 42\r\n43", false, {0x41, 0x42, 0x43}},
                      HexTextCase{"AnythingBetweenTheDigitsOfAPair", "4 1", false, {0x41}},
                      HexTextCase{"ALoneLastDigitIsDropped", "414", false, {0x41}},
                      HexTextCase{"EitherCase", "aBcd", false, {0xAB, 0xCD}},
                      HexTextCase{"LowDigitFirst", "1424", true, {0x41, 0x42}}),
    CaseName());

TEST_F(ExchangeTest, TextWithoutADigitPairPastesNothing) {
    exchange->SetClipboardAsHexText(true);
    // "x4" holds only one digit, so no pair forms and the paste reports failure on the still empty
    // document.
    PutText(QStringLiteral("x4"));
    const FormatDialogAnswer ok([](FormatSelDialog& dialog) { PressOk(dialog); });
    EXPECT_FALSE(exchange->PasteFromClipboard());
    EXPECT_EQ(core.DataLength(), 0);
}

TEST_F(ExchangeTest, TheDialogListsTheOfferedTextFormatsAndPreselectsTheLastChoice) {
    // One Cyrillic letter is offered as Text, Unicode Text and OEM Text, in that order, and the
    // first paste preselects Text.
    PutText(QStringLiteral("Ж"));
    const FormatDialogAnswer first([](FormatSelDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Select Data Format");
        EXPECT_EQ(ListedFormats(dialog), (QStringList{"Text", "Unicode Text", "OEM Text"}));
        EXPECT_EQ(dialog.SelectedFormat(), CF_TEXT);
        // Row 2 is OEM Text, which turns the letter into the single byte 0x86 and is remembered as
        // the last choice.
        SelectRow(dialog, 2);
        PressOk(dialog);
    });
    ASSERT_TRUE(exchange->PasteFromClipboard());
    EXPECT_EQ(Bytes(), (ByteVector{0x86}));
    EXPECT_EQ(LastChosenFormat(), CF_OEMTEXT);

    CaretTo(0);
    // The second dialog preselects the remembered OEM Text. Choosing Unicode Text instead inserts
    // the letter at caret 0 as two bytes, low byte first.
    const FormatDialogAnswer second([](FormatSelDialog& dialog) {
        EXPECT_EQ(dialog.SelectedFormat(), CF_OEMTEXT);
        SelectRow(dialog, 1);
        PressOk(dialog);
    });
    ASSERT_TRUE(exchange->PasteFromClipboard());
    EXPECT_TRUE(second.Seen());
    EXPECT_EQ(Bytes(), (ByteVector{0x16, 0x04, 0x86}));
}

// The hex-text box is enabled for Text (row 0) but not for Unicode Text (row 1). Ticking it and
// pressing OK sets the exchange's property permanently and reads "4142" as the two bytes 0x41 and
// 0x42.
TEST_F(ExchangeTest, HexTextCanBeTickedOnlyForTextAndChangesTheProperty) {
    PutText(QStringLiteral("4142"));
    const FormatDialogAnswer answer([](FormatSelDialog& dialog) {
        EXPECT_TRUE(HexTextBox(dialog).isEnabled());
        SelectRow(dialog, 1);
        EXPECT_FALSE(HexTextBox(dialog).isEnabled()) << "Unicode Text";
        SelectRow(dialog, 0);
        EXPECT_TRUE(HexTextBox(dialog).isEnabled());
        HexTextBox(dialog).setChecked(true);
        PressOk(dialog);
    });
    ASSERT_TRUE(exchange->PasteFromClipboard());
    EXPECT_TRUE(exchange->ClipboardAsHexText());
    EXPECT_EQ(Bytes(), (ByteVector{0x41, 0x42}));
}

// A rejected dialog fails the paste, leaves the bytes as they were and records no chosen format,
// which stays -1.
TEST_F(ExchangeTest, CancellingTheDialogRefusesThePaste) {
    Load(kFour);
    PutText(QStringLiteral("AB"));
    const FormatDialogAnswer cancel([](FormatSelDialog& dialog) { dialog.reject(); });
    EXPECT_FALSE(exchange->PasteFromClipboard());
    EXPECT_TRUE(cancel.Seen());
    EXPECT_EQ(Bytes(), kFour);
    EXPECT_EQ(LastChosenFormat(), -1);
}

TEST_F(ExchangeTest, TheDialogIsAQuarterOfTheScreen) {
    // The dialog is sized from the primary screen with integer division. On a 1920 by 1080 screen
    // it would be 480 by 270, with 16-pixel side margins, an 8-pixel bottom margin and an OK
    // button 208 pixels wide.
    const FormatSelDialog dialog({CF_TEXT, CF_OEMTEXT}, false, nullptr);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(dialog.size(), QSize(screen.width() / 4, screen.height() / 4));
    const auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("OkButton"));
    const auto* cancel = dialog.findChild<QPushButton*>(QStringLiteral("CancelButton"));
    EXPECT_EQ(ok->geometry().left(), 16);
    EXPECT_EQ(cancel->geometry().right() + 1, dialog.width() - 16);
    EXPECT_EQ(ok->width(), dialog.width() / 2 - 32);
    EXPECT_EQ(ok->geometry().bottom() + 1, dialog.height() - 8);
    EXPECT_TRUE(ok->isDefault());
    EXPECT_TRUE(ok->isEnabled());
}

TEST_F(ExchangeTest, PastedLengthsAreRoundedDownToWholeUnits) {
    // With 2-byte units a pasted length is rounded down to a multiple of 2. So 3 bytes paste as 2,
    // and 1 byte rounds to 0 and is refused.
    core.SetBytesPerUnit(2);
    PutOnClipboard(kEditorBlockMime, EditorBlock({0xA1, 0xA2, 0xA3}));
    ASSERT_TRUE(exchange->PasteFromClipboard());
    EXPECT_EQ(Bytes(), (ByteVector{0xA1, 0xA2}));

    PutOnClipboard(kEditorBlockMime, EditorBlock({0xB1}));
    EXPECT_FALSE(exchange->PasteFromClipboard());
    EXPECT_EQ(Bytes(), (ByteVector{0xA1, 0xA2}));
}

// With the size locked, the caret at 4 in six bytes leaves room for 2, so only 0xA1 and 0xA2
// overwrite positions 4 and 5.
TEST_F(ExchangeTest, WhileTheSizeIsLockedPasteOverwritesUpToTheEnd) {
    Load({0, 1, 2, 3, 4, 5});
    core.SetNoSizeChange(true);
    CaretTo(4);
    PutOnClipboard(kEditorBlockMime, EditorBlock({0xA1, 0xA2, 0xA3, 0xA4}));
    ASSERT_TRUE(exchange->PasteFromClipboard());
    EXPECT_EQ(Bytes(), (ByteVector{0, 1, 2, 3, 0xA1, 0xA2}));
}

// An empty document has nothing to copy. It accepts a paste only while its size may grow, since a
// locked size leaves nothing to overwrite.
TEST_F(ExchangeTest, WhatMayBeCopiedCutAndPasted) {
    PutOnClipboard(kEditorBlockMime, EditorBlock({0xA1}));
    EXPECT_FALSE(exchange->CanCopy()) << "empty document";
    EXPECT_TRUE(exchange->CanPaste());
    core.SetNoSizeChange(true);
    EXPECT_FALSE(exchange->CanPaste()) << "empty document with a locked size";
    core.SetNoSizeChange(false);

    Load(kFour);
    CaretTo(1);
    EXPECT_FALSE(exchange->CanCopy()) << "no selection";
    EXPECT_FALSE(exchange->CanCut());
    EXPECT_FALSE(exchange->CopyToClipboard());
    Select(1, 2);
    EXPECT_TRUE(exchange->CanCopy());
    EXPECT_TRUE(exchange->CanCut());

    // A read-only view still allows copying, but refuses cutting and pasting. A failed cut leaves
    // the bytes alone.
    core.SetReadOnlyView(true);
    EXPECT_TRUE(exchange->CanCopy());
    EXPECT_FALSE(exchange->CanCut());
    EXPECT_FALSE(exchange->CanPaste());
    EXPECT_FALSE(exchange->CutToClipboard());
    EXPECT_EQ(Bytes(), kFour);
    core.SetReadOnlyView(false);

    // A locked size forbids cutting, which would shrink the document, but still allows pasting,
    // which overwrites.
    core.SetNoSizeChange(true);
    EXPECT_FALSE(exchange->CanCut());
    EXPECT_TRUE(exchange->CanPaste());
}

// Cut puts 0x11 and 0x22 on the clipboard, then deletes them, and one undo restores all four
// bytes.
TEST_F(ExchangeTest, CutCopiesThenDeletesAsOneNamedStep) {
    Load(kFour);
    Select(1, 2);
    ASSERT_TRUE(exchange->CutToClipboard());
    EXPECT_EQ(Bytes(), (ByteVector{0x00, 0x33}));
    EXPECT_EQ(core.UndoStorage().CurrentDescription(), "Cut to Clipboard");
    EXPECT_EQ(ClipboardBlock(), (ByteVector{0x11, 0x22}));
    ASSERT_TRUE(core.Undo());
    EXPECT_EQ(Bytes(), kFour);
}

// Counts how often the clipboard is asked what it offers.
class CountingMimeData : public QMimeData {
public:
    // Puts a one-byte editor block on the object, so that a paste is possible from it.
    explicit CountingMimeData(int& queries) : queries_(queries) {
        setData(kEditorBlockMime, EditorBlock({1}));
    }
    // Each call counts as one query of what the clipboard offers. The count goes into the caller's
    // int through the reference, which must outlive this object.
    QStringList formats() const override {
        ++queries_;
        return QMimeData::formats();
    }

private:
    int& queries_;
};

// CanPaste inspects the clipboard once and reuses its answer until the contents change, so ten
// more calls add no queries.
TEST_F(ExchangeTest, CanPasteLooksAtTheClipboardOnlyAfterItChanged) {
    int queries = 0;
    QGuiApplication::clipboard()->setMimeData(new CountingMimeData(queries));
    EXPECT_TRUE(exchange->CanPaste());
    const int afterFirst = queries;
    EXPECT_GT(afterFirst, 0);
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(exchange->CanPaste());
    }
    EXPECT_EQ(queries, afterFirst);

    // Each new clipboard content is examined afresh: text with other formats off gives false, and
    // a new block gives true again.
    PutText(QStringLiteral("x"));
    exchange->SetSupportsOtherClipFormats(false);
    EXPECT_FALSE(exchange->CanPaste());
    PutOnClipboard(kEditorBlockMime, EditorBlock({1}));
    EXPECT_TRUE(exchange->CanPaste());
}

TEST_F(ExchangeTest, ReleasingTheClipboardEmptiesItOrLeavesTheCopy) {
    Load(kFour);
    Select(0, 1);
    ASSERT_TRUE(exchange->CopyToClipboard());
    // Releasing with true keeps the copy and the ownership, while releasing with false empties the
    // clipboard and gives up ownership.
    exchange->ReleaseClipboard(true);
    EXPECT_TRUE(exchange->OwnsClipboard());
    exchange->ReleaseClipboard(false);
    EXPECT_FALSE(exchange->OwnsClipboard());
    EXPECT_TRUE(ClipboardBlock().empty());

    ASSERT_TRUE(exchange->CopyToClipboard());
    // Another owner replacing the clipboard ends this exchange's ownership, and a later release
    // leaves that owner's text in place.
    PutText(QStringLiteral("someone else's"));
    EXPECT_FALSE(exchange->OwnsClipboard());
    exchange->ReleaseClipboard(false);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "someone else's");
}

TEST_F(ExchangeTest, AtShutDownTheCopySurvivesOnlyWhenFlushed) {
    // The exchange is destroyed with flushing off and then on. Only a flushed copy of 0x11
    // survives it.
    for (const bool flush : {false, true}) {
        Load(kFour);
        Select(1, 1);
        exchange->SetFlushClipboardAtShutDown(flush);
        ASSERT_TRUE(exchange->CopyToClipboard());
        exchange.reset();
        EXPECT_EQ(ClipboardBlock(), flush ? ByteVector{0x11} : ByteVector{});
        // A fresh exchange is needed for the next round and for the fixture's own teardown.
        exchange = std::make_unique<ClipboardExchange>(core, nullptr);
    }
}

} // namespace
} // namespace quillon
