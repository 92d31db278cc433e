/*
 * Drives a MotoP2KModemItem through the real libusb control-transfer driver, against an emulated
 * usbdevfs that a simulated P2K phone answers, and checks the bytes at two levels. RecordingDriver
 * wraps that driver. Each channel it opens forwards Exchange to the inner channel, then appends
 * the input and the filled part of the output to one shared exchanges vector. The fixture plugs
 * the phone in SetUp and builds items that point at the phone's node and use the recorder as their
 * driver. The second test finds a phone on interface 5 through MotoP2KMode and the udev source. It
 * checks that detach, claim, release and every request's index all use 5.
 */
#include "phone/moto_p2k_mode.h"
#include "phone/moto_p2k_modem_item.h"
#include "platform/udev/udev_device_source.h"
#include "platform/usb/libusb_control_transfer.h"
#include "support/phone_testbed.h"
#include "support/simulated_phone_usbdevfs.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

using namespace device_test;
using Bytes = std::vector<std::uint8_t>;

// One exchange between the item and the real driver layer: what the item handed in and what
// it got back in its output buffer.
struct Recorded {
    Bytes input;
    Bytes output;
};

// Stands between the item and the libusb backend and keeps every buffer that passes.
class RecordingDriver final : public ControlTransferDriver {
public:
    // Holds only a reference, so the inner driver must outlive the recorder. The fixture declares
    // libusb before recorder, so libusb is built first and destroyed last.
    explicit RecordingDriver(ControlTransferDriver& inner) : inner_(inner) {}

    std::unique_ptr<ControlChannel> Open(const std::string& devicePath,
                                         std::uint8_t interfaceNumber, int& error) override {
        // A failed open returns null with the inner driver's error left in error, and nothing is
        // recorded.
        auto channel = inner_.Open(devicePath, interfaceNumber, error);
        if (!channel) {
            return nullptr;
        }
        // Every channel appends to the same exchanges vector by reference, so that vector must
        // stay in place while any channel is alive.
        return std::make_unique<Channel>(std::move(channel), exchanges);
    }

    std::vector<Recorded> exchanges;

private:
    class Channel final : public ControlChannel {
    public:
        Channel(std::unique_ptr<ControlChannel> inner, std::vector<Recorded>& log)
            : inner_(std::move(inner)), log_(log) {}
        ExchangeResult Exchange(std::span<const std::uint8_t> input, std::span<std::uint8_t> output,
                                std::chrono::milliseconds timeout) override {
            // The inner exchange runs before logging, so the log sees the output as the driver
            // filled it.
            const ExchangeResult result = inner_->Exchange(input, output, timeout);
            // Only the first bytesReturned bytes of the output span are kept. For the read below
            // that is 22 bytes, not the 255-byte buffer the item may pass.
            log_.push_back({{input.begin(), input.end()},
                            {output.begin(), output.begin() + result.bytesReturned}});
            return result;
        }
        int Close() override { return inner_->Close(); }

    private:
        std::unique_ptr<ControlChannel> inner_;
        std::vector<Recorded>& log_;
    };

    ControlTransferDriver& inner_;
};

class P2KOverLibusbTest : public ::testing::Test {
protected:
    // Plugs before each test body runs, so Item can point at phone.NodePath().
    void SetUp() override { bed.PlugP2K(phone, usbdevfs); }

    MotoP2KModemItem Item() {
        USBDevise devise;
        devise.DevicePath = phone.NodePath();
        // Every item built here shares the one recorder, so exchanges accumulate across items in a
        // test.
        return MotoP2KModemItem(devise, recorder);
    }

    PhoneTestbed bed;
    UsbPhone phone;
    sim::SimulatedP2KPhone simulated;
    // Declared after simulated, because Answering(simulated) needs it to exist already.
    UsbdevfsEmulation usbdevfs{Answering(simulated)};
    LibusbControlTransferDriver libusb;
    RecordingDriver recorder{libusb};
};

