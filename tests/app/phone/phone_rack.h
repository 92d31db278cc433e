/*
 * Simulates P2K phones being plugged in and out. Plug builds a Slot holding a simulated phone and
 * its own driver, puts the model text in the phone's seem 0117_0001, and lists the phone's devise
 * in source so the device source reports it. Unplug only takes the devise off that list; the Slot
 * stays in slots_, keyed by device path. Open forwards to that slot's driver only while the path
 * is both known and still listed, so an unplugged phone fails with ENODEV.
 */
#pragma once

#include "phone/fakes.h"
#include "phone/support/simulated_p2k_driver.h"
#include "phone/support/simulated_p2k_phone.h"

#include <cerrno>
#include <map>
#include <memory>
#include <string>

namespace quillon::app {

// Simulated P2K phones plugged in and out: the device source lists them and the driver opens
// each one's own device path.
class PhoneRack final : public ControlTransferDriver {
public:
    // Plug returns a reference to phone, so the Slot lives on the heap behind a unique_ptr and the
    // phone keeps its address for as long as the rack holds the slot.
    struct Slot {
        sim::SimulatedP2KPhone phone;
        std::unique_ptr<sim::SimulatedP2KDriver> driver;
    };

    sim::SimulatedP2KPhone& Plug(std::uint32_t devInst, const std::string& model) {
        const USBDevise devise = fake::PhoneDevise(devInst, DeviseFamily::P2K);
        auto slot = std::make_unique<Slot>();
        slot->driver = std::make_unique<sim::SimulatedP2KDriver>(slot->phone, devise.DevicePath);
        // The seem holds the model's characters as bytes with no terminator, so "E398" becomes
        // four bytes.
        slot->phone.SetSeem(0x0117, 0x0001, std::vector<std::uint8_t>(model.begin(), model.end()));
        source.present[DeviseFamily::P2K].push_back(devise);
        sim::SimulatedP2KPhone& phone = slot->phone;
        // Plugging the same devInst again replaces the earlier Slot, while the earlier devise
        // stays listed beside the new one.
        slots_[devise.DevicePath] = std::move(slot);
        return phone;
    }

    void Unplug(std::uint32_t devInst) {
        auto& present = source.present[DeviseFamily::P2K];
        // The Slot is kept, so DriverOf still answers for an unplugged phone and a later Plug of
        // the same number replaces it.
        std::erase_if(present, [&](const USBDevise& devise) { return devise.DevInst == devInst; });
    }

    sim::SimulatedP2KDriver& DriverOf(std::uint32_t devInst) {
        // Throws std::out_of_range for a devInst that was never plugged.
        return *slots_.at(fake::PhoneDevise(devInst, DeviseFamily::P2K).DevicePath)->driver;
    }

    std::unique_ptr<ControlChannel> Open(const std::string& devicePath,
                                         std::uint8_t interfaceNumber, int& error) override {
        const auto found = slots_.find(devicePath);
        const bool present = std::any_of(
            source.present[DeviseFamily::P2K].begin(), source.present[DeviseFamily::P2K].end(),
            [&](const USBDevise& devise) { return devise.DevicePath == devicePath; });
        // A path that was never plugged and a phone that has been unplugged both give ENODEV and
        // no channel.
        if (found == slots_.end() || !present) {
            error = ENODEV;
            return nullptr;
        }
        return found->second->driver->Open(devicePath, interfaceNumber, error);
    }

    fake::DeviceSource source;

private:
    std::map<std::string, std::unique_ptr<Slot>> slots_;
};

} // namespace quillon::app
