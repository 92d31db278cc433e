// The window on a simulated phone: the services reach the three phone-mode components, and the
// hot-plug source keeps their lists current.
#include "app/phone_components.h"
#include "main_window_fixture.h"
#include "phone/fakes.h"
#include "phone/support/simulated_p2k_driver.h"

namespace quillon::app::testing {
namespace {

// Only the P2K family has a device present at start, and every backend is set, so the window
// builds its phone components.
class MainWindowPhonesTest : public MainWindowTest {
protected:
    MainWindowPhonesTest() {
        devices.present[DeviseFamily::P2K] = {fake::PhoneDevise(1, DeviseFamily::P2K)};
        services.devices = &devices;
        services.hotPlug = &hotPlug;
        services.usb = &usb;
        services.modem = &modem;
        services.scsi = &scsi;
    }

    fake::DeviceSource devices;
    fake::HotPlugSource hotPlug;
    sim::SimulatedP2KPhone phone;
    // Declared after phone, so the driver is built over a phone that already exists.
    sim::SimulatedP2KDriver usb{phone};
    fake::ModemPortDriver modem;
    fake::ScsiDriver scsi;
};

TEST_F(MainWindowPhonesTest, ThePresentPhonesAreListedAndArrivalsFollow) {
    ASSERT_NE(Window().Phones(), nullptr);
    EXPECT_EQ(Window().Phones()->P2K().DeviseList().Count(), 1);
    EXPECT_EQ(Window().Phones()->AT().DeviseList().Count(), 0);

    // The present list changes before the handler runs, so the refresh that follows finds the
    // modem.
    devices.present[DeviseFamily::ATModem] = {fake::PhoneDevise(2, DeviseFamily::ATModem)};
    ASSERT_TRUE(hotPlug.handler);
    hotPlug.handler(DeviseFamily::ATModem, DeviceChangeKind::Arrival);
    EXPECT_EQ(Window().Phones()->AT().DeviseList().Count(), 1);

    // Destroying the window must clear the handler the source holds.
    window.reset();
    EXPECT_FALSE(hotPlug.handler) << "the window lets go of the hot-plug source";
}

// The base fixture sets no devices or drivers, so Phones() is null.
TEST_F(MainWindowTest, WithoutPhoneBackendsTheWindowHasNoPhoneComponents) {
    EXPECT_EQ(Window().Phones(), nullptr);
}

} // namespace
} // namespace quillon::app::testing
