#pragma once

// A window's picture as the screen shows it, for the screenshot programs.
#include <QPixmap>
#include <QScreen>
#include <QString>
#include <QTest>
#include <QWidget>
#include <cstdio>

namespace quillon::app::screenshots {

// Saves the picture to `path` and prints the path.
inline bool Save(QWidget& widget, const QString& path) {
    widget.raise();
    widget.activateWindow();
    QTest::qWait(400);
    const QPixmap picture = widget.screen()->grabWindow(widget.winId());
    return picture.save(path) && std::printf("%s\n", qPrintable(path)) > 0;
}

} // namespace quillon::app::screenshots
