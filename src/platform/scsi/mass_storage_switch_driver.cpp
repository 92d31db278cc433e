/*
 * Sends the mass-storage mode switch through one of two backends. ProcessHasRawIo reads the
 * effective capability mask from the process's status file. When raw I/O is allowed, Open tries
 * the SCSI pass-through first; otherwise, or when that open fails, it uses the USB backend.
 */
#include "platform/scsi/mass_storage_switch_driver.h"

#include <fstream>
#include <string>

namespace quillon {

namespace {

constexpr unsigned kCapSysRawIo = 17;

} // namespace

bool ProcessHasRawIo() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        constexpr std::string_view kEffective = "CapEff:";
        if (line.starts_with(kEffective)) {
            // The mask is hexadecimal, so bit 17 of the parsed value is CAP_SYS_RAWIO.
            const unsigned long long set = std::stoull(line.substr(kEffective.size()), nullptr, 16);
            return ((set >> kCapSysRawIo) & 1) != 0;
        }
    }
    return false;
}

std::unique_ptr<ScsiDisk> MassStorageSwitchDriver::Open(const std::string& devicePath, int& error) {
    if (rawIoAllowed_) {
        if (auto disk = passThrough_.Open(devicePath, error)) {
            return disk;
        }
    }
    // A failed pass-through open is not reported: the USB attempt overwrites `error`.
    return usb_.Open(devicePath, error);
}

} // namespace quillon
