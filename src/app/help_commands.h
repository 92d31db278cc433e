#pragma once

#include <QObject>
#include <functional>

#include "app/command_context.h"

namespace quillon::app {

class ActionSet;

// Help, the web site, About, and the Options command that shows the options dialog.
class HelpCommands : public QObject {
public:
    HelpCommands(const ActionSet& actions, const CommandContext& context,
                 QObject* parent = nullptr);

    // Shows the options dialog.
    void SetOptionsHandler(std::function<void()> handler) { options_ = std::move(handler); }

private:
    CommandContext context_;
    std::function<void()> options_;
};

// Find, Replace and Find next. Each calls its hook, which the find and replace dialog plugs in;
// without one the commands do nothing.
class FindCommands : public QObject {
public:
    struct Hooks {
        std::function<void()> find;
        std::function<void()> replace;
        std::function<void()> findNext;
    };

    FindCommands(const ActionSet& actions, const CommandContext& context,
                 QObject* parent = nullptr);

    void SetHooks(Hooks hooks) { hooks_ = std::move(hooks); }

private:
    CommandContext context_;
    Hooks hooks_;
};

} // namespace quillon::app
