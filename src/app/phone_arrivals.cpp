/*
 * Connects the three phone mode components to the window. A P2K arrival or removal refreshes the
 * phone list, and an AT or mass-storage arrival switches every listed phone of that mode. Hot-plug
 * changes pass through DeviceChange. While any PhoneTask lives they wait in a queue, and the last
 * task to end routes them in the order they came. The destructor clears every callback it set, so
 * no component calls into a destroyed object.
 */
#include "app/phone_arrivals.h"

namespace quillon::app {

namespace {

// "AT+Mode=8" for a modem, Cdb byte 10 = 8 for a disk.
constexpr std::uint8_t kATSwitchToP2K = 0;
// The values handed to SwitchMode for each family.
constexpr std::uint8_t kMMCSwitchToP2K = 1;

// A phone that fails to open is skipped. Each one that opens is closed straight after its switch.
template <class Mode> void SwitchEveryPhone(Mode& mode, std::uint8_t switchMode) {
    auto& list = mode.DeviseList();
    for (int i = 0; i < list.Count(); ++i) {
        auto* item = list.GetItem(i);
        if (item->Open()) {
            item->SwitchMode(switchMode);
            item->Close();
        }
    }
}

} // namespace

PhoneArrivals::PhoneArrivals(MotoP2KMode& p2k, MotoATMode& at, MotoMMCMode& mmc,
                             std::function<void()> refreshPhoneList)
    : p2k_(p2k), at_(at), mmc_(mmc), refreshPhoneList_(std::move(refreshPhoneList)) {
    p2k_.OnArrival = [this](auto&) {
        MotoP2KMode1Arrival();
    };
    p2k_.OnRemove = [this](auto&) {
        MotoP2KMode1Arrival();
    };
    at_.OnArrival = [this](auto&) {
        MotoATMode1Arrival();
    };
    mmc_.OnArrival = [this](auto&) {
        MotoMMCMode1Arrival();
    };
}

PhoneArrivals::~PhoneArrivals() {
    p2k_.OnArrival = nullptr;
    p2k_.OnRemove = nullptr;
    at_.OnArrival = nullptr;
    mmc_.OnArrival = nullptr;
}

void PhoneArrivals::DeviceChange(DeviseFamily family, DeviceChangeKind kind) {
    if (Busy()) {
        // The order of arrival is kept, and a removal is never routed ahead of an earlier arrival.
        waiting_.emplace_back(family, kind);
        return;
    }
    Route(family, kind);
}

void PhoneArrivals::Route(DeviseFamily family, DeviceChangeKind kind) {
    switch (family) {
    case DeviseFamily::P2K:
        p2k_.DeviceChange(kind);
        break;
    case DeviseFamily::ATModem:
        at_.DeviceChange(kind);
        break;
    case DeviseFamily::MassStorage:
        mmc_.DeviceChange(kind);
        break;
    }
}

void PhoneArrivals::RouteWaiting() {
    // Busy is checked before each change, so a change that starts a new task leaves the rest
    // queued until that task ends.
    while (!Busy() && !waiting_.empty()) {
        const auto [family, kind] = waiting_.front();
        waiting_.pop_front();
        Route(family, kind);
    }
}

PhoneArrivals::PhoneTask::PhoneTask(PhoneArrivals& arrivals) : arrivals_(arrivals) {
    // A count, not a flag, so tasks can nest. With two nested tasks, the inner one ending leaves
    // tasks_ at 1 and routes nothing.
    ++arrivals_.tasks_;
}

PhoneArrivals::PhoneTask::~PhoneTask() {
    --arrivals_.tasks_;
    // Runs after the decrement, so waiting changes are routed only once the count reaches zero.
    arrivals_.RouteWaiting();
}

void PhoneArrivals::MotoP2KMode1Arrival() {
    if (refreshPhoneList_) {
        refreshPhoneList_();
    }
}

void PhoneArrivals::MotoATMode1Arrival() {
    SwitchEveryPhone(at_, kATSwitchToP2K);
}

void PhoneArrivals::MotoMMCMode1Arrival() {
    SwitchEveryPhone(mmc_, kMMCSwitchToP2K);
}

} // namespace quillon::app
