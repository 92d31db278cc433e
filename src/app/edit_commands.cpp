/*
 * Binds undo, redo, copy, paste and the read-only toggle to their actions, with errors going
 * through ConnectCommand's error box. It keeps the undo, redo, copy, copy-to-file and paste
 * actions enabled according to EditorEvents' change and selection signals.
 */
#include "app/edit_commands.h"

#include <QAction>

#include "app/action_table.h"
#include "app/editor_events.h"
#include "editor/widget/hex_editor_ex.h"

namespace quillon::app {

EditCommands::EditCommands(const ActionSet& actions, HexEditorEx& editor, EditorEvents& events,
                           const CommandContext& context, QObject* parent)
    : QObject(parent), actions_(actions), editor_(editor), context_(context) {
    // This object is the receiver, so each connection ends when it is destroyed.
    const auto connectAction = [this](const char* name, std::function<void()> handler) {
        ConnectCommand(this, actions_.Action(name), context_, std::move(handler));
    };
    connectAction("M2_Edit_Undo", [this] { editor_.Core().Undo(); });
    connectAction("M2_Edit_Redo", [this] { editor_.Core().Redo(); });
    connectAction("M2_Edit_Copy", [this] { editor_.CopyToClipboard(); });
    connectAction("M2_Edit_Paste", [this] { editor_.PasteFromClipboard(); });
    connectAction("M2_Edit_ReadOnly", [this] { ReadOnlyToggled(); });
    connect(&events, &EditorEvents::Changed, this, &EditCommands::EditorChanged);
    connect(&events, &EditorEvents::SelectionChanged, this, &EditCommands::SelectionChanged);
}

void EditCommands::ReadOnlyToggled() {
    // The action's checked state at trigger time is taken as the new read-only mode.
    const bool readOnly = actions_.Action("M2_Edit_ReadOnly")->isChecked();
    editor_.Core().SetReadOnlyView(readOnly);
    // The view changes first. A failing setting write then raises, the error box shows it, and the
    // view stays changed.
    context_.WriteSetting("Edit", "ReadOnly", readOnly ? "1" : "0");
}

void EditCommands::EditorChanged() {
    actions_.Action("M2_Edit_Undo")->setEnabled(editor_.Core().CanUndo());
    actions_.Action("M2_Edit_Redo")->setEnabled(editor_.Core().CanRedo());
    // Paste is refreshed on both signals, since either can change whether it is possible.
    actions_.Action("M2_Edit_Paste")->setEnabled(editor_.CanPaste());
}

void EditCommands::SelectionChanged() {
    const bool canCopy = editor_.CanCopy();
    actions_.Action("M2_Edit_Copy")->setEnabled(canCopy);
    // Copying to a file needs a selection, just like copy.
    actions_.Action("M2_Edit_CopyFile")->setEnabled(canCopy);
    actions_.Action("M2_Edit_Paste")->setEnabled(editor_.CanPaste());
}

} // namespace quillon::app
