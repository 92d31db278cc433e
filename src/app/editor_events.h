#pragma once

#include <QObject>

namespace quillon {
class HexEditorEx;
}

namespace quillon::app {

// The editor's notifications have one callback each; this re-emits them as signals so that the
// actions, the position label and the value panel can all listen.
class EditorEvents : public QObject {
    Q_OBJECT

public:
    // Takes over the editor's OnChange and OnSelectionChanged.
    explicit EditorEvents(HexEditorEx& editor, QObject* parent = nullptr);
    ~EditorEvents() override;

signals:
    void Changed();
    void SelectionChanged();

private:
    HexEditorEx& editor_;
};

} // namespace quillon::app
