/*
 * Checks PhoneArrivals, which takes device-change notices by family and forwards them. An AT or
 * mass-storage arrival makes the matching mode send its switch command once to each listed device.
 * A P2K change rebuilds the P2K list and calls the refresh callback. A live PhoneTask holds every
 * notice until it ends. The fixture wires one P2K phone, two modems and two disks to recording
 * fakes, and the tests read back what was written or sent.
 */
#include "app/phone_arrivals.h"

#include "phone_rack.h"

#include <gtest/gtest.h>

#include <string>

namespace quillon::app {
namespace {

using fake::PhoneDevise;

// Two phones of each of the AT and mass-storage modes and one in P2K mode, behind fakes that
// keep every byte sent.
class PhoneArrivalsTest : public ::testing::Test {
protected:
    PhoneArrivalsTest() {
        rack.Plug(1, "E398");
        // Instance numbers 11/12 and 21/22 come back in the fakes' paths as /dev/fake11 and so on,
        // so the tests can tell which device got which command.
        for (const std::uint32_t devInst : {11u, 12u}) {
            rack.source.present[DeviseFamily::ATModem].push_back(
                PhoneDevise(devInst, DeviseFamily::ATModem));
        }
        for (const std::uint32_t devInst : {21u, 22u}) {
            rack.source.present[DeviseFamily::MassStorage].push_back(
                PhoneDevise(devInst, DeviseFamily::MassStorage));
        }
    }

    std::string Written() const {
        return {modems.state.written.begin(), modems.state.written.end()};
    }

    PhoneRack rack;
    sim::ManualClock clock;
    fake::ModemPortDriver modems;
    fake::ScsiDriver disks;
    MotoP2KMode p2k{rack.source, rack, clock};
    MotoATMode at{rack.source, modems};
    MotoMMCMode mmc{rack.source, disks};
    int refreshes = 0;
    // Declared after the three modes it refers to, so they exist when it is built; the callback
    // only counts calls so tests can check when a phone list refresh was asked for.
    PhoneArrivals arrivals{p2k, at, mmc, [this] {
                               ++refreshes;
                           }};
};

TEST_F(PhoneArrivalsTest, ATArrivalSwitchesEveryListedModemOnce) {
    arrivals.DeviceChange(DeviseFamily::ATModem, DeviceChangeKind::Arrival);

    // One command per modem and nothing more: each is opened, written once and closed again, and
    // an AT arrival never asks for a P2K refresh.
    EXPECT_EQ(Written(), "AT+Mode=8\r\nAT+Mode=8\r\n");
    EXPECT_EQ(modems.paths, (std::vector<std::string>{"/dev/fake11", "/dev/fake12"}));
    EXPECT_EQ(modems.state.closes, 2);
    EXPECT_FALSE(at.DeviseList().GetItem(0)->IsOpen());
    EXPECT_TRUE(disks.state.commands.empty());
    EXPECT_EQ(refreshes, 0);
}

TEST_F(PhoneArrivalsTest, MassStorageArrivalSwitchesEveryListedDiskOnce) {
    arrivals.DeviceChange(DeviseFamily::MassStorage, DeviceChangeKind::Arrival);

    // ScsiCdb{} starts all zero, so only bytes 0 and 10 differ from an empty block.
    ScsiCdb toP2K{};
    toP2K[0] = 0xD6;
    toP2K[10] = 8;
    EXPECT_EQ(disks.state.commands, (std::vector<ScsiCdb>{toP2K, toP2K}));
    EXPECT_EQ(disks.state.opened, (std::vector<std::string>{"/dev/fake21", "/dev/fake22"}));
    EXPECT_EQ(disks.state.closes, 2);
    EXPECT_TRUE(modems.state.written.empty());
    EXPECT_EQ(refreshes, 0);
}

TEST_F(PhoneArrivalsTest, RemovalsOfModemsAndDisksSendNothing) {
    rack.source.present[DeviseFamily::ATModem].pop_back();
    rack.source.present[DeviseFamily::MassStorage].pop_back();
    arrivals.DeviceChange(DeviseFamily::ATModem, DeviceChangeKind::Removal);
    arrivals.DeviceChange(DeviseFamily::MassStorage, DeviceChangeKind::Removal);

    EXPECT_TRUE(modems.state.written.empty());
    EXPECT_TRUE(disks.state.commands.empty());
    // The removal still rebuilds the modem list from the source, which now holds one modem.
    EXPECT_EQ(at.DeviseList().Count(), 1);
}

TEST_F(PhoneArrivalsTest, ModemThatCannotBeOpenedIsSkipped) {
    modems.openError = EBUSY;
    arrivals.DeviceChange(DeviseFamily::ATModem, DeviceChangeKind::Arrival);
    EXPECT_TRUE(modems.state.written.empty());
    // Both opens fail, yet the second path is still tried: one refused device does not stop the
    // loop.
    EXPECT_EQ(modems.paths.size(), 2u);
}

TEST_F(PhoneArrivalsTest, P2KArrivalAndRemovalRefreshThePhoneList) {
    rack.Plug(2, "V3x");
    arrivals.DeviceChange(DeviseFamily::P2K, DeviceChangeKind::Arrival);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(p2k.DeviseList().Count(), 2);

    rack.Unplug(1);
    arrivals.DeviceChange(DeviseFamily::P2K, DeviceChangeKind::Removal);
    EXPECT_EQ(refreshes, 2);
    EXPECT_EQ(p2k.DeviseList().Count(), 1);
}

TEST_F(PhoneArrivalsTest, ChangesDuringAPhoneTaskWaitForItsEnd) {
    MotoP2KModemItem* item = p2k.DeviseList().GetItem(0);
    {
        // While the task lives, notices are held, so the item pointer taken before stays the one
        // in the list even though its phone is unplugged.
        const PhoneArrivals::PhoneTask task(arrivals);
        rack.Unplug(1);
        arrivals.DeviceChange(DeviseFamily::P2K, DeviceChangeKind::Removal);
        arrivals.DeviceChange(DeviseFamily::ATModem, DeviceChangeKind::Arrival);
        EXPECT_EQ(p2k.DeviseList().GetItem(0), item);
        EXPECT_TRUE(modems.state.written.empty());
        EXPECT_EQ(refreshes, 0);
    }
    // Leaving the scope replays both held notices: the P2K removal empties the list with one
    // refresh, and the AT arrival writes to both modems.
    EXPECT_EQ(p2k.DeviseList().Count(), 0);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(Written(), "AT+Mode=8\r\nAT+Mode=8\r\n");
}

} // namespace
} // namespace quillon::app
