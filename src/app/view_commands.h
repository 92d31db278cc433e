#pragma once

#include <QObject>

#include "app/command_context.h"

class QAction;

namespace quillon {
class HexEditorEx;
}

namespace quillon::app {

class ActionSet;

// The code page items, by their tag: ANSI, IBM (DOS), EBCDIC, unicode.
inline constexpr const char* kCodePageItems[] = {"ANSii1", "IBMASCII1", "EBCDIC1", "UNICODE1"};

// The code page items and the information panel toggle.
class ViewCommands : public QObject {
public:
    ViewCommands(const ActionSet& actions, HexEditorEx& editor, const CommandContext& context,
                 QObject* parent = nullptr);

    // The panel, shown exactly while the Information command is checked (its splitter handle
    // follows it).
    void SetInfoPanel(QWidget* panel) { panel_ = panel; }

    // The code page of the item with this tag (0 ANSI, 1 IBM, 2 EBCDIC, 3 unicode).
    void ChooseCodePage(int tag);

private:
    void InfoToggled();

    const ActionSet& actions_;
    HexEditorEx& editor_;
    CommandContext context_;
    QWidget* panel_ = nullptr;
};

} // namespace quillon::app
