#include "phone/moto_mmc_mode.h"
#include "platform/scsi/mass_storage_switch_driver.h"
#include "platform/udev/udev_device_source.h"
#include "platform/usb/libusb_mass_storage.h"
#include "support/phone_testbed.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace quillon {
namespace {

using namespace device_test;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kBulkIn = 0x81;
constexpr std::uint8_t kBulkOut = 0x02;

struct Report {
    std::string text;
    DebugType type;

    friend bool operator==(const Report&, const Report&) = default;
    friend void PrintTo(const Report& r, std::ostream* out) {
        *out << r.text << " (" << static_cast<int>(r.type) << ")";
    }
};

// The status a phone sends for the command with `tag` when it took it.
Bytes StatusWrapper(const Bytes& wrapper) {
    Bytes status{'U', 'S', 'B', 'S'};
    status.insert(status.end(), wrapper.begin() + 4, wrapper.begin() + 8);
    status.insert(status.end(), 5, 0);
    return status;
}

// A phone in mass-storage mode whose USB device answers bulk transfers: the storage driver is
// bound to its interface 0, and its disk is /dev/sda.
class LibusbMassStorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        usbdevfs.BindKernelDriver(0, "usb-storage");
        usbdevfs.SetBulkResponder([this](const BulkRequest& request) {
            if (request.endpoint == kBulkOut) {
                lastWrapper = request.data;
                return outReply;
            }
            BulkReply reply = statusReads++ == 0 ? inReply : laterInReply;
            if (reply.data.empty() && reply.urbStatus == 0 && reply.submitError == 0) {
                reply.data = StatusWrapper(lastWrapper);
            }
            return reply;
        });
        bed.PlugDisk(phone, "sda", scsi, "", &usbdevfs);
    }

    // Opens, switches with mode 1 and closes the phone's disk, as the application does.
    std::vector<Report> Switch(ScsiDriver& driver) {
        USBDevise devise;
        devise.DevicePath = "/dev/sda";
        devise.HardwareID = "USB\\VID_22B8&PID_4902";
        MotoMMCModemItem item(devise, driver);
        std::vector<Report> reports;
        item.SetOnDebugEvent([&](MotoMMCModemItem*, const std::string& text, DebugType type, bool) {
            reports.push_back({text, type});
        });
        if (item.Open()) {
            item.SwitchMode(1);
            item.Close();
        }
        return reports;
    }

    PhoneTestbed bed;
    const UsbPhone phone = PhoneAt(3);
    ScsiEmulation scsi;
    UsbdevfsEmulation usbdevfs;
    BulkReply outReply;
    BulkReply inReply;      // the first status read
    BulkReply laterInReply; // any further one
    int statusReads = 0;
    Bytes lastWrapper;
    LibusbMassStorageDriver driver;
};

const std::vector<Report> kSwitched{{"Open MCC", DebugType::dtInformation},
                                    {"MCC Switch", DebugType::dtInformation},
                                    {"Close MCC", DebugType::dtInformation}};
const std::vector<Report> kRefused{{"Open MCC", DebugType::dtInformation},
                                   {"MCC Switch Failed", DebugType::dtError},
                                   {"Close MCC", DebugType::dtInformation}};

TEST_F(LibusbMassStorageTest, SwitchSendsTheCommandWrapperAndReadsTheStatus) {
    EXPECT_EQ(Switch(driver), kSwitched);

    const auto log = usbdevfs.TakeLog();
    EXPECT_EQ(log.detached, std::vector<unsigned>{0});
    EXPECT_EQ(log.claimed, std::vector<unsigned>{0});
    ASSERT_EQ(log.bulk.size(), 2u);
    EXPECT_EQ(log.bulk[0].endpoint, kBulkOut);
    // "USBC", tag 1, no data, direction in, LUN 0, 12 command bytes (0xD6, mode 8 in byte 10),
    // the rest of the 16-byte command block zero.
    const Bytes wrapper{'U', 'S', 'B', 'C', 1, 0, 0, 0, 0, 0, 0, 0, 0x80, 0, 12, 0xD6,
                        0,   0,   0,   0,   0, 0, 0, 0, 0, 8, 0, 0, 0,    0, 0};
    EXPECT_EQ(log.bulk[0].data, wrapper);
    EXPECT_EQ(log.bulk[1].endpoint, kBulkIn);
    EXPECT_EQ(log.bulk[1].length, 13);
    EXPECT_EQ(log.released, std::vector<unsigned>{0});
    EXPECT_TRUE(log.requests.empty());
    EXPECT_TRUE(scsi.Commands().empty());
}

