// The menus, pop-up menus, tool bar and status-bar hints that the action table builds.
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

#include "main_window_fixture.h"

namespace quillon::app::testing {
namespace {

// The entries of a menu or tool bar: object names of actions (a submenu by its menu's name), "-"
// for a separator.
QStringList Entries(const QList<QAction*>& actions) {
    QStringList names;
    // A submenu shows up as an action whose menu() is set, so it is listed by that menu's object
    // name rather than the action's.
    for (QAction* action : actions) {
        if (action->isSeparator()) {
            names.append("-");
        } else if (action->menu() != nullptr) {
            names.append(action->menu()->objectName());
        } else {
            names.append(action->objectName());
        }
    }
    return names;
}

QStringList MenuEntries(QWidget& window, const char* menu) {
    auto* found = window.findChild<QMenu*>(menu);
    // A menu that is not found gives "<no menu>", so the comparison fails with a readable value
    // instead of dereferencing null.
    return found == nullptr ? QStringList{"<no menu>"} : Entries(found->actions());
}

// Each case compares the whole ordered list of a menu found by object name, separators included,
// so a moved or extra entry fails.
TEST_F(MainWindowTest, MenusAndToolBarListTheirActionsInOrder) {
    const struct {
        const char* menu;
        QStringList entries;
    } cases[] = {
        {"M1_File",
         {"M1_File_Open", "-", "M1_Print_View", "-", "M1_File_Save", "M1_File_SaveAs", "-",
          "M1_File_Close", "-", "M1_Exit"}},
        {"M1_File_Open_Phone", {"M1_File_Open_Phone_File", "M1_File_Open_Phone_Seem"}},
        {"M2_Edit",
         {"M2_Edit_Undo", "M2_Edit_Redo", "-", "M2_Edit_Copy", "M2_Edit_CopyFile", "M2_Edit_Paste",
          "M2_Edit_SetAll", "-", "M2_Edit_Import", "-", "M2_Edit_ReadOnly"}},
        {"M3_Find", {"M3_Find_Find", "M3_Find_Replase", "-", "M3_Find_Next"}},
        {"M4_View_CodePage", {"ANSii1", "IBMASCII1", "EBCDIC1", "UNICODE1"}},
        {"M5_Pos",
         {"M5_Pos_Copy_Mark", "-", "M5_Pos_SetPos", "M5_Pos_SetStart", "M5_Pos_SetEnd", "-",
          "M5_Pos_Copy_Dec", "M5_Pos_Copy_Hex"}},
        {"M7_About", {"M7_About_Help", "-", "M7_About_WebLink", "-", "M7_About_About"}},
        {"offSetPopupMenu",
         {"M5_Pos_SetPos", "M5_Pos_SetStart", "M5_Pos_SetEnd", "-", "M5_Pos_Copy_Dec",
          "M5_Pos_Copy_Hex", "-", "M4_View_OffSetFMT"}},
        {"HexViewPopupMenu",
         {"M2_Edit_Undo", "M2_Edit_Redo", "-", "M2_Edit_Copy", "M2_Edit_CopyFile", "M2_Edit_Paste",
          "-", "M2_Edit_SetAll"}},
    };
    for (const auto& c : cases) {
        // The menu name tags the failure so the broken case can be told apart.
        EXPECT_EQ(MenuEntries(Window(), c.menu), c.entries) << c.menu;
    }
    EXPECT_EQ(Entries(Window().menuBar()->actions()),
              (QStringList{"M1_File", "M2_Edit", "M3_Find", "M4_View", "M5_Pos", "M6_Options",
                           "M7_About"}));
    // findChild<QToolBar*>() takes the first tool bar child found; its separators are compared as
    // "-" like the menus'.
    EXPECT_EQ(Entries(Window().findChild<QToolBar*>()->actions()),
              (QStringList{"M1_Print_View", "-", "M1_File_Save", "M1_File_SaveAs", "-",
                           "M2_Edit_Copy", "M2_Edit_Paste", "-", "M2_Edit_Redo", "M2_Edit_Undo",
                           "-", "M3_Find_Find", "M3_Find_Next", "-", "M5_Pos_SetPos",
                           "M5_Pos_SetStart", "M5_Pos_SetEnd", "-", "M7_About_Help"}));
    // The editor's pop-up menus must be the very objects the window holds under those names, so
    // the lists checked above are what the editor shows.
    EXPECT_EQ(Editor().PopupMenu(), Window().findChild<QMenu*>("HexViewPopupMenu"));
    EXPECT_EQ(Editor().OffsetPopupMenu(), Window().findChild<QMenu*>("offSetPopupMenu"));
}

TEST_F(MainWindowTest, EveryImageOfTheToolBarExists) {
    for (QAction* action : Window().findChild<QToolBar*>()->actions()) {
        if (!action->isSeparator()) {
            // A null 16 by 16 pixmap means the icon has no image at that size; separators carry no
            // icon and are skipped.
            EXPECT_FALSE(action->icon().pixmap(16, 16).isNull())
                << action->objectName().toStdString();
        }
    }
}

TEST_F(MainWindowTest, TheStatusBarShowsTheLongHintOfWhatTheMouseIsOver) {
    QAction* save = Action("M1_File_Save");
    // The status tip and the tool tip carry the same text.
    EXPECT_EQ(save->statusTip(), "Сохранить");
    EXPECT_EQ(save->toolTip(), "Сохранить");
    // What a tool button or menu does when the mouse enters it.
    auto* toolBar = Window().findChild<QToolBar*>();
    // showStatusText sends a status-tip event to the given widget, which Qt passes up to the main
    // window for its status bar.
    save->showStatusText(toolBar->widgetForAction(save));
    EXPECT_EQ(Window().statusBar()->currentMessage(), "Сохранить");
    QAction* help = Action("M7_About_Help");
    // The help button's hint, shown the same way, is an error text.
    help->showStatusText(toolBar->widgetForAction(help));
    EXPECT_EQ(Window().statusBar()->currentMessage(), "Ошибка! Справка не найдена");
}

} // namespace
} // namespace quillon::app::testing
