// Quillon: the main window on the real backends (udev, libusb, termios, sg3_utils).
#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

#include "app/app_services.h"
#include "app/main_window.h"
#include "platform/scsi/sg_scsi_driver.h"
#include "platform/serial/termios_modem_port.h"
#include "platform/udev/udev_device_source.h"
#include "platform/udev/udev_hotplug_source.h"
#include "platform/usb/libusb_control_transfer.h"

namespace {

// Fusion with a neutral grey palette around the window colour DADADA.
void ApplyNeutralLook(QApplication& application) {
    application.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette palette;
    const QColor window(0xDA, 0xDA, 0xDA);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::Button, window);
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, QColor(0xEE, 0xEE, 0xEE));
    palette.setColor(QPalette::Light, Qt::white);
    palette.setColor(QPalette::Midlight, QColor(0xEA, 0xEA, 0xEA));
    palette.setColor(QPalette::Mid, QColor(0xB0, 0xB0, 0xB0));
    palette.setColor(QPalette::Dark, QColor(0x80, 0x80, 0x80));
    palette.setColor(QPalette::Shadow, QColor(0x40, 0x40, 0x40));
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::ButtonText, Qt::black);
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::Highlight, QColor(0x60, 0x60, 0x60));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, QColor(0xF4, 0xF4, 0xF4));
    palette.setColor(QPalette::ToolTipText, Qt::black);
    application.setPalette(palette);
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillon"));
    ApplyNeutralLook(application);

    quillon::UdevDeviceSource devices;
    quillon::UdevHotPlugSource hotPlug;
    quillon::LibusbControlTransferDriver usb;
    quillon::TermiosModemPortDriver modem;
    quillon::SgScsiDriver scsi;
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