struct OutcomeCase {
    const char* name;
    BulkReply out;
    BulkReply in;
    BulkReply laterIn;
    bool switched;

    friend void PrintTo(const OutcomeCase& c, std::ostream* os) { *os << c.name; }
};

class MassStorageOutcomeTest : public LibusbMassStorageTest,
                               public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(MassStorageOutcomeTest, ReportsWhatTheTransfersCameTo) {
    outReply = GetParam().out;
    inReply = GetParam().in;
    laterInReply = GetParam().laterIn;
    EXPECT_EQ(Switch(driver), GetParam().switched ? kSwitched : kRefused);
    const bool statusStalled = GetParam().in.urbStatus == -EPIPE;
    EXPECT_EQ(usbdevfs.TakeLog().clearedHalts,
              statusStalled ? std::vector<unsigned>{kBulkIn} : std::vector<unsigned>{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MassStorageOutcomeTest,
    ::testing::Values(
        // A phone that takes the command may leave the bus before it sends the status.
        OutcomeCase{"DropsOffInsteadOfAnswering", {}, {{}, 0, ENODEV}, {}, true},
        OutcomeCase{"CutOffMidStatus", {}, {{}, -EPROTO, 0}, {}, true},
        // A stalled status is cleared and read again.
        OutcomeCase{"StatusStallsOnce", {}, {{}, -EPIPE, 0}, {}, true},
        OutcomeCase{"StatusStallsTwice", {}, {{}, -EPIPE, 0}, {{}, -EPIPE, 0}, false},
        OutcomeCase{"CommandStalls", {{}, -EPIPE, 0}, {}, {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LibusbMassStorageTest, OpenRefusesWhatIsNoPhoneDisk) {
    for (const char* path : {"/dev/sdz", "/dev/sda1", "sda", "/dev/bus/usb/001/004"}) {
        SCOPED_TRACE(path);
        int error = 0;
        EXPECT_EQ(driver.Open(path, error), nullptr);
        EXPECT_NE(error, 0);
    }
    EXPECT_TRUE(usbdevfs.TakeLog().claimed.empty());
}

// What an ordinary user meets: no access to the disk node at all and no CAP_SYS_RAWIO. The
// component lists the phone's disk and the switch still goes out, over USB.
TEST_F(LibusbMassStorageTest, OrdinaryUserSwitchesThroughTheUsbDeviceAlone) {
    bed.RemoveNode("/dev/sda");
    UdevDeviceSource source;
    MassStorageSwitchDriver withoutRawIo(false);
    MotoMMCMode mmc(source, withoutRawIo);
    ASSERT_EQ(mmc.DeviseList().Count(), 1);
    MotoMMCModemItem* item = mmc.DeviseList().GetItem(0);
    ASSERT_TRUE(item->Open());
    item->SwitchMode(1);
    EXPECT_TRUE(item->Close());

    EXPECT_TRUE(scsi.Commands().empty());
    const auto log = usbdevfs.TakeLog();
    ASSERT_EQ(log.bulk.size(), 2u);
    EXPECT_EQ(log.bulk[0].data[15], 0xD6);
    EXPECT_EQ(log.bulk[0].data[25], 8);
}

TEST_F(LibusbMassStorageTest, RawIoGoesThroughTheDiskAndLeavesTheStorageDriverBound) {
    MassStorageSwitchDriver withRawIo(true);
    EXPECT_EQ(Switch(withRawIo), kSwitched);
    ASSERT_EQ(scsi.Commands().size(), 1u);
    const auto log = usbdevfs.TakeLog();
    EXPECT_TRUE(log.detached.empty());
    EXPECT_TRUE(log.bulk.empty());
}

} // namespace
} // namespace quillon