TEST_F(P2KOverLibusbTest, FirstSeemReadTravelsAsWrittenAndReadsBehindTheDriverBytes) {
    simulated.SetSeem(0x0117, 0x0001, {0xAA, 0xBB, 0xCC});
    MotoP2KModemItem item = Item();
    ASSERT_TRUE(item.Open());
    Bytes seem(255);
    std::uint16_t size = 0;
    // The read is expected to cost exactly three exchanges: the command, the status fetch and the
    // read of the reply, checked in that order below.
    ASSERT_TRUE(item.ReadSeem(0x0117, 0x0001, 0, 0, seem, size));
    EXPECT_EQ(Bytes(seem.begin(), seem.begin() + size), (Bytes{0xAA, 0xBB, 0xCC}));

    const auto& exchanges = recorder.exchanges;
    ASSERT_EQ(exchanges.size(), 3u);
    // The whole 26-byte buffer handed to the driver: an 8-byte setup packet, the 16-byte data
    // stage checked on the bus at the end, and 2 more bytes.
    const Bytes first{0x41, 0x02, 0x00, 0x00, 0x08, 0x00, 0x10, 0x00, 0x00, 0x01, 0x00, 0x20, 0x00,
                      0x08, 0x00, 0x00, 0x01, 0x17, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(exchanges[0].input, first);
    // What the phone sent for the status and the read, each behind the driver's 4 bytes.
    EXPECT_EQ(exchanges[1].output,
              (Bytes{0x08, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x00}));
    // The reply's output ends with the three bytes that SetSeem stored, so the item must skip the
    // bytes in front of them to return just those three.
    EXPECT_EQ(exchanges[2].input, (Bytes{0xC1, 0x01, 0x01, 0x00, 0x08, 0x00, 0x12, 0x00, 0x00}));
    EXPECT_EQ(exchanges[2].output,
              (Bytes{0x12, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x0C, 0x00, 0x0C, 0x80,
                     0x01, 0x80, 0x20, 0x00, 0x04, 0x00, 0x00, 0x00, 0xAA, 0xBB, 0xCC}));

    // On the bus the command's data stage is the 16 bytes after the setup packet.
    const auto log = usbdevfs.TakeLog();
    // One request on the emulated bus for each exchange through the driver.
    ASSERT_EQ(log.requests.size(), 3u);
    EXPECT_EQ(log.requests[0].data, Bytes(first.begin() + 8, first.begin() + 24));
}

// A later phone whose Test Command interface is number 5: listed with it, claimed by it, and
// every request addressed to it.
TEST(TestCommandInterfaceTest, APhoneOnInterfaceFiveIsListedOpenedAndAddressed) {
    PhoneTestbed bed;
    const UsbPhone phone;
    // The simulated phone is built with interface 5, the same number later given to
    // BindKernelDriver and PlugP2K.
    sim::SimulatedP2KPhone simulated(5);
    simulated.SetSeem(0x0032, 0x0001, {0x01, 0x02});
    UsbdevfsEmulation usbdevfs{Answering(simulated)};
    // A kernel driver bound to interface 5 gives the open something to detach, so log.detached can
    // be checked.
    usbdevfs.BindKernelDriver(5, "p2k_vendor");
    bed.PlugP2K(phone, usbdevfs, "Motorola Test Command", 5);

    UdevDeviceSource source;
    LibusbControlTransferDriver libusb;
    // No hot-plug event is delivered in this test, so the single listed item comes from the
    // devices already present in the udev source.
    MotoP2KMode p2k(source, libusb);
    ASSERT_EQ(p2k.DeviseList().Count(), 1);
    MotoP2KModemItem* item = p2k.DeviseList().GetItem(0);
    EXPECT_EQ(item->ModemInfo().InterfaceNumber, 5);
    ASSERT_TRUE(item->Open());
    Bytes seem(255);
    std::uint16_t size = 0;
    EXPECT_TRUE(item->ReadSeem(0x0032, 0x0001, 0, 0, seem, size));
    EXPECT_EQ(Bytes(seem.begin(), seem.begin() + size), (Bytes{0x01, 0x02}));
    EXPECT_TRUE(item->Close());

    const auto log = usbdevfs.TakeLog();
    EXPECT_EQ(log.detached, std::vector<unsigned>{5});
    EXPECT_EQ(log.claimed, std::vector<unsigned>{5});
    EXPECT_EQ(log.released, std::vector<unsigned>{5});
    ASSERT_EQ(log.requests.size(), 3u);
    // All three requests, the command, status and read, must carry index 5 and not a fixed
    // interface number.
    for (const ControlRequest& request : log.requests) {
        EXPECT_EQ(request.index, 5);
    }
}

} // namespace
} // namespace quillon
