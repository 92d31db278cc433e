/*
 * Drives the real main window against simulated P2K phones in a PhoneRack, with fake modems, disks
 * and hot-plug source, and checks the bytes each phone holds and the commands it got. The
 * constructor plugs the phones and lists the other devices before building the window, so every
 * test starts with current phone lists. Opening goes through the phone open dialog, filled by a
 * zero-delay timer that fires inside its modal loop; saving is a plain trigger. Device changes are
 * made on the rack and then announced by calling the hot-plug handler by hand, and faults are set
 * per phone before the step that should meet them.
 */
#include "app/main_window_fixture.h"
#include "app/phone_commands.h"
#include "app/phone_components.h"
#include "editor/core/hex_memory_stream.h"
#include "editor/widget/hex_editor_ex.h"

#include "phone_rack.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace quillon::app::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The exact error texts the prompts must show.
const char* const kReadFailed = "Ошибка! Не удалось прочитать данные с телефона";
const char* const kWriteFailed = "Ошибка! Не удалось записать данные в телефон";
const char* const kNotConnected = "Ошибка! Телефон не подключён";

// Byte i is the low 8 bits of i*13 + i/256 + 5: byte 0 is 5, byte 1 is 18 and byte 256 is 6, so
// the i/256 term keeps each 256-byte block from repeating the one before.
Bytes Pattern(std::size_t size) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 13 + i / 256 + 5);
    }
    return bytes;
}

Bytes BytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

// The real main window over two simulated P2K phones (an E398 in line 1 and a V3x in line 2),
// two modems and two disks.
class MainWindowPhoneTest : public MainWindowTest {
protected:
    MainWindowPhoneTest() {
        e398 = &rack.Plug(1, "E398");
        v3x = &rack.Plug(2, "V3x");
        // Instances 11 and 12 are listed as modems and 21 and 22 as disks, beside the two P2K
        // phones.
        for (const std::uint32_t devInst : {11u, 12u}) {
            rack.source.present[DeviseFamily::ATModem].push_back(
                fake::PhoneDevise(devInst, DeviseFamily::ATModem));
        }
        for (const std::uint32_t devInst : {21u, 22u}) {
            rack.source.present[DeviseFamily::MassStorage].push_back(
                fake::PhoneDevise(devInst, DeviseFamily::MassStorage));
        }
        services.devices = &rack.source;
        services.hotPlug = &hotPlug;
        services.usb = &rack;
        services.modem = &modems;
        services.scsi = &disks;
        // The window is built last, once every service is set.
        Window();
    }
    // The window lets go of the phones before they go.
    ~MainWindowPhoneTest() override { window.reset(); }

    Bytes DocumentBytes() {
        const auto length = static_cast<std::size_t>(Core().DataLength());
        // An empty document gives empty bytes without reading Data().
        return length == 0 ? Bytes{} : Bytes(Core().Data(), Core().Data() + length);
    }
    const DocumentSource& Source() { return Window().Documents().Source(); }
    // The prompts' error texts as std::string, so gtest compares them with vectors of literals.
    std::vector<std::string> Errors() const {
        std::vector<std::string> errors;
        for (const QString& error : prompts.Errors()) {
            errors.push_back(error.toStdString());
        }
        return errors;
    }

    // Chooses `line` of the phone list and types `name` in the open dialog of `action`.
    void OpenFromDialog(const char* action, int line, const QString& name) {
        QTimer::singleShot(0, &Window(), [this, line, name] {
            PhoneOpenDialog& dialog = Window().PhoneSide()->Dialog();
            dialog.findChild<QComboBox*>("sComboBox1")->setCurrentIndex(line);
            dialog.findChild<QLineEdit*>("sEdit1")->setText(name);
            dialog.findChild<QPushButton*>("sBitBtn2")->click();
            if (dialog.isVisible()) {
                dialog.findChild<QPushButton*>("sBitBtn1")->click();
            }
        });
        Trigger(action);
    }

    // Typed hex digits overwrite the byte at offset 0: "56" turns "E398" into "V398", and "41"
    // puts an "A" there.
    void TypeOverFirstByte(const char* digits) {
        Core().SetSelectionStart(0);
        QTest::keyClicks(&Window().Editor(), digits);
    }

