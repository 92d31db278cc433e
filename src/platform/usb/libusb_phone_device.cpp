/*
 * Opens a phone's USB device by bus number and address through the process-wide libusb context,
 * claims one interface with any bound kernel driver detached, and turns libusb error codes into
 * errno values. OpenAndClaim first has OpenAt scan the device list for a Motorola device at that
 * spot, then ClaimDetaching claims the interface. If the claim fails, the handle is closed and
 * nulled, so a caller never holds a half-opened device. ReleaseAndClose undoes both steps in
 * reverse order. TimeoutMilliseconds brings a duration into the range that libusb transfers take.
 */
#include "platform/usb/libusb_phone_device.h"

#include <algorithm>

#include "phone/usb_devise.h"
#include "platform/usb/libusb_context.h"

#include <cerrno>
#include <libusb.h>

namespace quillon::libusb_phone {

namespace {

bool IsMotorola(libusb_device* device) {
    libusb_device_descriptor descriptor{};
    return libusb_get_device_descriptor(device, &descriptor) == LIBUSB_SUCCESS &&
           descriptor.idVendor == kMotorolaVendorId;
}

// Returns a libusb code, LIBUSB_ERROR_NO_DEVICE when no device matches, and writes `device` only
// when libusb_open is reached. The vendor check means another maker's device at the same bus and
// address is passed over.
int OpenAt(libusb_context* context, BusAddress where, libusb_device_handle*& device) {
    libusb_device** list = nullptr;
    const ssize_t count = libusb_get_device_list(context, &list);
    // A negative count is itself a libusb error code and is passed on unchanged; no list was
    // handed out, so nothing is freed.
    if (count < 0) {
        return static_cast<int>(count);
    }
    int status = LIBUSB_ERROR_NO_DEVICE;
    for (ssize_t i = 0; i < count; ++i) {
        if (libusb_get_bus_number(list[i]) == where.bus &&
            libusb_get_device_address(list[i]) == where.address && IsMotorola(list[i])) {
            status = libusb_open(list[i], &device);
            break;
        }
    }
    // The 1 unrefs every listed device, but the handle from libusb_open holds its own reference,
    // so it stays valid after the list is freed.
    libusb_free_device_list(list, 1);
    return status;
}

int ClaimDetaching(libusb_device_handle* device, int interfaceNumber) {
    // With auto-detach on, claiming detaches the kernel driver and releasing re-attaches it.
    // Platforms without this return NOT_SUPPORTED, which is not treated as a failure, and the
    // claim is still tried.
    const int detach = libusb_set_auto_detach_kernel_driver(device, 1);
    if (detach != LIBUSB_SUCCESS && detach != LIBUSB_ERROR_NOT_SUPPORTED) {
        return detach;
    }
    return libusb_claim_interface(device, interfaceNumber);
}

} // namespace

// Any code not listed, such as LIBUSB_ERROR_OTHER, becomes EIO.
int ErrnoOf(int libusbError) {
    switch (libusbError) {
    case LIBUSB_ERROR_IO:
        return EIO;
    case LIBUSB_ERROR_INVALID_PARAM:
        return EINVAL;
    case LIBUSB_ERROR_ACCESS:
        return EACCES;
    case LIBUSB_ERROR_NO_DEVICE:
        return ENODEV;
    case LIBUSB_ERROR_NOT_FOUND:
        return ENOENT;
    case LIBUSB_ERROR_BUSY:
        return EBUSY;
    case LIBUSB_ERROR_TIMEOUT:
        return ETIMEDOUT;
    case LIBUSB_ERROR_OVERFLOW:
        return EOVERFLOW;
    case LIBUSB_ERROR_PIPE:
        return EPIPE;
    case LIBUSB_ERROR_INTERRUPTED:
        return EINTR;
    case LIBUSB_ERROR_NO_MEM:
        return ENOMEM;
    case LIBUSB_ERROR_NOT_SUPPORTED:
        return ENOTSUP;
    default:
        return EIO;
    }
}

int OpenAndClaim(BusAddress where, int interfaceNumber, libusb_device_handle*& device) {
    libusb_context* context = ProcessLibusbContext();
    if (context == nullptr) {
        // With no context there is nothing to open. LIBUSB_ERROR_OTHER is returned, which ErrnoOf
        // maps to EIO.
        return LIBUSB_ERROR_OTHER;
    }
    int status = OpenAt(context, where, device);
    if (status == LIBUSB_SUCCESS) {
        status = ClaimDetaching(device, interfaceNumber);
        if (status != LIBUSB_SUCCESS) {
            libusb_close(device);
            device = nullptr;
        }
    }
    return status;
}

unsigned int TimeoutMilliseconds(std::chrono::milliseconds timeout) {
    // Clamps the count to 1..0x7FFFFFFF, so zero or negative durations become 1 ms and never the 0
    // that libusb reads as "no time-out". For example, 0 ms gives 1 and 5000 ms gives 5000.
    return static_cast<unsigned int>(std::clamp<long long>(timeout.count(), 1, 0x7FFFFFFF));
}

void ReleaseAndClose(libusb_device_handle*& device, int interfaceNumber) {
    if (device != nullptr) {
        // The interface is released before closing so that an auto-detached kernel driver is
        // re-attached. The release result is ignored, so closing always happens.
        libusb_release_interface(device, interfaceNumber);
        libusb_close(device);
        device = nullptr;
    }
}

} // namespace quillon::libusb_phone
