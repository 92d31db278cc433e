#pragma once

#include <QMainWindow>
#include <memory>

#include "app/app_services.h"
#include "app/command_context.h"

class QMenu;
class QSplitter;
class QToolBar;

namespace quillon {
class FindReplaceDialog;
class HexEditorEx;
class PrintPreviewDialog;
} // namespace quillon

namespace quillon::app {

class ActionSet;
class DocumentCommands;
class EditCommands;
class EditorEvents;
class FindCommands;
class HelpCommands;
class OptionsDialog;
class PhoneCommands;
class PhoneComponents;
class PositionCommands;
class SettingsFile;
class ValuePanel;
class ViewCommands;

// The program's window: the editor, the information panel, the menus, the tool bar and the
// status bar, built from the action table; the commands live in one controller per group.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(const AppServices& services, QWidget* parent = nullptr);
    ~MainWindow() override;

    HexEditorEx& Editor() { return *editor_; }
    // The window, the user's dialogs and the settings writer, for dialogs that run commands.
    const CommandContext& Context() const { return context_; }
    const ActionSet& Actions() const { return *actions_; }
    DocumentCommands& Documents() { return *documents_; }
    PositionCommands& Positions() { return *positions_; }
    ViewCommands& View() { return *view_; }
    FindCommands& Find() { return *find_; }
    HelpCommands& Help() { return *help_; }
    SettingsFile& Settings() { return *settings_; }
    ValuePanel& Panel() { return *infoPanel_; }
    OptionsDialog& Options() { return *options_; }
    FindReplaceDialog& FindDialog() { return *findDialog_; }
    // Null when the services had no phone backend.
    PhoneComponents* Phones() { return phones_.get(); }
    // The phone open commands and phone documents; null without a phone backend.
    PhoneCommands* PhoneSide() { return phoneCommands_.get(); }

private:
    void SetUpEditor();
    void BuildMenus();
    void CenterOnScreen();
    void LoadSettings();
    void ShowDocumentFacts();
    void ShowSelection();

    AppServices services_;
    std::unique_ptr<UserPrompts> ownPrompts_;
    std::unique_ptr<SettingsFile> settings_;
    CommandContext context_;
    std::unique_ptr<ActionSet> actions_;
    HexEditorEx* editor_ = nullptr;
    ValuePanel* infoPanel_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QMenu* offsetPopupMenu_ = nullptr;
    QMenu* hexViewPopupMenu_ = nullptr;
    std::unique_ptr<PhoneComponents> phones_;
    // Gone before the components it handles the events of.
    std::unique_ptr<PhoneCommands> phoneCommands_;
    EditorEvents* events_ = nullptr;
    DocumentCommands* documents_ = nullptr;
    EditCommands* edit_ = nullptr;
    ViewCommands* view_ = nullptr;
    PositionCommands* positions_ = nullptr;
    FindCommands* find_ = nullptr;
    HelpCommands* help_ = nullptr;
    FindReplaceDialog* findDialog_ = nullptr;
    OptionsDialog* options_ = nullptr;
    PrintPreviewDialog* printPreview_ = nullptr;
};

} // namespace quillon::app
