#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace quillon {

// What one device exchange came to. TimedOut is kept apart from Error because the P2K send
// counts a time-out as delivered; `errorCode` is an errno value (ENODEV for a vanished device,
// EPIPE for a stalled request, ETIMEDOUT with TimedOut) kept for diagnostics.
enum class ExchangeOutcome : std::uint8_t { Ok, TimedOut, Error };

struct ExchangeResult {
    ExchangeOutcome outcome = ExchangeOutcome::Error;
    std::size_t bytesReturned = 0;
    int errorCode = 0;
};

// The longest any single device request may wait.
inline constexpr std::chrono::milliseconds kDeviceRequestTimeout{5000};

// The vendor driver puts 4 bytes of its own in front of what the device sends: the number of
// data-stage bytes, 32-bit little-endian. The P2K reply offsets count them.
inline constexpr std::size_t kDriverHeaderSize = 4;

// An open P2K device: one USB control transfer per Exchange (the Linux backend claims the listed
// Test Command interface, detaching a bound kernel driver, and runs libusb_control_transfer).
//
// `input` starts with the 8-byte setup packet: bmRequestType, bRequest, wValue, wIndex,
// wLength, the 16-bit fields little-endian. For a host-to-device request (bit 7 of
// bmRequestType clear) the wLength bytes after the setup packet are the data stage; further
// input bytes are not sent (a control transfer cannot carry them).
// `output` receives what the driver returns: kDriverHeaderSize bytes holding the number of
// data-stage bytes that travelled, then, for a device-to-host request, the device's data stage
// (at most wLength bytes and no more than `output` holds after the header). bytesReturned counts
// every byte written to `output`, the header included. An output smaller than the header is
// refused with EINVAL before anything is sent.
class ControlChannel {
public:
    // Releases the device quietly when Close was not called or failed.
    virtual ~ControlChannel() = default;
    virtual ExchangeResult Exchange(std::span<const std::uint8_t> input,
                                    std::span<std::uint8_t> output,
                                    std::chrono::milliseconds timeout) = 0;
    // 0 or an errno value. After 0 the channel must not be used again.
    virtual int Close() = 0;
};

// The "driver" behind the P2K control code: opens a device path from USBDevise::DevicePath
// and takes the phone's Test Command interface (USBDevise::InterfaceNumber) for the channel.
class ControlTransferDriver {
public:
    virtual ~ControlTransferDriver() = default;
    // Null on failure, with `error` set to an errno value.
    virtual std::unique_ptr<ControlChannel> Open(const std::string& devicePath,
                                                 std::uint8_t interfaceNumber, int& error) = 0;
};

} // namespace quillon
