// Takes pictures of the main window with a document open and the information panel shown, and of
// the options dialog, for a look at the real thing under Xvfb:
//   xvfb-run -a -s '-screen 0 1280x1024x24' build-test/tests/app/window_screenshots <folder>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

#include "app/action_table.h"
#include "app/application_look.h"
#include "app/document_commands.h"
#include "app/main_window.h"
#include "app/options_dialog.h"
#include "editor/widget/hex_editor_ex.h"
#include "screen_picture.h"

namespace {

using quillon::app::screenshots::Save;

QString SampleFile(const QTemporaryDir& folder) {
    QByteArray bytes;
    for (int i = 0; i < 1200; ++i) {
        bytes.append(static_cast<char>(i % 7 == 0 ? 'A' + i % 26 : i % 256));
    }
    bytes.replace(32, 24, "Quillon sample document!");
    const QString path = folder.filePath("sample.bin");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    quillon::app::ApplyNeutralLook(application);
    const QString output = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QTemporaryDir folder;
    quillon::app::AppServices services;
    services.settingsPath = folder.filePath("Options.ini");

    quillon::app::MainWindow window(services);
    window.resize(900, 640);
    window.show();
    window.Documents().OpenDocument(quillon::app::hodComputerFile, SampleFile(folder), -1);
    window.Actions().Action("M4_View_Info")->trigger();
    window.Editor().Core().SelectRange(33, 36);
    window.Editor().setFocus();
    bool saved = Save(window, QDir(output).filePath("main_window.png"));
    window.Options().show();
    saved = Save(window.Options(), QDir(output).filePath("options_dialog.png")) && saved;
    return saved ? 0 : 1;
}
