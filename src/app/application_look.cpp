/*
 * Switches the whole application to the Fusion style and installs one palette of greys with black
 * text and a dark grey selection, so every widget looks the same whatever the platform's own theme
 * is. It needs an existing QApplication.
 */
#include "app/application_look.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

namespace quillon::app {

void ApplyNeutralLook(QApplication& application) {
    application.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette palette;
    const QColor window(0xDA, 0xDA, 0xDA);
    palette.setColor(QPalette::Window, window);
    // Buttons share the window grey. The bevel roles Light, Midlight, Mid, Dark and Shadow step
    // down from white to 0x40 so that edges stay visible on it.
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
    // The selection is a dark grey rather than a colour. White HighlightedText keeps selected text
    // readable on it.
    palette.setColor(QPalette::Highlight, QColor(0x60, 0x60, 0x60));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, QColor(0xF4, 0xF4, 0xF4));
    palette.setColor(QPalette::ToolTipText, Qt::black);
    application.setPalette(palette);
}

} // namespace quillon::app
