/*
 * Tests the libusb control-transfer driver against a P2K phone on a umockdev testbed whose
 * usbdevfs emulation answers every control request with the fixture's `reply`. Each test opens a
 * channel on interface 8 of the phone's node, then checks what Exchange returned and what the
 * emulation logged. The input buffer is an 8-byte setup packet followed by the host-to-device data
 * stage. The output buffer gets a 4-byte little-endian length ahead of any device-to-host data.
 * Faults come from the reply's URB status, submit error or silence.
 */
#include "platform/usb/libusb_context.h"
#include "platform/usb/libusb_control_transfer.h"
#include "support/phone_testbed.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <libusb.h>

namespace quillon {
namespace {

using namespace device_test;
using namespace std::chrono_literals;

using Bytes = std::vector<std::uint8_t>;

// A device-to-host vendor interface setup packet (0xC1), request 0, value 0, index 8, asking for 8
// bytes, followed by one more byte.
const Bytes kStatusRequest{0xC1, 0x00, 0x00, 0x00, 0x08, 0x00, 0x08, 0x00, 0x00};

// A phone whose answers each test sets; every request it sees is logged by the emulation.
class LibusbControlTransferTest : public ::testing::Test {
protected:
    // Runs before each test, so every test starts with the phone plugged and its node answered by
    // `usbdevfs`.
    void SetUp() override { bed.PlugP2K(phone, usbdevfs); }

    std::unique_ptr<ControlChannel> Open() {
        // Starts at -1 so the check below shows that Open wrote 0 rather than leaving it
        // untouched.
        int error = -1;
        auto channel = driver.Open(phone.NodePath(), 8, error);
        EXPECT_NE(channel, nullptr);
        EXPECT_EQ(error, 0);
        return channel;
    }

