#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <vector>

class QAction;
class QMenu;
class QObject;
class QToolBar;
class QWidget;

namespace quillon::app {

// One command of the main window as data: what the action, its menu entries and its tool button
// are built from.
struct ActionRow {
    const char* name;     // object name, how controllers and tests find the action
    const char* category; // the menu group it belongs to
    const char* caption;
    const char* hint;     // tool tip and status-bar text
    const char* shortcut; // portable key sequence text, empty for none
    int image;            // index into the action images, -1 for none
    int group;            // radio group (0: none; checkable, exactly one checked)
    int tag;              // the value the shared handlers of a group read
    bool checkable;
    bool checked; // at start
};

// Every action of the main window, in the order of the command groups.
const std::vector<ActionRow>& ActionTable();

// The about text, which the About command shows and its action carries as hint.
QString AboutText();
// The application's version as the title shows it.
inline constexpr const char* kVersion = "1.0.1.25 beta";
// The project's home page, opened by the web site command.
inline constexpr const char* kWebSite = "https://quillon.org/";

// The actions built from the table, owned by `owner` and looked up by name.
class ActionSet {
public:
    explicit ActionSet(QWidget* owner);

    QAction* Action(const QString& name) const;
    // The row the action was built from (its tag, group and image).
    const ActionRow& Row(const QString& name) const;
    const QList<QAction*>& All() const { return actions_; }

private:
    QList<QAction*> actions_;
    QHash<QString, QAction*> byName_;
    QHash<QString, const ActionRow*> rows_;
};

// The icon of an action image index (empty for -1).
QString ActionImagePath(int image);

// One entry of a menu: an action name, "-" for a separator, or a submenu named by its action
// with the entries under it (a submenu filled later, like the mark lists, is marked as one).
struct MenuEntry {
    const char* action;
    std::vector<MenuEntry> children;
    bool submenu = false;

    bool IsSubmenu() const { return submenu || !children.empty(); }
};

// Main menu, pop-up menus and tool bar as data.
const std::vector<MenuEntry>& MainMenuLayout();
const std::vector<MenuEntry>& OffsetPopupLayout();
const std::vector<MenuEntry>& HexViewPopupLayout();
const std::vector<const char*>& ToolBarLayout();

// Adds the entries to `menu`; a submenu takes its title, hint and icon from its action and is
// named after it, so that later code (the mark items) can find it.
void FillMenu(QMenu* menu, const std::vector<MenuEntry>& entries, const ActionSet& actions);
void FillToolBar(QToolBar* toolBar, const ActionSet& actions);

} // namespace quillon::app
