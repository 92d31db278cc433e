#pragma once

#include <QString>
#include <exception>
#include <functional>

#include "app/user_prompts.h"

class QAction;
class QObject;
class QWidget;

namespace quillon::app {

// Raised by a step that has already told the user why it stopped: the command ends without a
// second message.
class CommandStopped : public std::exception {
public:
    const char* what() const noexcept override { return "command stopped"; }
};

// Writes one setting (section, key, value); raises when the file cannot be written.
using SettingWriter =
    std::function<void(const QString& section, const QString& key, const QString& value)>;

// What every command group needs besides its actions and the editor: the window it runs in, the
// user's dialogs and the settings it stores its choices in.
struct CommandContext {
    QWidget* window = nullptr;
    UserPrompts* prompts = nullptr;
    SettingWriter writeSetting;

    // Runs one command. An error it raises ends it and is shown in a critical box with the
    // error's message; what the command changed before stays changed. Nothing reaches Qt's
    // event loop. Returns whether the command ran to its end.
    bool Run(const std::function<void()>& command) const;
    void ShowError(const QString& message) const;
    void WriteSetting(const QString& section, const QString& key, const QString& value) const;
};

// Runs `command` through `context` whenever `action` is triggered, for as long as `receiver`
// (which owns the context) lives.
void ConnectCommand(QObject* receiver, QAction* action, const CommandContext& context,
                    std::function<void()> command);

} // namespace quillon::app