    // The commands the phone received from now on.
    std::size_t Mark(const sim::SimulatedP2KPhone& phone) { return phone.Commands().size(); }
    static std::vector<sim::ReceivedCommand> Since(const sim::SimulatedP2KPhone& phone,
                                                   std::size_t mark) {
        const auto all = phone.Commands();
        // mark is added to begin(), so it must not exceed the current command count.
        return {all.begin() + static_cast<std::ptrdiff_t>(mark), all.end()};
    }
    static std::vector<std::uint32_t> WriteCounts(const std::vector<sim::ReceivedCommand>& sent) {
        std::vector<std::uint32_t> counts;
        for (const auto& command : sent) {
            // Keeps commands with code 0x4A whose payload has at least 8 bytes and byte 3 equal to
            // 2, and reads bytes 6 and 7 as a big-endian count: 0x03 then 0xE8 gives 1000.
            if (command.code == 0x4A && command.payload.size() >= 8 && command.payload[3] == 2) {
                counts.push_back((std::uint32_t{command.payload[6]} << 8) | command.payload[7]);
            }
        }
        return counts;
    }

    PhoneRack rack;
    // Both point into rack, which owns the phones.
    sim::SimulatedP2KPhone* e398 = nullptr;
    sim::SimulatedP2KPhone* v3x = nullptr;
    fake::HotPlugSource hotPlug;
    fake::ModemPortDriver modems;
    fake::ScsiDriver disks;
};

TEST_F(MainWindowPhoneTest, OpenTheModelSeemEditItAndSaveItBack) {
    OpenFromDialog("M1_File_Open_Phone_Seem", 1, "0117_0001");
    ASSERT_EQ(Source().Kind(), hodPhoneSeem);
    // The simulated seem 0117_0001 holds the phone's model name.
    EXPECT_EQ(DocumentBytes(), BytesOf("E398"));
    EXPECT_EQ(Window().Documents().Facts().info.shownName, "0117_0001");
    EXPECT_TRUE(Window().Actions().Action("M1_File_Save")->isEnabled());

    TypeOverFirstByte("56");
    ASSERT_EQ(DocumentBytes(), BytesOf("V398"));
    const std::size_t mark = Mark(*e398);
    Trigger("M1_File_Save");

    const auto sent = Since(*e398, mark);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].code, 0x2F);
    // One command 0x2F carries the name's groups 0117 and 0001 as bytes, then a four-byte
    // big-endian length of 4, then the data.
    EXPECT_EQ(sent[0].payload, (Bytes{0x01, 0x17, 0x00, 0x01, 0, 0, 0, 4, 'V', '3', '9', '8'}));
    EXPECT_EQ(e398->Seem(0x0117, 0x0001), BytesOf("V398"));
    EXPECT_FALSE(Core().IsModified());
    EXPECT_TRUE(Errors().empty());
    EXPECT_TRUE(v3x->Commands().size() <= 1u); // its model read for the list, nothing else
}

TEST_F(MainWindowPhoneTest, PhoneFilesKeepEveryByte) {
    for (const std::size_t size : {8000u, 4001u}) {
        v3x->SetFile("/a/b/c.txt", Pattern(size));
        OpenFromDialog("M1_File_Open_Phone_File", 2, "/a/b/c.txt");
        EXPECT_EQ(Source().Kind(), hodPhoneFile) << size;
        EXPECT_EQ(DocumentBytes(), Pattern(size)) << size;
        EXPECT_EQ(Window().Documents().Facts().info.shownName, "c.txt");
        EXPECT_EQ(Window().Documents().Facts().info.folder, "/a/b");
    }
    EXPECT_TRUE(Errors().empty());
}

TEST_F(MainWindowPhoneTest, SavingAPhoneFileWritesChunksOf1000) {
    e398->SetFile("/a/d.bin", Pattern(2500));
    OpenFromDialog("M1_File_Open_Phone_File", 1, "/a/d.bin");
    TypeOverFirstByte("00");
    const std::size_t mark = Mark(*e398);

    Trigger("M1_File_Save");

    // 2500 bytes go out as two full chunks of 1000 and a last one of 500.
    EXPECT_EQ(WriteCounts(Since(*e398, mark)), (std::vector<std::uint32_t>{1000, 1000, 500}));
    Bytes expected = Pattern(2500);
    expected[0] = 0;
    EXPECT_EQ(e398->File("/a/d.bin"), expected);
    EXPECT_FALSE(Core().IsModified());
}

TEST_F(MainWindowPhoneTest, ReadThatFailsHalfWayKeepsThePreviousDocument) {
    OpenFromDialog("M1_File_Open_Phone_Seem", 1, "0117_0001");
    e398->SetFile("/a/big.bin", Pattern(12000));
    sim::PhoneFaults faults;
    // The transfer budget grows with the commands already sent, so the phone goes away partway
    // through reading the 12000-byte file.
    faults.transfersBeforeGone = static_cast<long>(Mark(*e398) * 3 + 3 + 3 + 1);
    e398->SetFaults(faults);

    OpenFromDialog("M1_File_Open_Phone_File", 1, "/a/big.bin");

    EXPECT_EQ(Errors(), std::vector<std::string>{kReadFailed});
    // The failed read leaves the seem document and its source in place.
    EXPECT_EQ(Source().Kind(), hodPhoneSeem);
    EXPECT_EQ(Source().Name(), "0117_0001");
    EXPECT_EQ(DocumentBytes(), BytesOf("E398"));
}

