// The phone documents end to end on the real Linux backends: udev lists and announces the phone,
// libusb carries the P2K commands, and umockdev's usbdevfs hands them to the simulated phone.
#include "app/main_window_fixture.h"
#include "app/phone_commands.h"
#include "app/phone_components.h"
#include "platform/scsi/sg_scsi_driver.h"
#include "platform/serial/termios_modem_port.h"
#include "platform/udev/udev_device_source.h"
#include "platform/udev/udev_hotplug_source.h"
#include "platform/usb/libusb_control_transfer.h"
#include "support/phone_testbed.h"
#include "support/queued_events.h"
#include "support/simulated_phone_usbdevfs.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace quillon::app::testing {
namespace {

using namespace device_test;
using Bytes = std::vector<std::uint8_t>;

// Wires the real udev, libusb, termios and SG backends into the window's services, with umockdev
// emulating the devices behind them.
class PhoneWindowTest : public MainWindowTest {
protected:
    // The pointers are filled in the constructor body, so they are in place before any test body
    // calls Window().
    PhoneWindowTest() {
        services.devices = &source;
        services.hotPlug = &hotPlug;
        services.usb = &usb;
        services.modem = &serial;
        services.scsi = &scsi;
    }
    // The window lets go of the backends before they go.
    ~PhoneWindowTest() override { window.reset(); }

    QComboBox& PhoneList() {
        return *Window().PhoneSide()->Dialog().findChild<QComboBox*>("sComboBox1");
    }

    // Members are built in declaration order: the testbed comes first, and `phone` exists before
    // `usbdevfs` passes it to `Answering`.
    PhoneTestbed bed;
    sim::SimulatedP2KPhone phone;
    UsbdevfsEmulation usbdevfs{Answering(phone)};
    UdevDeviceSource source;
    UdevHotPlugSource hotPlug;
    LibusbControlTransferDriver usb;
    TermiosModemPortDriver serial;
    SgScsiDriver scsi;
};

TEST_F(PhoneWindowTest, PhoneArrivesAndASeemIsOpenedEditedAndSavedBack) {
    const Bytes stored{0x01, 0x02, 0x03, 0x04};
    phone.SetSeem(0x0032, 0x0001, stored);
    Window();
    // PhoneAt(1) places the phone on port 1 at USB address 2; the hot-plug events are then
    // delivered by hand.
    bed.PlugP2K(PhoneAt(1), usbdevfs, "Motorola Test Command");
    DeliverQueuedEvents(hotPlug);

    // The phone is the second entry of the list, at index 1.
    ASSERT_EQ(PhoneList().count(), 2);
    EXPECT_EQ(PhoneList().itemText(1), "SIM P2K [#1]");

    // The open command shows the dialog and does not return until it closes, so the choices are
    // queued to run from the event loop while it is up.
    QTimer::singleShot(0, &Window(), [this] {
        PhoneOpenDialog& dialog = Window().PhoneSide()->Dialog();
        PhoneList().setCurrentIndex(1);
        dialog.findChild<QLineEdit*>("sEdit1")->setText("0032_0001");
        dialog.findChild<QPushButton*>("sBitBtn2")->click();
        if (dialog.isVisible()) {
            dialog.findChild<QPushButton*>("sBitBtn1")->click();
        }
    });
    Trigger("M1_File_Open_Phone_Seem");
    ASSERT_EQ(Document(), QByteArray("\x01\x02\x03\x04"));

    Core().SetSelectionStart(0);
    // Typing hex digits at byte 0 turns 0x01 into 0xAB.
    QTest::keyClicks(&Editor(), "AB");
    // Emptying the log here leaves only the save's transfers for the checks below.
    usbdevfs.TakeLog();
    const std::size_t before = phone.Commands().size();
    Trigger("M1_File_Save");

    EXPECT_TRUE(prompts.Errors().isEmpty()) << prompts.Errors().join("; ").toStdString();
    // The seem and record numbers 0x0032 and 0x0001 in big-endian order, four more header bytes,
    // then the four edited bytes.
    const Bytes payload{0x00, 0x32, 0x00, 0x01, 0x00, 0x00, 0x00, 0x04, 0xAB, 0x02, 0x03, 0x04};
    const auto commands = phone.Commands();
    ASSERT_EQ(commands.size(), before + 1);
    EXPECT_EQ(commands.back().code, 0x2F);
    EXPECT_EQ(commands.back().payload, payload);
    EXPECT_EQ(phone.Seem(0x0032, 0x0001), (Bytes{0xAB, 0x02, 0x03, 0x04}));

    // The command went out as one vendor request to the P2K interface whose data stage ends with
    // the payload.
    const auto log = usbdevfs.TakeLog();
    // Request type 0x41 is host-to-device, vendor type, interface recipient by the USB
    // setup-packet layout.
    const auto sent = std::find_if(log.requests.begin(), log.requests.end(),
                                   [](const ControlRequest& r) { return r.requestType == 0x41; });
    ASSERT_NE(sent, log.requests.end());
    // wIndex carries the P2K interface number.
    EXPECT_EQ(sent->index, 8);
    ASSERT_GE(sent->data.size(), payload.size());
    // The data stage may carry leading bytes of its own, so only its tail is compared with the
    // payload, from the end backwards.
    EXPECT_TRUE(std::equal(payload.rbegin(), payload.rend(), sent->data.rbegin()));
    EXPECT_FALSE(Window().Phones()->P2K().DeviseList().GetItem(0)->IsOpen());
}

} // namespace
} // namespace quillon::app::testing
