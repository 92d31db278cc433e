#pragma once

#include <memory>

#include "phone/moto_at_mode.h"
#include "phone/moto_mmc_mode.h"
#include "phone/moto_p2k_mode.h"

class QObject;

namespace quillon {
class HotPlugNotifier;
}

namespace quillon::app {

struct AppServices;

// The three phone-mode components of the main window, kept current by the hot-plug source.
class PhoneComponents {
public:
    // Null when the services lack a phone backend.
    static std::unique_ptr<PhoneComponents> Create(const AppServices& services);
    ~PhoneComponents();

    MotoP2KMode& P2K() { return p2k_; }
    MotoATMode& AT() { return at_; }
    MotoMMCMode& MMC() { return mmc_; }

private:
    explicit PhoneComponents(const AppServices& services);

    HotPlugSource* hotPlug_;
    MotoATMode at_;
    MotoP2KMode p2k_;
    MotoMMCMode mmc_;
    std::unique_ptr<HotPlugNotifier> notifier_;
};

} // namespace quillon::app