TEST_F(MainWindowPhoneTest, BadSeemNameOpensNothing) {
    OpenFromDialog("M1_File_Open_Phone_Seem", 1, "XXXX_YYYY");
    EXPECT_EQ(Errors(), std::vector<std::string>{"Ошибка! Не правильный формат имени сиим"});
    // A malformed name shows one error and leaves no document, so Save stays disabled.
    EXPECT_EQ(Source().Kind(), hodNone);
    EXPECT_FALSE(Window().Actions().Action("M1_File_Save")->isEnabled());
}

TEST_F(MainWindowPhoneTest, SaveToAPhoneThatIsGoneWritesNothing) {
    OpenFromDialog("M1_File_Open_Phone_Seem", 2, "0117_0001");
    TypeOverFirstByte("41");
    rack.Unplug(2);
    hotPlug.handler(DeviseFamily::P2K, DeviceChangeKind::Removal);
    const std::size_t mark = Mark(*v3x);

    // Once the removal is announced, the save finds the phone gone: it sends nothing and the
    // document stays modified.
    Trigger("M1_File_Save");

    EXPECT_EQ(Errors(), std::vector<std::string>{kNotConnected});
    EXPECT_TRUE(Since(*v3x, mark).empty());
    EXPECT_EQ(v3x->Seem(0x0117, 0x0001), BytesOf("V3x"));
    EXPECT_TRUE(Core().IsModified());
}

