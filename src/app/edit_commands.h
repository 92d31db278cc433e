#pragma once

#include <QObject>

#include "app/command_context.h"

namespace quillon {
class HexEditorEx;
}

namespace quillon::app {

class ActionSet;
class EditorEvents;

// Undo, redo, copy, paste and read only, and the enabled states that follow the editor's change
// and selection notifications.
class EditCommands : public QObject {
public:
    EditCommands(const ActionSet& actions, HexEditorEx& editor, EditorEvents& events,
                 const CommandContext& context, QObject* parent = nullptr);

private:
    void ReadOnlyToggled();
    void EditorChanged();
    void SelectionChanged();

    const ActionSet& actions_;
    HexEditorEx& editor_;
    CommandContext context_;
};

} // namespace quillon::app
