/*
 * Runs the three phone-mode components on their real backends: libusb for P2K, a termios serial
 * port for the AT modem, and SG SCSI for mass storage. All three are routed from the udev hot-plug
 * source, and the testbed plugs simulated phones, modem ports and disks. A test plugs or unplugs
 * through the testbed, then calls Deliver to hand the queued udev events to the components.
 * Afterwards it checks the arrival and removal counters, the device lists, the simulated phone's
 * command and file stores, the emulated disks' SCSI logs and the collected debug reports.
 */
#include "phone/device_change_router.h"
#include "platform/scsi/sg_scsi_driver.h"
#include "platform/serial/termios_modem_port.h"
#include "platform/udev/udev_device_source.h"
#include "platform/udev/udev_hotplug_source.h"
#include "platform/usb/libusb_control_transfer.h"
#include "support/phone_testbed.h"
#include "support/queued_events.h"
#include "support/simulated_phone_usbdevfs.h"

#include <gtest/gtest.h>

#include <array>
#include <poll.h>
#include <unistd.h>

namespace quillon {
namespace {

using namespace device_test;
using Bytes = std::vector<std::uint8_t>;

// Interface strings as phones give them: none of them holds the family text the components look
// for ("Test Command Interface", "Motorola USB Modem", "Disk Drive"); the device source adds it.
constexpr char kP2KInterfaceText[] = "Motorola Test Command";
constexpr char kModemInterfaceText[] = "Motorola Communication Interface";
// An empty interface string: a disk reaches the mass-storage list with no interface text of its
// own.
constexpr char kDiskInterfaceText[] = "";

// One debug report as Collect records it. Defaulted equality and PrintTo let gtest compare whole
// vectors of reports and print them on failure.
struct Report {
    std::string text;
    DebugType type;

    friend bool operator==(const Report&, const Report&) = default;
    friend void PrintTo(const Report& r, std::ostream* out) {
        *out << r.text << " (" << static_cast<int>(r.type) << ")";
    }
};

// The three phone-mode components on the real backends, fed by the udev hot-plug source,
// with a simulated phone behind every device node.
class PhoneComponentsTest : public ::testing::Test {
protected:
    PhoneComponentsTest() {
        // Routing is set up first. Count then assigns each mode's OnArrival and OnRemove, so a
        // test that assigns its own OnArrival drops the counting for that mode.
        RouteDeviceChanges(hotPlug, p2k, at, mmc);
        Count(p2k, DeviseFamily::P2K);
        Count(at, DeviseFamily::ATModem);
        Count(mmc, DeviseFamily::MassStorage);
    }
    // Members are destroyed in reverse order, so mmc, at and p2k die before hotPlug. Clearing the
    // handler first keeps hotPlug from calling into them afterwards.
    ~PhoneComponentsTest() override { hotPlug.SetHandler(nullptr); }

    template <class Mode> void Count(Mode& mode, DeviseFamily family) {
        // The family's enum value indexes the three-slot arrivals and removals arrays directly.
        const auto index = static_cast<std::size_t>(family);
        mode.OnArrival = [this, index](auto&) {
            ++arrivals[index];
        };
        mode.OnRemove = [this, index](auto&) {
            ++removals[index];
        };
    }

    // Returns -1 only for a family outside the three cases.
    int Listed(DeviseFamily family) {
        switch (family) {
        case DeviseFamily::P2K:
            return p2k.DeviseList().Count();
        case DeviseFamily::ATModem:
            return at.DeviseList().Count();
        case DeviseFamily::MassStorage:
            return mmc.DeviseList().Count();
        }
        return -1;
    }

    // Hands every queued udev event to the components.
    void Deliver() { DeliverQueuedEvents(hotPlug); }

    // Builds a debug handler that ignores the item and the final flag and appends the text and
    // type to reports.
    template <class Item> typename Item::DebugEvent Collect() {
        return [this](Item*, const std::string& text, DebugType type, bool) {
            reports.push_back({text, type});
        };
    }

    PhoneTestbed bed;
    // Every emulation made with Answering(phone) talks to this one phone, including the second
    // emulation in the reconnection test. Seems, files and command logs are therefore shared.
    sim::SimulatedP2KPhone phone;
    UsbdevfsEmulation usbdevfs{Answering(phone)};
    ScsiEmulation phoneDisk;
    // A second disk that mass-storage tests plug next to the phone's own disk.
    ScsiEmulation otherDisk;

