#pragma once

#include "phone/device_source.h"
#include "phone/moto_at_mode.h"
#include "phone/moto_mmc_mode.h"
#include "phone/moto_p2k_mode.h"

#include <deque>
#include <functional>
#include <utility>

namespace quillon::app {

// What the window does when phones come and go: a P2K phone arriving or leaving refreshes the
// phone list of the open dialog; a phone arriving in AT modem or mass-storage mode makes every
// listed phone of that mode switch (mode value 8), so that it comes back in P2K mode.
//
// Device changes that come while a phone task runs (one that lets window events through to show
// its progress) wait for its end: no list refresh may take a phone item away under the task.
class PhoneArrivals {
public:
    PhoneArrivals(MotoP2KMode& p2k, MotoATMode& at, MotoMMCMode& mmc,
                  std::function<void()> refreshPhoneList);
    ~PhoneArrivals();
    PhoneArrivals(const PhoneArrivals&) = delete;
    PhoneArrivals& operator=(const PhoneArrivals&) = delete;

    // The hot-plug source's handler: hands the change to its family's component now, or once
    // the running phone task has ended.
    void DeviceChange(DeviseFamily family, DeviceChangeKind kind);

    // Marks a phone task for as long as it lives.
    class PhoneTask {
    public:
        explicit PhoneTask(PhoneArrivals& arrivals);
        ~PhoneTask();
        PhoneTask(const PhoneTask&) = delete;
        PhoneTask& operator=(const PhoneTask&) = delete;

    private:
        PhoneArrivals& arrivals_;
    };

    bool Busy() const { return tasks_ > 0; }

    void MotoP2KMode1Arrival();
    void MotoATMode1Arrival();
    void MotoMMCMode1Arrival();

private:
    void Route(DeviseFamily family, DeviceChangeKind kind);
    void RouteWaiting();

    MotoP2KMode& p2k_;
    MotoATMode& at_;
    MotoMMCMode& mmc_;
    std::function<void()> refreshPhoneList_;
    int tasks_ = 0;
    std::deque<std::pair<DeviseFamily, DeviceChangeKind>> waiting_;
};

} // namespace quillon::app
