#pragma once

#include "phone/control_transfer.h"

namespace quillon {

// Opens a P2K phone by its USB device node (/dev/bus/usb/BBB/DDD) through libusb: the Motorola
// device with that bus number and address, the given Test Command interface claimed, a bound
// kernel driver detached for as long as the channel is open. Channels share the process's one
// libusb context; a closed channel holds nothing.
class LibusbControlTransferDriver final : public ControlTransferDriver {
public:
    std::unique_ptr<ControlChannel> Open(const std::string& devicePath,
                                         std::uint8_t interfaceNumber, int& error) override;
};

} // namespace quillon
