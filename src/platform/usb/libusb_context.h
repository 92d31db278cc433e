#pragma once

struct libusb_context;

namespace quillon {

// The one libusb context of the process, made on first use and ended at exit: every USB
// backend opens its devices through it. Null when libusb cannot start.
libusb_context* ProcessLibusbContext();

} // namespace quillon
