/*
 * Holds the process's one libusb context in a function-local static. It is made on the first call,
 * thread-safely under C++ static initialisation, and ended by libusb_exit at exit. A failed
 * libusb_init leaves it null for the life of the process.
 */
#include "platform/usb/libusb_context.h"

#include <libusb.h>

namespace quillon {

namespace {

class ContextHolder {
public:
    ContextHolder() {
        if (libusb_init(&context_) != LIBUSB_SUCCESS) {
            context_ = nullptr;
        }
    }
    ContextHolder(const ContextHolder&) = delete;
    ContextHolder& operator=(const ContextHolder&) = delete;
    ~ContextHolder() {
        if (context_ != nullptr) {
            libusb_exit(context_);
        }
    }
    libusb_context* get() const { return context_; }

private:
    libusb_context* context_ = nullptr;
};

} // namespace

libusb_context* ProcessLibusbContext() {
    static const ContextHolder holder;
    return holder.get();
}

} // namespace quillon