    UdevDeviceSource source;
    UdevHotPlugSource hotPlug;
    LibusbControlTransferDriver usb;
    TermiosModemPortDriver serial;
    SgScsiDriver scsi;
    // The modes come after the source and drivers they take, so those exist first.
    MotoP2KMode p2k{source, usb};
    MotoATMode at{source, serial};
    MotoMMCMode mmc{source, scsi};

    std::array<int, 3> arrivals{};
    std::array<int, 3> removals{};
    std::vector<Report> reports;
};

struct ModeCase {
    const char* name;
    DeviseFamily family;
    std::string (*plug)(PhoneTestbed&, UsbdevfsEmulation&, ScsiEmulation&);

    friend void PrintTo(const ModeCase& c, std::ostream* out) { *out << c.name; }
};

class PhoneArrivalTest : public PhoneComponentsTest,
                         public ::testing::WithParamInterface<ModeCase> {};

TEST_P(PhoneArrivalTest, ComponentOfTheModeListsThePhoneWhilePluggedIn) {
    const DeviseFamily family = GetParam().family;
    // once is all zeros except a 1 for the tested family, for example {0, 1, 0} for the modem.
    // Comparing whole arrays also proves the other two components saw nothing.
    std::array<int, 3> once{};
    once[static_cast<std::size_t>(family)] = 1;

    // plug returns the name that Unplug later takes.
    const std::string plugged = GetParam().plug(bed, usbdevfs, phoneDisk);
    Deliver();
    EXPECT_EQ(arrivals, once);
    EXPECT_EQ(Listed(family), 1);

    bed.Unplug(plugged);
    Deliver();
    EXPECT_EQ(removals, once);
    EXPECT_EQ(Listed(family), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, PhoneArrivalTest,
    ::testing::Values(ModeCase{"P2K", DeviseFamily::P2K,
                               [](PhoneTestbed& bed, UsbdevfsEmulation& usbdevfs, ScsiEmulation&) {
                                   return bed.PlugP2K(PhoneAt(1), usbdevfs, kP2KInterfaceText);
                               }},
                      ModeCase{"Modem", DeviseFamily::ATModem,
                               [](PhoneTestbed& bed, UsbdevfsEmulation&, ScsiEmulation&) {
                                   return bed.PlugModem(PhoneAt(2), "ttyACM0", kModemInterfaceText);
                               }},
                      ModeCase{"Disk", DeviseFamily::MassStorage,
                               [](PhoneTestbed& bed, UsbdevfsEmulation&, ScsiEmulation& scsi) {
                                   return bed.PlugDisk(PhoneAt(3), "sda", scsi, kDiskInterfaceText);
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhoneComponentsTest, OpenP2KItemIsClosedWhenItsPhoneLeaves) {
    const std::string plugged = bed.PlugP2K(PhoneAt(1), usbdevfs, kP2KInterfaceText);
    Deliver();
    ASSERT_EQ(p2k.DeviseList().Count(), 1);
    ASSERT_TRUE(p2k.DeviseList().GetItem(0)->Open());
    // Discards what the open logged, so the check below sees only what the removal caused.
    usbdevfs.TakeLog();

    bed.Unplug(plugged);
    Deliver();
    EXPECT_EQ(p2k.DeviseList().Count(), 0);
    // The removal alone releases the claimed interface; the test never calls Close.
    EXPECT_EQ(usbdevfs.TakeLog().released, std::vector<unsigned>{8});
}

// The phone leaves and comes back on the same port (a mode switch, a reboot) while the window
// is busy, so both events are handled in one batch: the new connection has a new node.
TEST_F(PhoneComponentsTest, APhoneBackOnTheSamePortIsListedWithItsNewNode) {
    UsbPhone first = PhoneAt(1);
    const std::string plugged = bed.PlugP2K(first, usbdevfs, kP2KInterfaceText);
    Deliver();
    ASSERT_EQ(p2k.DeviseList().Count(), 1);
    // Keeps the first connection's DevInst to prove the item listed afterwards is a new record.
    const std::uint32_t firstDevInst = p2k.DeviseList().GetItem(0)->ModemInfo().DevInst;
    ASSERT_TRUE(p2k.DeviseList().GetItem(0)->Open());

    UsbPhone again = first;
    // Same port but the next bus address, so NodePath differs between the two connections.
    again.address = first.address + 1;
    // The new node needs its own emulation, but it is answered by the same simulated phone.
    UsbdevfsEmulation againUsbdevfs{Answering(phone)};
    bed.Unplug(plugged);
    bed.PlugP2K(again, againUsbdevfs, kP2KInterfaceText);
    // Unplug and replug are both queued before this one Deliver, so the components handle them as
    // a single batch.
    Deliver();

    ASSERT_EQ(p2k.DeviseList().Count(), 1);
    MotoP2KModemItem* item = p2k.DeviseList().GetItem(0);
    EXPECT_EQ(item->ModemInfo().DevicePath, again.NodePath());
    EXPECT_NE(item->ModemInfo().DevInst, firstDevInst);
    // The new item opens on the new node even though the item from the first connection was left
    // open.
    EXPECT_TRUE(item->Open());
    EXPECT_EQ(item->GetPhoneModel(), "SIM P2K");
}

TEST_F(PhoneComponentsTest, SeemsAreReadAndWrittenThroughLibusb) {
    const Bytes stored{0x01, 0x02, 0x03};
    const Bytes changed{0x10, 0x20, 0x30, 0x40, 0x50};
    phone.SetSeem(0x0032, 0x0001, stored);
    bed.PlugP2K(PhoneAt(1), usbdevfs, kP2KInterfaceText);
    Deliver();
    ASSERT_EQ(p2k.DeviseList().Count(), 1);
    MotoP2KModemItem* item = p2k.DeviseList().GetItem(0);
    // The handler is installed after listing and before Open, so reports start with what Open does
    // and end with Close.
    p2k.SetOnDebug(Collect<MotoP2KModemItem>());
    ASSERT_TRUE(item->Open());

    EXPECT_EQ(item->GetPhoneModel(), "SIM P2K");
    const auto readSeem = [&] {
        // The buffer may be larger than the seem; size says how many leading bytes are valid.
        Bytes buffer(256);
        std::uint16_t size = 0;
        EXPECT_TRUE(item->ReadSeem(0x0032, 0x0001, 0, 0, buffer, size));
        return Bytes(buffer.begin(), buffer.begin() + size);
    };
    EXPECT_EQ(readSeem(), stored);
    EXPECT_TRUE(
        item->WriteSeem(0x0032, 0x0001, 0, static_cast<std::uint16_t>(changed.size()), changed));
    // The phone's own store holds the written bytes, not just the item's cached copy.
    EXPECT_EQ(phone.Seem(0x0032, 0x0001), changed);
    EXPECT_EQ(readSeem(), changed);
    EXPECT_TRUE(item->Close());

    // Sequence numbers 1 to 4 on the wire, in the order the commands were sent.
    const auto commands = phone.Commands();
    ASSERT_EQ(commands.size(), 4u);
    const std::uint16_t codes[] = {0x20, 0x20, 0x2F, 0x20};
    // The four commands must carry sequence numbers 1, 2, 3, 4 in the order they were recorded.
    // Index i is compared with i + 1, so numbering starts at 1.
    for (std::size_t i = 0; i < commands.size(); ++i) {
        EXPECT_EQ(commands[i].sequence, i + 1);
        EXPECT_EQ(commands[i].code, codes[i]);
    }
    EXPECT_EQ(reports.back(), (Report{"Close Phone", DebugType::dtInformation}));
}

TEST_F(PhoneComponentsTest, FilesAreReadAndWrittenThroughLibusb) {
    Bytes content(3000);
    for (std::size_t i = 0; i < content.size(); ++i) {
        // Each byte is i * 7 truncated to 8 bits, so byte 40 is 280 - 256 = 24. The pattern
        // repeats only every 256 bytes, which exposes chunks returned at the wrong offset.
        content[i] = static_cast<std::uint8_t>(i * 7);
    }
    phone.SetFile("/a/mobile/picture/logo.gif", content);
    bed.PlugP2K(PhoneAt(1), usbdevfs, kP2KInterfaceText);
    Deliver();
    ASSERT_EQ(p2k.DeviseList().Count(), 1);
    MotoP2KModemItem* item = p2k.DeviseList().GetItem(0);
    ASSERT_TRUE(item->Open());

    ASSERT_TRUE(item->FileOpen("/a/mobile/picture/logo.gif", 0x80));
    Bytes buffer(4096);
    // Asks for 4096 bytes from a 3000-byte file; the return value is the count actually read.
    const std::int32_t read = item->FileRead(buffer, 4096);
    ASSERT_EQ(read, 3000);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + read), content);
    EXPECT_TRUE(item->FileClose());

    const Bytes written{'Q', 'u', 'i', 'l', 'l', 'o', 'n'};
    ASSERT_TRUE(item->FileOpen("/a/copy.bin", 0));
    EXPECT_TRUE(item->FileWrite(static_cast<std::int32_t>(written.size()), written));
    EXPECT_TRUE(item->FileClose());
    // After FileClose the written bytes are found in the simulated phone's file store.
    EXPECT_EQ(phone.File("/a/copy.bin"), written);
}

// What the application does when a phone arrives in AT modem mode.
TEST_F(PhoneComponentsTest, ModemPhoneIsAskedForP2KModeOnItsPort) {
    bed.PlugModem(PhoneAt(2), "ttyACM0", kModemInterfaceText);
    // The testbed's end of ttyACM0: whatever the item writes to the port is read from here.
    const int master = bed.ModemMaster("ttyACM0");
    // Replaces the counting handler from the constructor. It runs inside Deliver, where it opens
    // each listed item, sends the switch and closes the item.
    at.OnArrival = [](MotoMode<MotoATModemItem>& sender) {
        for (int i = 0; i < sender.DeviseList().Count(); ++i) {
            MotoATModemItem* item = sender.DeviseList().GetItem(i);
            ASSERT_TRUE(item->Open());
            item->SwitchMode(0);
            EXPECT_TRUE(item->Close());
        }
    };
    Deliver();
    ASSERT_EQ(at.DeviseList().Count(), 1);

    Bytes received(64);
    pollfd waiter{master, POLLIN, 0};
    // Waits up to 2000 ms; a return of 1 means the one descriptor became readable.
    ASSERT_EQ(poll(&waiter, 1, 2000), 1);
    const ssize_t n = read(master, received.data(), received.size());
    ASSERT_GE(n, 0);
    received.resize(static_cast<std::size_t>(n));
    const std::string line = "AT+Mode=8\r\n";
    // The whole line must arrive in a single read, with nothing before or after it.
    EXPECT_EQ(received, Bytes(line.begin(), line.end()));
}

// What the application does when a phone arrives in mass-storage mode: every listed disk is
// switched, and only the phone's disk is listed.
class MassStorageSwitchTest : public PhoneComponentsTest {
protected:
    // Both disks are plugged before any Deliver, and the handler set here runs during each test's
    // single Deliver.
    void SetUp() override {
        bed.PlugDisk(PhoneAt(3), "sda", phoneDisk, kDiskInterfaceText);
        // A second disk whose PhoneAt takes a different second argument. It must stay off the list
        // and receive no command.
        bed.PlugDisk(PhoneAt(4, 0x0781), "sdb", otherDisk, kDiskInterfaceText);
        mmc.OnArrival = [this](MotoMode<MotoMMCModemItem>& sender) {
            // Installed inside the handler, so reports start with the open of the listed disk.
            sender.SetOnDebug(Collect<MotoMMCModemItem>());
            for (int i = 0; i < sender.DeviseList().Count(); ++i) {
                MotoMMCModemItem* item = sender.DeviseList().GetItem(i);
                // A disk that fails to open is skipped, and Close's result is not checked.
                if (item->Open()) {
                    item->SwitchMode(1);
                    item->Close();
                }
            }
        };
    }
};

TEST_F(MassStorageSwitchTest, OnlyThePhoneDiskGetsTheVendorCommand) {
    Deliver();
    ASSERT_EQ(mmc.DeviseList().Count(), 1);
    EXPECT_EQ(mmc.DeviseList().GetItem(0)->ModemInfo().DevicePath, "/dev/sda");
    const auto commands = phoneDisk.Commands();
    ASSERT_EQ(commands.size(), 1u);
    // The single vendor command is compared byte for byte across all 12 bytes of the command
    // block.
    EXPECT_EQ(commands.front().cdb, (Bytes{0xD6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8, 0}));
    EXPECT_TRUE(otherDisk.Commands().empty());
    EXPECT_EQ(reports, (std::vector<Report>{{"Open MCC", DebugType::dtInformation},
                                            {"MCC Switch", DebugType::dtInformation},
                                            {"Close MCC", DebugType::dtInformation}}));
}

TEST_F(MassStorageSwitchTest, RefusedCommandIsReported) {
    // Makes the disk fail the command with EPERM. The command still arrives, and the failure shows
    // as an error report between the open and close reports.
    phoneDisk.RefuseWith(EPERM);
    Deliver();
    EXPECT_EQ(phoneDisk.Commands().size(), 1u);
    EXPECT_EQ(reports, (std::vector<Report>{{"Open MCC", DebugType::dtInformation},
                                            {"MCC Switch Failed", DebugType::dtError},
                                            {"Close MCC", DebugType::dtInformation}}));
}

} // namespace
} // namespace quillon
