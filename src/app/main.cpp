// Quillon: the main window on the real backends (udev, libusb, termios, sg3_utils).
#include <QApplication>

#include "app/app_services.h"
#include "app/application_look.h"
#include "app/command_line.h"
#include "app/document_commands.h"
#include "app/main_window.h"
#include "platform/scsi/mass_storage_switch_driver.h"
#include "platform/serial/termios_modem_port.h"
#include "platform/udev/udev_device_source.h"
#include "platform/udev/udev_hotplug_source.h"
#include "platform/usb/libusb_control_transfer.h"

namespace {

// Arguments are converted with the local 8-bit encoding before any QApplication exists, so help
// and version can be answered without a display connection.
QStringList RawArguments(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    return arguments;
}

} // namespace

int main(int argc, char* argv[]) {
    // --help and --version answer without a display.
    if (const auto answered = quillon::app::AnswerHelpOrVersion(RawArguments(argc, argv))) {
        return *answered;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillon"));
    const quillon::app::CommandLine commandLine =
        quillon::app::ParseCommandLine(QApplication::arguments());
    // A usage error in the command line exits with status 2 before any window opens.
    if (commandLine.usageError) {
        return 2;
    }
    quillon::app::ApplyNeutralLook(application);

    // The backends are declared before the window, so they are destroyed after it. services holds
    // only their addresses, and the window copies services.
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
    // The file named on the command line is opened only after the window is shown.
    if (!commandLine.fileToOpen.isEmpty()) {
        window.Documents().OpenComputerFile(commandLine.fileToOpen);
    }
    return QApplication::exec();
}
