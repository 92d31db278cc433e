/*
 * Connects the code page menu items and the Information toggle to the hex editor. Each item calls
 * ChooseCodePage with the integer in its action data. That call checks the item, sets the editor's
 * translation or unicode mode, and stores the tag as a setting; the toggle shows or hides the
 * panel and stores its state.
 */
#include "app/view_commands.h"

#include <QAction>
#include <QWidget>

#include "app/action_table.h"
#include "editor/widget/hex_editor_ex.h"

namespace quillon::app {

ViewCommands::ViewCommands(const ActionSet& actions, HexEditorEx& editor,
                           const CommandContext& context, QObject* parent)
    : QObject(parent), actions_(actions), editor_(editor), context_(context) {
    for (const char* name : kCodePageItems) {
        QAction* item = actions_.Action(name);
        ConnectCommand(this, item, context_,
                       [this, item] { ChooseCodePage(item->data().toInt()); });
    }
    ConnectCommand(this, actions_.Action("M4_View_Info"), context_, [this] { InfoToggled(); });
}

void ViewCommands::ChooseCodePage(int tag) {
    // The tag indexes kCodePageItems directly, so it must lie from 0 to 3.
    actions_.Action(kCodePageItems[tag])->setChecked(true);
    HexEditorCore& core = editor_.Core();
    core.SetUnicodeChars(false);
    core.SetBytesPerColumn(1);
    switch (tag) {
    case 0:
        core.SetTranslation(HexTranslationKind::tkAsIs);
        break;
    case 1:
        core.SetTranslation(HexTranslationKind::tkDos8);
        break;
    case 2:
        core.SetTranslation(HexTranslationKind::tkBCD);
        break;
    // Tag 3, or any other value, shows two-byte unicode characters and leaves the translation as
    // it was.
    default:
        core.SetBytesPerColumn(2);
        core.SetUnicodeChars(true);
        break;
    }
    context_.WriteSetting("View", "CodePage", QString::number(tag));
}

void ViewCommands::InfoToggled() {
    const bool shown = actions_.Action("M4_View_Info")->isChecked();
    if (panel_ != nullptr) {
        panel_->setVisible(shown);
    }
    context_.WriteSetting("View", "InfoPanel", shown ? "1" : "0");
}

} // namespace quillon::app
