#pragma once

#include <chrono>

struct libusb_device_handle;

namespace quillon::libusb_phone {

// A USB device by bus number and address (its node is /dev/bus/usb/BBB/DDD).
struct BusAddress {
    int bus = 0;
    int address = 0;
};

// The errno value that stands for a libusb error code.
int ErrnoOf(int libusbError);

// Opens the Motorola device at `where` on the process's libusb context and claims one of its
// interfaces; a kernel driver bound to it is detached now and re-attached when the interface is
// released. A libusb error code; no other maker's device is ever opened.
int OpenAndClaim(BusAddress where, int interfaceNumber, libusb_device_handle*& device);

// A transfer time-out as libusb takes it: whole milliseconds, at least 1 (0 would mean none).
unsigned int TimeoutMilliseconds(std::chrono::milliseconds timeout);

// Undoes OpenAndClaim: releases the interface, closes the device and forgets it (null: nothing).
void ReleaseAndClose(libusb_device_handle*& device, int interfaceNumber);

} // namespace quillon::libusb_phone
