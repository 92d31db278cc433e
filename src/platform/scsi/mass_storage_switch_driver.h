#pragma once

#include "phone/scsi_pass_through.h"
#include "platform/scsi/sg_scsi_driver.h"
#include "platform/usb/libusb_mass_storage.h"

namespace quillon {

// True when this process may send vendor SCSI commands through a disk (CAP_SYS_RAWIO in its
// effective set, as root has).
bool ProcessHasRawIo();

// The backend of the mass-storage mode switch. A process allowed raw SCSI commands sends it
// through the disk's SCSI pass-through, which leaves the storage driver bound, as long as it
// can open the disk; everyone else, the ordinary user with the udev rule among them, sends it
// over USB to the phone's device.
class MassStorageSwitchDriver final : public ScsiDriver {
public:
    explicit MassStorageSwitchDriver(bool rawIoAllowed = ProcessHasRawIo())
        : rawIoAllowed_(rawIoAllowed) {}

    std::unique_ptr<ScsiDisk> Open(const std::string& devicePath, int& error) override;

private:
    bool rawIoAllowed_;
    SgScsiDriver passThrough_;
    LibusbMassStorageDriver usb_;
};

} // namespace quillon
