#pragma once

#include <QString>
#include <chrono>

namespace quillon {
class ControlTransferDriver;
class DeviceSource;
class HotPlugSource;
class ModemPortDriver;
class ScsiDriver;
} // namespace quillon

namespace quillon::app {

class UserPrompts;

// What the main window is built on. main.cpp hands in the real backends; tests hand in the
// simulated phone, scripted prompts and a settings file of their own. A null phone backend
// leaves the window without phone components.
struct AppServices {
    DeviceSource* devices = nullptr;
    HotPlugSource* hotPlug = nullptr;
    ControlTransferDriver* usb = nullptr;
    ModemPortDriver* modem = nullptr;
    ScsiDriver* scsi = nullptr;
    UserPrompts* prompts = nullptr;
    // The settings file; empty: the usual location.
    QString settingsPath;
    // How long a load or save runs before its progress dialog appears.
    std::chrono::milliseconds progressDelay{500};
};

} // namespace quillon::app
