#pragma once

#include "phone/scsi_pass_through.h"

namespace quillon {

// Sends a phone's disk its SCSI commands the way the USB mass-storage protocol carries them:
// a 31-byte command block wrapper on the bulk-out endpoint of the disk's USB interface, then the
// 13-byte status from the bulk-in endpoint. The disk (/dev/sdX) is looked up in udev and never
// opened itself; the phone's USB device is opened through libusb and the storage driver is
// detached from the interface while the disk is open. This needs only the access to the USB
// device that the udev rule grants the logged-in user.
//
// A phone that takes a mode switch may drop off the bus before it sends the status: that counts
// as delivered.
class LibusbMassStorageDriver final : public ScsiDriver {
public:
    std::unique_ptr<ScsiDisk> Open(const std::string& devicePath, int& error) override;
};

} // namespace quillon
