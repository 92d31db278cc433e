/*
 * Sends single SCSI commands without a data phase to a phone's storage interface as USB bulk
 * transfers. Open finds the whole disk's USB device and interface through udev, opens and claims
 * the interface with libusb, and picks its bulk endpoints; the disk object then owns the handle.
 * SendCommand writes a command wrapper to the bulk-out endpoint and reads the status wrapper from
 * bulk-in. A phone that drops off the bus after taking the command counts as success, because the
 * switch makes it leave.
 */
#include "platform/usb/libusb_mass_storage.h"

#include "platform/usb/libusb_phone_device.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <libudev.h>
#include <libusb.h>
#include <optional>
#include <string_view>

namespace quillon {

namespace {

using namespace libusb_phone;

// Bulk-only transport layout: a 31-byte command wrapper with the command block at byte 15, and a
// 13-byte status wrapper.
constexpr std::size_t kCommandWrapperSize = 31;
constexpr std::size_t kStatusWrapperSize = 13;
constexpr std::size_t kCommandBlockOffset = 15;
// kDataIn is bit 7 of the wrapper's flags byte; kEndpointIn is the direction bit of an endpoint
// address.
constexpr std::uint8_t kDataIn = 0x80;
constexpr std::uint8_t kEndpointIn = 0x80;

// Where a disk's commands go: its USB device and the storage interface's bulk endpoints.
struct StoragePath {
    BusAddress device;
    int interfaceNumber = 0;
};

struct Endpoints {
    std::uint8_t bulkIn = 0;
    std::uint8_t bulkOut = 0;
};

// A missing attribute gives -1, which FindStoragePath rejects; busnum and devnum are decimal in
// sysfs, bInterfaceNumber is hex.
int SysattrNumber(udev_device* device, const char* name, int base) {
    const char* value = udev_device_get_sysattr_value(device, name);
    return value != nullptr ? static_cast<int>(std::strtol(value, nullptr, base)) : -1;
}

// The USB device and interface under the whole disk whose node is `devicePath` (a partition is
// not the disk that takes commands).
std::optional<StoragePath> FindStoragePath(udev* context, const std::string& devicePath) {
    constexpr std::string_view kDevFolder = "/dev/";
    if (!std::string_view(devicePath).starts_with(kDevFolder)) {
        return std::nullopt;
    }
    // "/dev/sdb" gives the block device named "sdb".
    const std::string name = devicePath.substr(kDevFolder.size());
    udev_device* disk = udev_device_new_from_subsystem_sysname(context, "block", name.c_str());
    if (disk == nullptr) {
        return std::nullopt;
    }
    std::optional<StoragePath> found;
    const char* node = udev_device_get_devnode(disk);
    udev_device* usbInterface =
        udev_device_get_parent_with_subsystem_devtype(disk, "usb", "usb_interface");
    udev_device* usbDevice =
        udev_device_get_parent_with_subsystem_devtype(disk, "usb", "usb_device");
    const char* type = udev_device_get_devtype(disk);
    // The path must equal the node udev reports, and the devtype must be "disk", so a partition
    // such as "/dev/sdb1" is refused.
    if (node != nullptr && devicePath == node && type != nullptr &&
        std::string_view(type) == "disk" && usbInterface != nullptr && usbDevice != nullptr) {
        StoragePath path{
            {SysattrNumber(usbDevice, "busnum", 10), SysattrNumber(usbDevice, "devnum", 10)},
            SysattrNumber(usbInterface, "bInterfaceNumber", 16)};
        // Any -1 from SysattrNumber rejects the disk.
        if (path.device.bus >= 0 && path.device.address >= 0 && path.interfaceNumber >= 0) {
            found = path;
        }
    }
    // Only the disk is unreffed; its parents belong to it, and just the plain numbers taken from
    // them survive.
    udev_device_unref(disk);
    return found;
}

std::optional<StoragePath> LookUp(const std::string& devicePath) {
    // A fresh udev context serves each lookup and is freed before returning.
    udev* context = udev_new();
    if (context == nullptr) {
        return std::nullopt;
    }
    auto found = FindStoragePath(context, devicePath);
    udev_unref(context);
    return found;
}

// The first bulk endpoint of each direction on the interface's first setting.
std::optional<Endpoints> FindBulkEndpoints(libusb_device_handle* device, int interfaceNumber) {
    libusb_config_descriptor* config = nullptr;
    if (libusb_get_active_config_descriptor(libusb_get_device(device), &config) != LIBUSB_SUCCESS) {
        return std::nullopt;
    }
    Endpoints found;
    // Only alternate setting 0 of the matching interface is searched.
    for (int i = 0; i < config->bNumInterfaces; ++i) {
        const libusb_interface& interface = config->interface[i];
        if (interface.num_altsetting < 1 ||
            interface.altsetting[0].bInterfaceNumber != interfaceNumber) {
            continue;
        }
        const libusb_interface_descriptor& setting = interface.altsetting[0];
        for (int e = 0; e < setting.bNumEndpoints; ++e) {
            const libusb_endpoint_descriptor& endpoint = setting.endpoint[e];
            // The low two bits of bmAttributes give the transfer type.
            if ((endpoint.bmAttributes & 0x03) != LIBUSB_TRANSFER_TYPE_BULK) {
                continue;
            }
            std::uint8_t& slot =
                (endpoint.bEndpointAddress & kEndpointIn) != 0 ? found.bulkIn : found.bulkOut;
            // The first bulk endpoint found in each direction is kept.
            if (slot == 0) {
                slot = endpoint.bEndpointAddress;
            }
        }
    }
    // The descriptor is freed before returning; only the endpoint addresses were copied out of it.
    libusb_free_config_descriptor(config);
    // Both directions are needed; without either one, Open gives ENOENT.
    if (found.bulkIn == 0 || found.bulkOut == 0) {
        return std::nullopt;
    }
    return found;
}

void PutLittleEndian32(std::span<std::uint8_t> out, std::size_t at, std::uint32_t value) {
    // Least significant byte first: 1 at offset 4 fills bytes 4-7 with 01 00 00 00.
    for (std::size_t i = 0; i < 4; ++i) {
        out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// The command block wrapper of one command without a data phase. The direction flag says
// "from the device", as the pass-through request of the mode switch does.
std::array<std::uint8_t, kCommandWrapperSize> CommandWrapper(const ScsiCdb& cdb,
                                                             std::uint32_t tag) {
    // The wrapper holds "USBC" at bytes 0-3, the tag at 4-7 and a transfer length of 0 at 8-11,
    // since there is no data phase. Flags sit at 12, the LUN at 13 and the command length of 12 at
    // 14.
    std::array<std::uint8_t, kCommandWrapperSize> wrapper{'U', 'S', 'B', 'C'};
    PutLittleEndian32(wrapper, 4, tag);
    PutLittleEndian32(wrapper, 8, 0);
    wrapper[12] = kDataIn;
    wrapper[13] = 0; // logical unit
    wrapper[14] = static_cast<std::uint8_t>(cdb.size());
    std::copy(cdb.begin(), cdb.end(), wrapper.begin() + kCommandBlockOffset);
    return wrapper;
}

// A phone gone from the bus (or cut off mid-transfer) after taking the command is switching.
bool DroppedOff(int status) {
    return status == LIBUSB_ERROR_NO_DEVICE || status == LIBUSB_ERROR_IO;
}

ScsiResult Failed(int status) {
    // Only a timeout gives TimedOut; every other libusb code gives Error, with its errno value
    // from ErrnoOf.
    ScsiResult result;
    result.outcome =
        status == LIBUSB_ERROR_TIMEOUT ? ExchangeOutcome::TimedOut : ExchangeOutcome::Error;
    result.errorCode = ErrnoOf(status);
    return result;
}

class LibusbStorageDisk final : public ScsiDisk {
public:
    LibusbStorageDisk(libusb_device_handle* device, int interfaceNumber, Endpoints endpoints)
        : device_(device), interfaceNumber_(interfaceNumber), endpoints_(endpoints) {}
    LibusbStorageDisk(const LibusbStorageDisk&) = delete;
    LibusbStorageDisk& operator=(const LibusbStorageDisk&) = delete;
    ~LibusbStorageDisk() override { Release(); }

    ScsiResult SendCommand(const ScsiCdb& cdb, std::chrono::milliseconds timeout) override {
        if (device_ == nullptr) {
            return {ExchangeOutcome::Error, EBADF, 0, {}};
        }
        // The pre-increment makes the first command's tag 1, and each later command's one higher.
        auto wrapper = CommandWrapper(cdb, ++tag_);
        int sent = 0;
        int status = libusb_bulk_transfer(device_, endpoints_.bulkOut, wrapper.data(),
                                          static_cast<int>(wrapper.size()), &sent,
                                          TimeoutMilliseconds(timeout));
        if (status != LIBUSB_SUCCESS) {
            return Failed(status);
        }
        // A short write of the wrapper is reported as EIO, with no status read.
        if (sent != static_cast<int>(wrapper.size())) {
            return {ExchangeOutcome::Error, EIO, 0, {}};
        }
        std::array<std::uint8_t, kStatusWrapperSize> csw{};
        int received = 0;
        status = ReadStatus(csw, received, timeout);
        // A stalled status read is cleared and tried once more, as the storage protocol asks.
        if (status == LIBUSB_ERROR_PIPE &&
            libusb_clear_halt(device_, endpoints_.bulkIn) == LIBUSB_SUCCESS) {
            status = ReadStatus(csw, received, timeout);
        }
        // This check comes after the retry, so a phone that leaves during either status read still
        // gives Ok with status 0.
        if (DroppedOff(status)) {
            return {ExchangeOutcome::Ok, 0, 0, {}};
        }
        if (status != LIBUSB_SUCCESS) {
            return Failed(status);
        }
        // The status byte is kept for diagnostics; like the pass-through, nothing rests on it.
        const bool whole = received == static_cast<int>(csw.size()) && csw[0] == 'U' &&
                           csw[1] == 'S' && csw[2] == 'B' && csw[3] == 'S';
        return {ExchangeOutcome::Ok, 0, whole ? csw[12] : std::uint8_t{0}, {}};
    }

    // A phone that switched cannot be released; the disk is freed all the same.
    int Close() override {
        if (device_ == nullptr) {
            return EBADF;
        }
        Release();
        return 0;
    }

private:
    // Each stage gets the whole timeout, so one command can take up to three times `timeout`: the
    // send and two status reads.
    int ReadStatus(std::span<std::uint8_t> csw, int& received, std::chrono::milliseconds timeout) {
        return libusb_bulk_transfer(device_, endpoints_.bulkIn, csw.data(),
                                    static_cast<int>(csw.size()), &received,
                                    TimeoutMilliseconds(timeout));
    }

    void Release() { libusb_phone::ReleaseAndClose(device_, interfaceNumber_); }

    libusb_device_handle* device_;
    int interfaceNumber_;
    Endpoints endpoints_;
    // The command wrapper tag, raised before each command.
    std::uint32_t tag_ = 0;
};

} // namespace

std::unique_ptr<ScsiDisk> LibusbMassStorageDriver::Open(const std::string& devicePath, int& error) {
    // Every failure leaves `error` set and returns null: a path udev cannot resolve gives ENOENT,
    // and a failed open or claim gives ErrnoOf's value.
    const auto path = LookUp(devicePath);
    if (!path) {
        error = ENOENT;
        return nullptr;
    }
    libusb_device_handle* device = nullptr;
    const int status = OpenAndClaim(path->device, path->interfaceNumber, device);
    if (status != LIBUSB_SUCCESS) {
        error = ErrnoOf(status);
        return nullptr;
    }
    const auto endpoints = FindBulkEndpoints(device, path->interfaceNumber);
    if (!endpoints) {
        // No disk object exists yet to release the claimed interface, so it is given back here
        // before failing.
        ReleaseAndClose(device, path->interfaceNumber);
        error = ENOENT;
        return nullptr;
    }
    error = 0;
    return std::make_unique<LibusbStorageDisk>(device, path->interfaceNumber, *endpoints);
}

} // namespace quillon
