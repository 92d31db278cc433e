/*
 * Describes the main window's commands as static tables (one row per action, menu trees, pop-ups
 * and the tool bar) and turns them into Qt objects. The ActionSet constructor registers the
 * images, builds one QAction per row, parented to and added to the owner widget, collects rows
 * sharing a nonzero group number into one exclusive QActionGroup, and indexes each action and its
 * row by object name. FillMenu and FillToolBar then walk a layout and look up every named entry,
 * so each name in a layout must exist in the table or the lookup throws std::logic_error. Because
 * the tables are static, the row pointers kept by ActionSet stay valid for the whole program.
 */
#include "app/action_table.h"

#include <QAction>
#include <QActionGroup>
#include <QIcon>
#include <QKeySequence>
#include <QMenu>
#include <QToolBar>
#include <QWidget>
#include <stdexcept>

// The action images live in this static library's resources, which must be registered by hand.
static void RegisterActionImages() {
    // Qt's resource macro cannot be used inside a namespace, which is why this helper sits outside
    // quillon::app.
    Q_INIT_RESOURCE(app_actions);
}

namespace quillon::app {

namespace {

// clang-format off
const std::vector<ActionRow> kActions = {
    // name, category, caption, hint, shortcut, image, group, tag, checkable, checked
    {"M1_File", "Файл", "Файл", "", "", -1, 0, 0, false, false},
    {"M1_File_Open", "Файл", "Открыть", "Открыть", "", 0, 0, 0, false, false},
    {"M1_File_Open_Comp", "Файл", "Мой компьютер", "Открыть на компьютере", "", -1, 0, 0, false, false},
    {"M1_File_Open_Comp_File", "Файл", "Файл", "Открыть на компьютере файл", "", -1, 0, 0, false, false},
    {"M1_File_Open_Phone", "Файл", "Мой телефон", "Открыть на телефоне", "", -1, 0, 0, false, false},
    {"M1_File_Open_Phone_File", "Файл", "Файл", "Открыть на телефоне файл", "", -1, 0, 0, false, false},
    {"M1_File_Open_Phone_Seem", "Файл", "Сиим", "Открыть на телефоне сиим", "", -1, 0, 0, false, false},
    {"M1_Print_View", "Файл", "Печать", "Печать с предпросмотром", "Ctrl+P", 16, 0, 0, false, false},
    {"M1_File_Save", "Файл", "Сохранить", "Сохранить", "Ctrl+S", 1, 0, 0, false, false},
    {"M1_File_SaveAs", "Файл", "Сохранить как", "Сохранить как", "", 13, 0, 0, false, false},
    {"M1_File_Close", "Файл", "Закрыть", "Закрыть", "", -1, 0, 0, false, false},
    {"M1_Exit", "Файл", "Выход", "Выход", "Ctrl+X", -1, 0, 0, false, false},

    {"M2_Edit", "Правка", "Правка", "", "", -1, 0, 0, false, false},
    {"M2_Edit_Undo", "Правка", "Отменить", "Отменить изменение", "Ctrl+Z", 7, 0, 0, false, false},
    {"M2_Edit_Redo", "Правка", "Повторить", "Вернуть изменение", "", 8, 0, 0, false, false},
    {"M2_Edit_Copy", "Правка", "Копировать", "Копировать блок", "Ctrl+C", 2, 0, 0, false, false},
    {"M2_Edit_CopyFile", "Правка", "Копировать в Файл", "", "", -1, 0, 0, false, false},
    {"M2_Edit_Paste", "Правка", "Вставить", "Вставить блок", "Ctrl+V", 3, 0, 0, false, false},
    {"M2_Edit_SetAll", "Правка", "Выделить всё", "Выделить всё", "Ctrl+A", -1, 0, 0, false, false},
    {"M2_Edit_Import", "Правка", "Импорт", "Импорт из файла", "", -1, 0, 0, false, false},
    {"M2_Edit_ReadOnly", "Правка", "Только чтение", "Доступ только для чтения", "", -1, 0, 0, true, false},

    {"M3_Find", "Поиск", "Поиск", "", "", -1, 0, 0, false, false},
    {"M3_Find_Find", "Поиск", "Найти", "Найти", "Ctrl+F", 4, 0, 0, false, false},
    {"M3_Find_Replase", "Поиск", "Заменить", "Заменить", "Ctrl+R", -1, 0, 0, false, false},
    {"M3_Find_Next", "Поиск", "Найти далее", "Поиск далее", "F3", 5, 0, 0, false, false},

    {"M4_View", "Вид", "Вид", "", "", -1, 0, 0, false, false},
    {"M4_View_CodePage", "Вид", "Кодировка", "Кодовая страница", "", -1, 0, 0, false, false},
    {"ANSii1", "Вид", "ANSI-ASCII", "", "", -1, 2, 0, true, true},
    {"IBMASCII1", "Вид", "IBM-ASCII", "", "", -1, 2, 1, true, false},
    {"EBCDIC1", "Вид", "EBCDIC", "", "", -1, 2, 2, true, false},
    {"UNICODE1", "Вид", "UNICODE", "", "", -1, 2, 3, true, false},
    {"M4_View_OffSetFMT", "Вид", "Формат Позиции", "", "", -1, 0, 0, false, false},
    {"M4_View_OffSetFMT_Hex", "Вид", "Hex", "", "", -1, 1, 0, true, true},
    {"M4_View_OffSetFMT_Dec", "Вид", "Dec", "", "", -1, 1, 1, true, false},
    {"M4_View_Info", "Вид", "Информация", "Панель информации", "", -1, 0, 0, true, false},
    {"M4_View_Update", "Вид", "Обновить", "Обновить экран", "F5", -1, 0, 0, false, false},

    {"M5_Pos", "Позиция", "Позиция", "", "", -1, 0, 0, false, false},
    {"M5_Pos_Copy_Mark", "Позиция", "Избранное", "", "", -1, 0, 0, false, false},
    {"M5_Pos_Copy_Mark_Set", "Позиция", "Запомнить", "", "", -1, 0, 0, false, false},
    {"M5_Pos_Copy_Mark_Get", "Позиция", "Перейти", "", "", -1, 0, 0, false, false},
    {"M5_Pos_SetPos", "Позиция", "Перейти", "Установить позицию", "", 9, 0, 0, false, false},
    {"M5_Pos_SetStart", "Позиция", "Перейти в начало", "Вернуться в начало", "", 10, 0, 0, false, false},
    {"M5_Pos_SetEnd", "Позиция", "Перейти в конец", "Переместиться в конец", "", 11, 0, 0, false, false},
    {"M5_Pos_Copy_Dec", "Позиция", "Копировать как Dec", "", "", -1, 0, 0, false, false},
    {"M5_Pos_Copy_Hex", "Позиция", "Копировать как Hex", "", "", -1, 0, 1, false, false},

    {"M6_Options", "Опции", "Опции", "", "", -1, 0, 0, false, false},

    {"M7_About", "О программе", "О программе", "", "", -1, 0, 0, false, false},
    {"M7_About_Help", "О программе", "Справка", "Ошибка! Справка не найдена", "F1", 12, 0, 0, false, false},
    {"M7_About_WebLink", "О программе", "Веб сайт", "Зайти на сайт программы", "", -1, 0, 0, false, false},
    {"M7_About_About", "О программе", "О программе", "", "", -1, 0, 0, false, false},
};

// Indexed by ActionRow::image: image 7 maps to "undo" and becomes ":/app/actions/undo.svg"; a null
// entry means no image for that index.
const char* const kImageFiles[] = {
    "open", "save", "copy", "paste", "find", "find_next", nullptr, "undo", "redo",
    "goto", "start", "end", "help", "save_as", "mark_empty", "mark_set", "print",
};

using E = MenuEntry;

// Nested children become submenus, and "-" is a separator. The two mark entries carry the submenu
// flag with no children, so they become empty submenus named after their actions, to be filled
// later.
const std::vector<MenuEntry> kMainMenu = {
    {"M1_File", {
        {"M1_File_Open", {
            {"M1_File_Open_Comp", {{"M1_File_Open_Comp_File", {}}}},
            {"M1_File_Open_Phone", {{"M1_File_Open_Phone_File", {}}, {"M1_File_Open_Phone_Seem", {}}}},
        }},
        E{"-", {}}, {"M1_Print_View", {}},
        E{"-", {}}, {"M1_File_Save", {}}, {"M1_File_SaveAs", {}},
        E{"-", {}}, {"M1_File_Close", {}},
        E{"-", {}}, {"M1_Exit", {}},
    }},
    {"M2_Edit", {
        {"M2_Edit_Undo", {}}, {"M2_Edit_Redo", {}},
        E{"-", {}}, {"M2_Edit_Copy", {}}, {"M2_Edit_CopyFile", {}}, {"M2_Edit_Paste", {}}, {"M2_Edit_SetAll", {}},
        E{"-", {}}, {"M2_Edit_Import", {}},
        E{"-", {}}, {"M2_Edit_ReadOnly", {}},
    }},
    {"M3_Find", {
        {"M3_Find_Find", {}}, {"M3_Find_Replase", {}}, E{"-", {}}, {"M3_Find_Next", {}},
    }},
    {"M4_View", {
        {"M4_View_CodePage", {{"ANSii1", {}}, {"IBMASCII1", {}}, {"EBCDIC1", {}}, {"UNICODE1", {}}}},
        {"M4_View_OffSetFMT", {{"M4_View_OffSetFMT_Hex", {}}, {"M4_View_OffSetFMT_Dec", {}}}},
        E{"-", {}}, {"M4_View_Info", {}},
        E{"-", {}}, {"M4_View_Update", {}},
    }},
    {"M5_Pos", {
        {"M5_Pos_Copy_Mark", {{"M5_Pos_Copy_Mark_Set", {}, true}, {"M5_Pos_Copy_Mark_Get", {}, true}}},
        E{"-", {}}, {"M5_Pos_SetPos", {}}, {"M5_Pos_SetStart", {}}, {"M5_Pos_SetEnd", {}},
        E{"-", {}}, {"M5_Pos_Copy_Dec", {}}, {"M5_Pos_Copy_Hex", {}},
    }},
    {"M6_Options", {}},
    {"M7_About", {
        {"M7_About_Help", {}}, E{"-", {}}, {"M7_About_WebLink", {}}, E{"-", {}}, {"M7_About_About", {}},
    }},
};

// The pop-ups name the same actions as the main menu, so one QAction, with its enabled and checked
// state, appears in several places.
const std::vector<MenuEntry> kOffsetPopup = {
    {"M5_Pos_SetPos", {}}, {"M5_Pos_SetStart", {}}, {"M5_Pos_SetEnd", {}},
    E{"-", {}}, {"M5_Pos_Copy_Dec", {}}, {"M5_Pos_Copy_Hex", {}},
    E{"-", {}}, {"M4_View_OffSetFMT", {{"M4_View_OffSetFMT_Hex", {}}, {"M4_View_OffSetFMT_Dec", {}}}},
};

const std::vector<MenuEntry> kHexViewPopup = {
    {"M2_Edit_Undo", {}}, {"M2_Edit_Redo", {}},
    E{"-", {}}, {"M2_Edit_Copy", {}}, {"M2_Edit_CopyFile", {}}, {"M2_Edit_Paste", {}},
    E{"-", {}}, {"M2_Edit_SetAll", {}},
};

const std::vector<const char*> kToolBar = {
    "M1_Print_View", "-", "M1_File_Save", "M1_File_SaveAs", "-", "M2_Edit_Copy", "M2_Edit_Paste",
    "-", "M2_Edit_Redo", "M2_Edit_Undo", "-", "M3_Find_Find", "M3_Find_Next",
    "-", "M5_Pos_SetPos", "M5_Pos_SetStart", "M5_Pos_SetEnd", "-", "M7_About_Help",
};
// clang-format on

bool IsSeparator(const char* name) {
    // A separator is exactly the one-character name "-".
    return QString::fromUtf8(name) == "-";
}

// An empty hint makes the tool tip fall back to the caption (for example, "M1_File" shows its
// caption) and leaves the status tip empty. An empty shortcut yields an empty key sequence, and
// image −1 yields an empty path and so a null icon. The tag goes into the action's data for the
// group's shared handlers. Adding the action to the owner makes its shortcut work within that
// widget.
QAction* BuildAction(const ActionRow& row, QWidget* owner) {
    auto* action = new QAction(QString::fromUtf8(row.caption), owner);
    action->setObjectName(QString::fromUtf8(row.name));
    const QString hint = QString::fromUtf8(row.hint);
    action->setToolTip(hint.isEmpty() ? action->text() : hint);
    action->setStatusTip(hint);
    action->setShortcut(QKeySequence(QString::fromUtf8(row.shortcut)));
    action->setIcon(QIcon(ActionImagePath(row.image)));
    action->setCheckable(row.checkable);
    action->setChecked(row.checked);
    action->setData(row.tag);
    owner->addAction(action);
    return action;
}

} // namespace

const std::vector<ActionRow>& ActionTable() {
    return kActions;
}

QString AboutText() {
    return QString::fromUtf8("Quillon v%1\n\n"
                             "Шестнадцатеричный редактор файлов компьютера,\n"
                             "файлов и сиимов телефонов Motorola (P2K).\n\n%2")
        .arg(QString::fromUtf8(kVersion), QString::fromUtf8(kWebSite));
}

// A negative index, one past the table, or a null slot gives an empty string; image 16 gives the
// "print" image's path.
QString ActionImagePath(int image) {
    const int count = static_cast<int>(std::size(kImageFiles));
    if (image < 0 || image >= count || kImageFiles[image] == nullptr) {
        return {};
    }
    return QString(":/app/actions/%1.svg").arg(QString::fromUtf8(kImageFiles[image]));
}

ActionSet::ActionSet(QWidget* owner) {
    RegisterActionImages();
    // Maps each nonzero group number to its QActionGroup, created on the first row with that
    // number. Group 2, for example, collects the four code-page rows, of which only ANSii1 starts
    // checked; exclusivity unchecks the others whenever one is checked.
    QHash<int, QActionGroup*> groups;
    for (const ActionRow& row : kActions) {
        QAction* action = BuildAction(row, owner);
        // simplified() turns the line breaks of the about text into single spaces, so the text
        // fits a one-line status tip.
        if (row.name == std::string_view("M7_About_About")) {
            action->setStatusTip(AboutText().simplified());
        }
        if (row.group != 0) {
            QActionGroup*& group = groups[row.group];
            if (group == nullptr) {
                group = new QActionGroup(owner);
                group->setExclusive(true);
            }
            group->addAction(action);
        }
        actions_.append(action);
        byName_.insert(action->objectName(), action);
        // The pointer refers into the static kActions vector, which is never modified, so it stays
        // valid.
        rows_.insert(action->objectName(), &row);
    }
}

// An unknown name throws instead of returning null, so a misspelt layout entry fails at build
// time.
QAction* ActionSet::Action(const QString& name) const {
    QAction* action = byName_.value(name);
    if (action == nullptr) {
        throw std::logic_error("no action " + name.toStdString());
    }
    return action;
}

const ActionRow& ActionSet::Row(const QString& name) const {
    const ActionRow* row = rows_.value(name);
    if (row == nullptr) {
        throw std::logic_error("no action " + name.toStdString());
    }
    return *row;
}

const std::vector<MenuEntry>& MainMenuLayout() {
    return kMainMenu;
}
const std::vector<MenuEntry>& OffsetPopupLayout() {
    return kOffsetPopup;
}
const std::vector<MenuEntry>& HexViewPopupLayout() {
    return kHexViewPopup;
}
const std::vector<const char*>& ToolBarLayout() {
    return kToolBar;
}

void FillMenu(QMenu* menu, const std::vector<MenuEntry>& entries, const ActionSet& actions) {
    for (const MenuEntry& entry : entries) {
        if (IsSeparator(entry.action)) {
            menu->addSeparator();
            continue;
        }
        // Separators are handled before the lookup, because "-" is not an action name and would
        // throw.
        QAction* action = actions.Action(QString::fromUtf8(entry.action));
        if (!entry.IsSubmenu()) {
            menu->addAction(action);
            continue;
        }
        // The submenu is a new menu that copies the action's icon, text, name and status tip. It
        // starts enabled and follows the action's enabled state only from the action's next change
        // on. Using the submenu as the connection context drops the link when the submenu is
        // destroyed.
        QMenu* submenu = menu->addMenu(action->icon(), action->text());
        submenu->setObjectName(action->objectName());
        submenu->menuAction()->setStatusTip(action->statusTip());
        QObject::connect(action, &QAction::changed, submenu,
                         [submenu, action] { submenu->setEnabled(action->isEnabled()); });
        // The recursion fills nested levels; a submenu marked by its flag alone has no children
        // and stays empty.
        FillMenu(submenu, entry.children, actions);
    }
}

void FillToolBar(QToolBar* toolBar, const ActionSet& actions) {
    // The tool bar walks kToolBar directly and applies the same separator rule as the menus.
    for (const char* name : kToolBar) {
        if (IsSeparator(name)) {
            toolBar->addSeparator();
        } else {
            toolBar->addAction(actions.Action(QString::fromUtf8(name)));
        }
    }
}

} // namespace quillon::app
