// Quillon: the main window on the real backends (udev, libusb, termios, sg3_utils).
#include <QApplication>

#include "app/app_services.h"
#include "app/application_look.h"
#include "app/main_window.h"
#include "platform/scsi/mass_storage_switch_driver.h"
#include "platform/serial/termios_modem_port.h"
#include "platform/udev/udev_device_source.h"
#include "platform/udev/udev_hotplug_source.h"
#include "platform/usb/libusb_control_transfer.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillon"));
    quillon::app::ApplyNeutralLook(application);

    quillon::UdevDeviceSource devices;
    quillon::UdevHotPlugSource hotPlug;
    quillon::LibusbControlTransferDriver usb;
    quillon::TermiosModemPortDriver modem;
    quillon::MassStorageSwitchDriver scsi;
    quillon::app::AppServices services;
    services.devices = &devices;
    services.hotPlug = &hotPlug;
    services.usb = &usb;
    services.modem = &modem;
    services.scsi = &scsi;

    quillon::app::MainWindow window(services);
    window.show();
    return QApplication::exec();
}
