/*
 * Builds the three phone-mode components only when the device, USB, modem and SCSI services are
 * all present, and routes device changes to them from the optional hot-plug source. Teardown drops
 * the notifier first and then clears the source's handler, before the members that the routing
 * refers to are destroyed.
 */
#include "app/phone_components.h"

#include "app/app_services.h"
#include "phone/device_change_router.h"
#include "platform/hotplug_qt/hotplug_notifier.h"

namespace quillon::app {

std::unique_ptr<PhoneComponents> PhoneComponents::Create(const AppServices& services) {
    // The hot-plug source is not required: without it the components are built but no device
    // changes are routed to them.
    if (services.devices == nullptr || services.usb == nullptr || services.modem == nullptr ||
        services.scsi == nullptr) {
        return nullptr;
    }
    return std::unique_ptr<PhoneComponents>(new PhoneComponents(services));
}

PhoneComponents::PhoneComponents(const AppServices& services)
    : hotPlug_(services.hotPlug), at_(*services.devices, *services.modem),
      p2k_(*services.devices, *services.usb), mmc_(*services.devices, *services.scsi) {
    if (hotPlug_ != nullptr) {
        RouteDeviceChanges(*hotPlug_, p2k_, at_, mmc_);
        notifier_ = std::make_unique<HotPlugNotifier>(*hotPlug_);
    }
}

PhoneComponents::~PhoneComponents() {
    notifier_.reset();
    if (hotPlug_ != nullptr) {
        hotPlug_->SetHandler(nullptr);
    }
}

} // namespace quillon::app
