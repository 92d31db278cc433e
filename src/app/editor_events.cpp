/*
 * Turns the editor core's two callbacks into signals and clears them on destruction, so the core
 * cannot call into a destroyed object.
 */
#include "app/editor_events.h"

#include "editor/widget/hex_editor_ex.h"

namespace quillon::app {

EditorEvents::EditorEvents(HexEditorEx& editor, QObject* parent)
    : QObject(parent), editor_(editor) {
    editor_.Core().OnChange = [this] {
        emit Changed();
    };
    editor_.Core().OnSelectionChanged = [this] {
        emit SelectionChanged();
    };
}

EditorEvents::~EditorEvents() {
    editor_.Core().OnChange = nullptr;
    editor_.Core().OnSelectionChanged = nullptr;
}

} // namespace quillon::app
