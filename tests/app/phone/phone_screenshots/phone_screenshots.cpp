// A short run of the phone documents on two simulated phones, with pictures for a look under Xvfb:
// the phone open dialog listing both phones, then the main window with the seem it opened.
//   xvfb-run -a -s '-screen 0 1280x1024x24' build-test/tests/app/phone/phone_screenshots <folder>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>

#include "app/action_table.h"
#include "app/application_look.h"
#include "app/main_window.h"
#include "app/phone_commands.h"
#include "editor/widget/hex_editor_ex.h"
#include "phone_rack.h"
#include "window_screenshots/screen_picture.h"

int main(int argc, char* argv[]) {
    using namespace quillon;
    using app::screenshots::Save;
    QApplication application(argc, argv);
    app::ApplyNeutralLook(application);
    // Pictures go to the folder given as the first argument, or to the current folder when there
    // is none.
    const QDir output(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    // Settings go into a temporary folder that is removed at exit, so a run leaves no Options.ini
    // behind.
    QTemporaryDir folder;

    app::PhoneRack rack;
    rack.Plug(1, "E398");
    // Phone 2 also gets seem 0032_0001 of 64 bytes of 0x5A, the seem the dialog is told to open
    // below.
    sim::SimulatedP2KPhone& v3x = rack.Plug(2, "V3x");
    v3x.SetSeem(0x0032, 0x0001, std::vector<std::uint8_t>(64, 0x5A));
    fake::HotPlugSource hotPlug;
    fake::ModemPortDriver modems;
    fake::ScsiDriver disks;
    app::AppServices services;
    services.devices = &rack.source;
    services.hotPlug = &hotPlug;
    // The rack serves as the USB driver, so opening a phone goes through PhoneRack::Open and fails
    // for any phone the rack does not list.
    services.usb = &rack;
    services.modem = &modems;
    services.scsi = &disks;
    services.settingsPath = folder.filePath("Options.ini");

    app::MainWindow window(services);
    window.resize(900, 640);
    window.show();
    bool saved = true;
    // Queued before the action below triggers, so it runs once an event loop spins while the phone
    // open dialog is showing; it fills the dialog in, takes two pictures and then presses
    // sBitBtn2.
    QTimer::singleShot(0, &window, [&] {
        app::PhoneOpenDialog& dialog = window.PhoneSide()->Dialog();
        dialog.findChild<QComboBox*>("sComboBox1")->setCurrentIndex(2);
        // Names seem 0032_0001, the one given to the V3x phone above.
        dialog.findChild<QLineEdit*>("sEdit1")->setText("0032_0001");
        saved = Save(dialog, output.filePath("phone_open_dialog.png")) && saved;
        auto* phones = dialog.findChild<QComboBox*>("sComboBox1");
        phones->showPopup();
        // Gives the popup time to appear; the screen is grabbed rather than the dialog so that the
        // popup, a separate window, is in the picture.
        QTest::qWait(400);
        const QRect frame = dialog.frameGeometry();
        const QPixmap listed =
            dialog.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
        saved = listed.save(output.filePath("phone_open_dialog_list.png")) && saved;
        phones->hidePopup();
        dialog.findChild<QPushButton*>("sBitBtn2")->click();
    });
    window.Actions().Action("M1_File_Open_Phone_Seem")->trigger();
    // Types the hex digits 0117 at offset 0, then saves the document back to the phone; the
    // printout shows the first two bytes the phone's seem now holds.
    window.Editor().Core().SetSelectionStart(0);
    QTest::keyClicks(&window.Editor(), "0117");
    window.Actions().Action("M1_File_Save")->trigger();
    const auto written = v3x.Seem(0x0032, 0x0001);
    std::printf("seem 0032_0001 on the phone now starts %02X %02X\n", (*written)[0], (*written)[1]);
    saved = Save(window, output.filePath("phone_seem_document.png")) && saved;
    // Exit code 1 when any of the three pictures failed to save.
    return saved ? 0 : 1;
}
