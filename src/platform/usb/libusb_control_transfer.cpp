/*
 * Carries P2K requests as USB control transfers through libusb. Open turns the node path into a
 * bus and address, opens that device and claims the interface. The channel then owns the handle
 * until Close or its destructor releases it. Exchange reads the setup packet at the front of
 * `input`, runs the data stage in the direction it names, and writes a length header ahead of any
 * received bytes in `output`.
 */
#include "platform/usb/libusb_control_transfer.h"

#include "phone/usb_devise.h"
#include "platform/usb/libusb_phone_device.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <libusb.h>
#include <optional>
#include <string_view>
#include <vector>

namespace quillon {

namespace {

using namespace libusb_phone;

constexpr std::size_t kSetupPacketSize = 8;
constexpr std::uint8_t kDeviceToHost = 0x80;

// Only a whole decimal text parses: "002" gives 2, while "2a" or "" gives nothing.
std::optional<int> ParseDecimal(std::string_view text) {
    int value = 0;
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (status != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

// "/dev/bus/usb/001/002" names bus 1, address 2.
std::optional<BusAddress> ParseNodePath(std::string_view path) {
    // Only the /dev/bus/usb/BBB/DDD form is accepted; Open reports any other path as ENOENT.
    constexpr std::string_view kPrefix = "/dev/bus/usb/";
    if (!path.starts_with(kPrefix)) {
        return std::nullopt;
    }
    path.remove_prefix(kPrefix.size());
    const std::size_t slash = path.find('/');
    if (slash == std::string_view::npos) {
        return std::nullopt;
    }
    const auto bus = ParseDecimal(path.substr(0, slash));
    const auto address = ParseDecimal(path.substr(slash + 1));
    if (!bus || !address) {
        return std::nullopt;
    }
    return BusAddress{*bus, *address};
}

std::uint16_t LittleEndian16(std::span<const std::uint8_t> bytes, std::size_t at) {
    // Setup packet fields are little-endian: bytes 0x34, 0x12 give 0x1234.
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

// What the vendor driver puts in front of the data stage: its length, 32-bit little-endian.
void PutDriverHeader(std::span<std::uint8_t> output, std::size_t dataStageBytes) {
    // The lowest byte comes first: with a 4-byte header, 300 transferred bytes give 2C 01 00 00.
    for (std::size_t i = 0; i < kDriverHeaderSize; ++i) {
        output[i] = static_cast<std::uint8_t>(dataStageBytes >> (8 * i));
    }
}

// libusb reads 0 as "wait for ever"; every request here has a bound.
class LibusbControlChannel final : public ControlChannel {
public:
    // Takes ownership of an opened handle whose interface is already claimed.
    LibusbControlChannel(libusb_device_handle* device, int interfaceNumber)
        : device_(device), interfaceNumber_(interfaceNumber) {}
    LibusbControlChannel(const LibusbControlChannel&) = delete;
    LibusbControlChannel& operator=(const LibusbControlChannel&) = delete;
    ~LibusbControlChannel() override { Release(); }

    ExchangeResult Exchange(std::span<const std::uint8_t> input, std::span<std::uint8_t> output,
                            std::chrono::milliseconds timeout) override {
        if (device_ == nullptr) {
            return {ExchangeOutcome::Error, 0, EBADF};
        }
        // Input must hold the 8-byte setup packet and output must have room for the header, even
        // for a request with no data stage.
        if (input.size() < kSetupPacketSize || output.size() < kDriverHeaderSize) {
            return {ExchangeOutcome::Error, 0, EINVAL};
        }
        const std::uint8_t requestType = input[0];
        const bool deviceToHost = (requestType & kDeviceToHost) != 0;
        // wLength, bytes 6-7: the most the device may send, or the number of bytes following the
        // packet for a host-to-device request.
        const std::uint16_t length = LittleEndian16(input, 6);
        const auto received = output.subspan(kDriverHeaderSize);
        std::vector<std::uint8_t> dataStage;
        std::uint8_t* data = nullptr;
        std::uint16_t dataLength = 0;
        if (deviceToHost) {
            // A read is capped by the room after the header: with a 4-byte header, wLength 1000
            // and a 516-byte output ask for 512 bytes.
            dataLength = static_cast<std::uint16_t>(std::min<std::size_t>(length, received.size()));
            data = received.data();
        } else {
            // All wLength bytes must follow the packet: wLength 10 with 14 input bytes (4 after
            // the packet) is EINVAL. Bytes beyond wLength are not sent.
            if (input.size() - kSetupPacketSize < length) {
                return {ExchangeOutcome::Error, 0, EINVAL};
            }
            // The data is copied because libusb_control_transfer takes a non-const buffer while
            // `input` is const.
            dataStage.assign(input.begin() + kSetupPacketSize,
                             input.begin() + kSetupPacketSize + length);
            dataLength = length;
            data = dataStage.data();
        }
        const int status = libusb_control_transfer(
            device_, requestType, input[1], LittleEndian16(input, 2), LittleEndian16(input, 4),
            data, dataLength, TimeoutMilliseconds(timeout));
        if (status == LIBUSB_ERROR_TIMEOUT) {
            return {ExchangeOutcome::TimedOut, 0, ETIMEDOUT};
        }
        if (status < 0) {
            return {ExchangeOutcome::Error, 0, ErrnoOf(status)};
        }
        const auto transferred = static_cast<std::size_t>(status);
        // The header records the transferred count in both directions, but for a write the
        // returned size covers the header alone.
        PutDriverHeader(output, transferred);
        return {ExchangeOutcome::Ok, kDriverHeaderSize + (deviceToHost ? transferred : 0), 0};
    }

    // A phone that vanished cannot be released; the channel is freed all the same.
    int Close() override {
        if (device_ == nullptr) {
            return EBADF;
        }
        Release();
        return 0;
    }

private:
    // Shared with the destructor, so a channel dropped without Close still gives back its
    // interface and handle.
    void Release() { libusb_phone::ReleaseAndClose(device_, interfaceNumber_); }

    libusb_device_handle* device_;
    int interfaceNumber_;
};

} // namespace

// On success `error` is 0. A path of the wrong form gives ENOENT; a libusb failure to open or
// claim is mapped to an errno value by ErrnoOf.
std::unique_ptr<ControlChannel> LibusbControlTransferDriver::Open(const std::string& devicePath,
                                                                  std::uint8_t interfaceNumber,
                                                                  int& error) {
    const auto where = ParseNodePath(devicePath);
    if (!where) {
        error = ENOENT;
        return nullptr;
    }
    libusb_device_handle* device = nullptr;
    const int status = OpenAndClaim(*where, interfaceNumber, device);
    if (status != LIBUSB_SUCCESS) {
        error = ErrnoOf(status);
        return nullptr;
    }
    error = 0;
    return std::make_unique<LibusbControlChannel>(device, interfaceNumber);
}

} // namespace quillon
