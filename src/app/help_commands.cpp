/*
 * Connects menu actions to their handlers through ConnectCommand with the shared command context.
 * About, the web link and Help show prompts directly. Options and the find commands call hooks
 * that the main window sets later, so until then they do nothing.
 */
#include "app/help_commands.h"

#include <QAction>

#include "app/action_table.h"

namespace quillon::app {

namespace {

// An empty std::function throws bad_function_call when called; this check turns an unset hook into
// doing nothing.
void CallIfSet(const std::function<void()>& hook) {
    if (hook) {
        hook();
    }
}

} // namespace

HelpCommands::HelpCommands(const ActionSet& actions, const CommandContext& context, QObject* parent)
    : QObject(parent), context_(context) {
    QAction* help = actions.Action("M7_About_Help");
    // Help shows the action's own status tip in a message box of the error kind.
    ConnectCommand(this, help, context_, [this, help] {
        context_.prompts->Message(context_.window, UserPrompts::MessageKind::Error,
                                  help->statusTip());
    });
    ConnectCommand(this, actions.Action("M7_About_About"), context_, [this] {
        context_.prompts->Message(context_.window, UserPrompts::MessageKind::Information,
                                  AboutText());
    });
    ConnectCommand(this, actions.Action("M7_About_WebLink"), context_,
                   [this] { context_.prompts->OpenUrl(QString::fromUtf8(kWebSite)); });
    ConnectCommand(this, actions.Action("M6_Options"), context_, [this] { CallIfSet(options_); });
}

FindCommands::FindCommands(const ActionSet& actions, const CommandContext& context, QObject* parent)
    : QObject(parent), context_(context) {
    ConnectCommand(this, actions.Action("M3_Find_Find"), context_,
                   [this] { CallIfSet(hooks_.find); });
    ConnectCommand(this, actions.Action("M3_Find_Replase"), context_,
                   [this] { CallIfSet(hooks_.replace); });
    ConnectCommand(this, actions.Action("M3_Find_Next"), context_,
                   [this] { CallIfSet(hooks_.findNext); });
}

} // namespace quillon::app