    PhoneTestbed bed;
    UsbPhone phone;
    ControlReply reply;
    // The responder reads `reply` when each request arrives, so a test sets the device's answer by
    // assigning `reply` before calling Exchange.
    UsbdevfsEmulation usbdevfs{[this](const ControlRequest&) {
        return reply;
    }};
    LibusbControlTransferDriver driver;
};

TEST_F(LibusbControlTransferTest, OpenClaimsInterfaceEightAndCloseGivesItBack) {
    // With a kernel driver bound, Open must detach it before claiming the interface, and Close
    // must release the interface and then reattach the driver.
    usbdevfs.BindKernelDriver(8, "p2k_vendor");
    auto channel = Open();
    auto log = usbdevfs.TakeLog();
    EXPECT_EQ(log.detached, std::vector<unsigned>{8});
    EXPECT_EQ(log.claimed, std::vector<unsigned>{8});
    EXPECT_TRUE(log.unhandled.empty());

    EXPECT_EQ(channel->Close(), 0);
    log = usbdevfs.TakeLog();
    EXPECT_EQ(log.released, std::vector<unsigned>{8});
    EXPECT_EQ(log.reattached, std::vector<unsigned>{8});
}

// Channels come and go on the process's one context; closing one leaves it working.
TEST_F(LibusbControlTransferTest, ChannelsShareTheProcessContext) {
    libusb_context* context = ProcessLibusbContext();
    ASSERT_NE(context, nullptr);
    for (int i = 0; i < 2; ++i) {
        auto channel = Open();
        ASSERT_NE(channel, nullptr);
        EXPECT_EQ(channel->Close(), 0);
    }
    EXPECT_EQ(ProcessLibusbContext(), context);
    libusb_device** list = nullptr;
    // After two open-and-close cycles the shared context still enumerates exactly the one plugged
    // phone.
    EXPECT_EQ(libusb_get_device_list(context, &list), 1);
    libusb_free_device_list(list, 1);
}

TEST_F(LibusbControlTransferTest, ClaimWithoutKernelDriverDetachesNothing) {
    auto channel = Open();
    const auto log = usbdevfs.TakeLog();
    EXPECT_TRUE(log.detached.empty());
    EXPECT_EQ(log.claimed, std::vector<unsigned>{8});
}

TEST_F(LibusbControlTransferTest, HostToDeviceSendsTheSetupPacketAndItsDataStage) {
    // The first seem read of an item: 26 bytes, of which the control transfer carries 24.
    const Bytes input{0x41, 0x02, 0x00, 0x00, 0x08, 0x00, 0x10, 0x00, 0x00, 0x01, 0x00, 0x20, 0x00,
                      0x08, 0x00, 0x00, 0x01, 0x17, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    Bytes output(5, 0xEE);
    auto channel = Open();
    // Input bytes 6-7 announce 16, so bytes 8-23 form the data stage and the last two input bytes
    // are not sent. No data comes back, so only the 4-byte count is written: bytesReturned is 4
    // and output[4] keeps its 0xEE.
    const ExchangeResult result = channel->Exchange(input, output, 5000ms);
    EXPECT_EQ(result.outcome, ExchangeOutcome::Ok);
    EXPECT_EQ(result.bytesReturned, 4u);
    EXPECT_EQ(output, (Bytes{0x10, 0x00, 0x00, 0x00, 0xEE})); // the driver's count of 16 sent

    const auto log = usbdevfs.TakeLog();
    ASSERT_EQ(log.requests.size(), 1u);
    const ControlRequest& sent = log.requests.front();
    EXPECT_EQ(sent.requestType, 0x41);
    EXPECT_EQ(sent.request, 0x02);
    EXPECT_EQ(sent.value, 0);
    EXPECT_EQ(sent.index, 8);
    EXPECT_EQ(sent.length, 16);
    EXPECT_EQ(sent.data, Bytes(input.begin() + 8, input.begin() + 24));
}

TEST_F(LibusbControlTransferTest, DeviceToHostPutsTheDriverLengthBeforeTheAnswer) {
    reply.data = {0x00, 0x01, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00};
    Bytes output(4101, 0xEE);
    auto channel = Open();
    const ExchangeResult result = channel->Exchange(kStatusRequest, output, 5000ms);
    EXPECT_EQ(result.outcome, ExchangeOutcome::Ok);
    // 12 = the 4-byte length (8) plus the 8 bytes the device answered.
    EXPECT_EQ(result.bytesReturned, 12u);
    EXPECT_EQ(Bytes(output.begin(), output.begin() + 4), (Bytes{0x08, 0x00, 0x00, 0x00}));
    EXPECT_EQ(Bytes(output.begin() + 4, output.begin() + 12), reply.data);
    EXPECT_EQ(output[5], 0x01); // the pending count where the transport reads it
    EXPECT_EQ(output[12], 0xEE);

    const auto log = usbdevfs.TakeLog();
    ASSERT_EQ(log.requests.size(), 1u);
    EXPECT_EQ(log.requests.front().requestType, 0xC1);
    EXPECT_EQ(log.requests.front().length, 8);
    EXPECT_TRUE(log.requests.front().data.empty());
}

TEST_F(LibusbControlTransferTest, DeviceToHostAsksForNoMoreThanTheOutputHolds) {
    const Bytes readRequest{0xC1, 0x01, 0x01, 0x00, 0x08, 0x00, 0x00, 0x10, 0x00}; // 4096 bytes
    reply.data = Bytes(4096, 0x5A);
    Bytes output(100);
    auto channel = Open();
    const ExchangeResult result = channel->Exchange(readRequest, output, 5000ms);
    EXPECT_EQ(result.outcome, ExchangeOutcome::Ok);
    EXPECT_EQ(result.bytesReturned, 100u);
    // A 100-byte output leaves 96 bytes after the length prefix, so the 4096 the request announces
    // is cut to 96 and bytesReturned is 96 + 4 = 100.
    EXPECT_EQ(Bytes(output.begin(), output.begin() + 4), (Bytes{96, 0, 0, 0}));
    EXPECT_EQ(usbdevfs.TakeLog().requests.front().length, 96);
}

TEST_F(LibusbControlTransferTest, ShortBuffersAreRefusedWithoutTouchingTheDevice) {
    const Bytes truncated{0x41, 0x02, 0x00, 0x00, 0x08, 0x00, 0x10, 0x00, 0x01}; // 16 announced
    Bytes output(5);
    Bytes noRoomForTheDriverLength(3);
    auto channel = Open();
    // Three refusals: an input shorter than a setup packet, a data stage shorter than announced,
    // and an output without room for the 4-byte length.
    for (const auto& [input, out] :
         {std::pair{Bytes{0xC1, 0x00, 0x00}, &output}, std::pair{truncated, &output},
          std::pair{kStatusRequest, &noRoomForTheDriverLength}}) {
        const ExchangeResult result = channel->Exchange(input, *out, 5000ms);
        EXPECT_EQ(result.outcome, ExchangeOutcome::Error);
        EXPECT_EQ(result.errorCode, EINVAL);
    }
    EXPECT_TRUE(usbdevfs.TakeLog().requests.empty());
}

struct FaultCase {
    const char* name;
    ControlReply reply;
    ExchangeOutcome outcome;
    int errorCode;

    // Gives each case its name in gtest's failure output.
    friend void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }
};

class LibusbFaultTest : public LibusbControlTransferTest,
                        public ::testing::WithParamInterface<FaultCase> {};

TEST_P(LibusbFaultTest, MapsTheKernelOutcome) {
    reply = GetParam().reply;
    Bytes output(4101);
    auto channel = Open();
    // The short 50 ms timeout lets the Silent case give up quickly.
    const ExchangeResult result = channel->Exchange(kStatusRequest, output, 50ms);
    EXPECT_EQ(result.outcome, GetParam().outcome);
    EXPECT_EQ(result.errorCode, GetParam().errorCode);
    EXPECT_EQ(result.bytesReturned, 0u);
}

// A stall's negative -EPIPE URB status comes back as a positive EPIPE, a failed submission's errno
// is passed through, and a request that never completes becomes TimedOut with ETIMEDOUT.
INSTANTIATE_TEST_SUITE_P(
    Cases, LibusbFaultTest,
    ::testing::Values(FaultCase{"Silent", {{}, 0, 0, true}, ExchangeOutcome::TimedOut, ETIMEDOUT},
                      FaultCase{"Stall", {{}, -EPIPE, 0, false}, ExchangeOutcome::Error, EPIPE},
                      FaultCase{
                          "Vanished", {{}, 0, ENODEV, false}, ExchangeOutcome::Error, ENODEV}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LibusbControlTransferTest, ClosedChannelMakesNoRequest) {
    auto channel = Open();
    ASSERT_EQ(channel->Close(), 0);
    // Takes the log for Open and Close here, so the log checked below holds only what the closed
    // channel did.
    usbdevfs.TakeLog();
    Bytes output(8);
    // Both Exchange and a second Close on a closed channel report EBADF without reaching the
    // device.
    EXPECT_EQ(channel->Exchange(kStatusRequest, output, 5000ms).errorCode, EBADF);
    EXPECT_EQ(channel->Close(), EBADF);
    const auto log = usbdevfs.TakeLog();
    EXPECT_TRUE(log.requests.empty());
    EXPECT_TRUE(log.released.empty());
}

TEST_F(LibusbControlTransferTest, OpenFailsForAPathThatIsNoPresentUsbDevice) {
    struct Case {
        const char* path;
        int error;
    };
    // Address 9 on bus 1 is a well-formed node with no device behind it (ENODEV). A tty, a path
    // without an address and a non-numeric bus are not USB device nodes at all (ENOENT).
    for (const Case& c : {Case{"/dev/bus/usb/001/009", ENODEV}, Case{"/dev/ttyACM0", ENOENT},
                          Case{"/dev/bus/usb/001/", ENOENT}, Case{"/dev/bus/usb/x/002", ENOENT}}) {
        SCOPED_TRACE(c.path);
        int error = 0;
        EXPECT_EQ(driver.Open(c.path, 8, error), nullptr);
        EXPECT_EQ(error, c.error);
    }
    EXPECT_TRUE(usbdevfs.TakeLog().claimed.empty());
}

TEST_F(LibusbControlTransferTest, OpenLeavesOtherMakersDevicesAlone) {
    UsbdevfsEmulation otherUsbdevfs;
    // A phone on port 5 whose vendor is 0x1234 rather than the default 0x22B8.
    const UsbPhone other = PhoneAt(5, 0x1234);
    bed.PlugP2K(other, otherUsbdevfs);
    int error = 0;
    // A present device from another vendor is refused with ENODEV, and none of its interfaces is
    // claimed.
    EXPECT_EQ(driver.Open(other.NodePath(), 8, error), nullptr);
    EXPECT_EQ(error, ENODEV);
    EXPECT_TRUE(otherUsbdevfs.TakeLog().claimed.empty());
}

} // namespace
} // namespace quillon
