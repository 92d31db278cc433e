/*
 * Gives every command one error boundary: Run executes the command and turns anything it raises
 * into an error box, and ConnectCommand ties an action to Run. Setting writes are skipped when no
 * writer was set.
 */
#include "app/command_context.h"

#include <QAction>
#include <exception>

namespace quillon::app {

bool CommandContext::Run(const std::function<void()>& command) const {
    try {
        command();
        return true;
    } catch (const CommandStopped&) {
    } catch (const std::exception& error) {
        ShowError(QString::fromUtf8(error.what()));
    } catch (...) {
        ShowError(QStringLiteral("Unknown error"));
    }
    // CommandStopped is caught first and shows nothing, because the step that raised it has
    // already spoken.
    return false;
}

void CommandContext::ShowError(const QString& message) const {
    prompts->Message(window, UserPrompts::MessageKind::Error, message);
}

void CommandContext::WriteSetting(const QString& section, const QString& key,
                                  const QString& value) const {
    if (writeSetting) {
        writeSetting(section, key, value);
    }
}

void ConnectCommand(QObject* receiver, QAction* action, const CommandContext& context,
                    std::function<void()> command) {
    // The lambda holds the context by reference, so the context must live as long as the
    // connection. Using receiver as the context object ends the connection when receiver is
    // destroyed.
    QObject::connect(action, &QAction::triggered, receiver,
                     [&context, command] { context.Run(command); });
}

} // namespace quillon::app