TEST_F(MainWindowPhoneTest, SaveFollowsThePhoneWhenTheListChanges) {
    OpenFromDialog("M1_File_Open_Phone_Seem", 2, "0117_0001");
    TypeOverFirstByte("41");
    // The E398 leaves and a third phone takes the second line.
    rack.Unplug(1);
    hotPlug.handler(DeviseFamily::P2K, DeviceChangeKind::Removal);
    sim::SimulatedP2KPhone& third = rack.Plug(3, "K1");
    hotPlug.handler(DeviseFamily::P2K, DeviceChangeKind::Arrival);
    const std::size_t mark = Mark(third);

    Trigger("M1_File_Save");

    // The save reaches the V3x itself, not whatever now sits on its list line: "V3x" becomes "A3x"
    // and the K1 gets nothing.
    EXPECT_EQ(v3x->Seem(0x0117, 0x0001), BytesOf("A3x"));
    EXPECT_TRUE(Since(third, mark).empty());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(MainWindowPhoneTest, FailedWriteLeavesTheDocumentModified) {
    OpenFromDialog("M1_File_Open_Phone_Seem", 1, "0117_0001");
    TypeOverFirstByte("41");
    sim::PhoneFaults faults;
    // Every send fails with EPIPE, so the write error is shown and neither the phone's data nor
    // the modified flag changes.
    faults.sendErrorCode = EPIPE;
    e398->SetFaults(faults);

    Trigger("M1_File_Save");

    EXPECT_EQ(Errors(), std::vector<std::string>{kWriteFailed});
    EXPECT_TRUE(Core().IsModified());
    EXPECT_EQ(e398->Seem(0x0117, 0x0001), BytesOf("E398"));
}

TEST_F(MainWindowPhoneTest, SaveAsProposesTheSeemNameAndThePhoneFileName) {
    OpenFromDialog("M1_File_Open_Phone_Seem", 1, "0117_0001");
    // No save name is queued, so each Save as only records its proposal.
    Trigger("M1_File_SaveAs");
    e398->SetFile("/a/b/c.txt", Pattern(3));
    OpenFromDialog("M1_File_Open_Phone_File", 1, "/a/b/c.txt");
    Trigger("M1_File_SaveAs");

    ASSERT_EQ(prompts.proposals.size(), 2u);
    // A seem proposes its name plus .seem and no folder; a phone file proposes its own name.
    EXPECT_EQ(prompts.proposals[0].fileName, "0117_0001.seem");
    EXPECT_TRUE(prompts.proposals[0].folder.isEmpty());
    EXPECT_EQ(prompts.proposals[1].fileName, "c.txt");
}

TEST_F(MainWindowPhoneTest, ArrivalsSwitchModemsAndDisksAndRefreshTheList) {
    hotPlug.handler(DeviseFamily::ATModem, DeviceChangeKind::Arrival);
    hotPlug.handler(DeviseFamily::MassStorage, DeviceChangeKind::Arrival);
    // Each of the two modems gets AT+Mode=8, and each of the two disks gets a command with byte 10
    // set to 8.
    EXPECT_EQ(std::string(modems.state.written.begin(), modems.state.written.end()),
              "AT+Mode=8\r\nAT+Mode=8\r\n");
    ASSERT_EQ(disks.state.commands.size(), 2u);
    EXPECT_EQ(disks.state.commands[0][10], 8);
    EXPECT_EQ(disks.state.commands[1][10], 8);

    rack.Plug(3, "K1");
    hotPlug.handler(DeviseFamily::P2K, DeviceChangeKind::Arrival);
    const auto* list = Window().PhoneSide()->Dialog().findChild<QComboBox*>("sComboBox1");
    // The list holds its header, which counts the three phones, and one line for each phone.
    ASSERT_EQ(list->count(), 4);
    EXPECT_EQ(list->itemText(0), QString::fromUtf8("Выберите телефон [3]"));
    EXPECT_EQ(list->itemText(3), "K1 [#3]");
}

TEST_F(MainWindowPhoneTest, LongReadShowsProgressThatCanCancelIt) {
    PhoneCommands& phone = *Window().PhoneSide();
    // A zero delay shows the progress dialog at once.
    phone.SetProgressDelay(std::chrono::milliseconds(0));
    e398->SetFile("/a/big.bin", Pattern(12000));
    bool modal = false;
    // The timer fires inside the progress dialog's modal loop, checks that it is application modal
    // and cancels it.
    QTimer::singleShot(0, &Window(), [&] {
        auto* progress = Window().findChild<QProgressDialog*>("PhoneProgress");
        ASSERT_NE(progress, nullptr);
        modal = progress->isVisible() && progress->windowModality() == Qt::ApplicationModal;
        progress->cancel();
    });
    HexMemoryStream stream;

    // Identify(0) is the E398; the cancelled read returns false, leaves the stream empty, shows no
    // error and leaves Arrivals not busy.
    EXPECT_FALSE(phone.ReadPhoneFile(phone.Identify(0), "/a/big.bin", stream));

    EXPECT_TRUE(modal);
    EXPECT_EQ(stream.Size(), 0);
    EXPECT_TRUE(Errors().empty());
    EXPECT_FALSE(Window().PhoneSide()->Arrivals().Busy());
}

TEST_F(MainWindowPhoneTest, LongWriteShowsProgressAndRunsToItsEnd) {
    e398->SetFile("/a/d.bin", Pattern(2500));
    OpenFromDialog("M1_File_Open_Phone_File", 1, "/a/d.bin");
    TypeOverFirstByte("00");
    Window().PhoneSide()->SetProgressDelay(std::chrono::milliseconds(0));
    bool shownWithoutCancel = false;
    bool upAfterEscape = false;
    QTimer::singleShot(0, &Window(), [&] {
        auto* progress = Window().findChild<QProgressDialog*>("PhoneProgress");
        ASSERT_NE(progress, nullptr);
        // The write's progress has no cancel button, Escape leaves it up, and even cancel() does
        // not stop the write, which runs to its end.
        shownWithoutCancel =
            progress->isVisible() && progress->findChild<QPushButton*>() == nullptr;
        // Escape must not uncover the window while the write still reads the document.
        QTest::keyClick(progress, Qt::Key_Escape);
        upAfterEscape = progress->isVisible();
        progress->cancel();
    });

    Trigger("M1_File_Save");

    EXPECT_TRUE(shownWithoutCancel);
    EXPECT_TRUE(upAfterEscape);
    Bytes expected = Pattern(2500);
    expected[0] = 0;
    EXPECT_EQ(e398->File("/a/d.bin"), expected);
    EXPECT_TRUE(Errors().empty());
    EXPECT_FALSE(Core().IsModified());
}

TEST_F(MainWindowPhoneTest, DeviceChangesDuringAPhoneTaskWaitForIt) {
    PhoneCommands& phone = *Window().PhoneSide();
    phone.SetProgressDelay(std::chrono::milliseconds(0));
    e398->SetFile("/a/big.bin", Pattern(12000));
    // The removal lands while the read is running; the read still delivers all 12000 bytes, and
    // the list drops the E398 once the task is over.
    QTimer::singleShot(0, &Window(), [&] {
        rack.Unplug(1);
        hotPlug.handler(DeviseFamily::P2K, DeviceChangeKind::Removal);
    });
    HexMemoryStream stream;

    EXPECT_TRUE(phone.ReadPhoneFile(phone.Identify(0), "/a/big.bin", stream));

    EXPECT_EQ(stream.Size(), 12000);
    EXPECT_EQ(Window().Phones()->P2K().DeviseList().Count(), 1);
}

} // namespace
} // namespace quillon::app::testing
