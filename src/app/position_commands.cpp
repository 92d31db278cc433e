/*
 * Wires the position menu to the hex editor core and keeps a table of remembered positions, whose
 * set and go-to menu items CreateMarks rebuilds. Every handler runs through the command context,
 * either via ConnectCommand or context_.Run. The Hex/Dec offset choice lives in the checked state
 * of two actions; the core asks OffsetText for each gutter label through a hook installed in the
 * constructor and removed in the destructor.
 */
#include "app/position_commands.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <algorithm>

#include "app/action_table.h"
#include "app/hex_text.h"
#include "app/settings_file.h"
#include "editor/widget/hex_editor_ex.h"

namespace quillon::app {

PositionCommands::PositionCommands(const ActionSet& actions, HexEditorEx& editor, QMenu* setMenu,
                                   QMenu* getMenu, const CommandContext& context, QObject* parent)
    : QObject(parent), actions_(actions), editor_(editor), setMenu_(setMenu), getMenu_(getMenu),
      context_(context) {
    const auto connectAction = [this](const char* name, std::function<void()> handler) {
        ConnectCommand(this, actions_.Action(name), context_, std::move(handler));
    };
    HexEditorCore& core = editor_.Core();
    connectAction("M5_Pos_SetPos", [this] { GoToTypedPosition(); });
    connectAction("M5_Pos_SetStart", [&core] { core.SetSelectionStart(0); });
    // The end is the index of the last byte, DataLength() - 1.
    connectAction("M5_Pos_SetEnd", [&core] { core.SetSelectionStart(core.DataLength() - 1); });
    // CopyPosition treats tag 1 as hexadecimal and any other tag as decimal.
    connectAction("M5_Pos_Copy_Dec", [this] { CopyPosition(0); });
    connectAction("M5_Pos_Copy_Hex", [this] { CopyPosition(1); });
    // Both format actions share one handler; each action's data holds its tag, which also becomes
    // the stored View/OffSetView setting.
    for (const char* name : {"M4_View_OffSetFMT_Hex", "M4_View_OffSetFMT_Dec"}) {
        QAction* item = actions_.Action(name);
        connectAction(name, [this, item] {
            ChooseOffsetFormat(item->data().toInt());
            context_.WriteSetting("View", "OffSetView", QString::number(item->data().toInt()));
        });
    }
    // From here the core calls back into this object for every offset label.
    core.OnGetOffsetText = [this](std::int64_t number, std::string& text) {
        OffsetText(number, text);
    };
}

PositionCommands::~PositionCommands() {
    // The hook is removed so that the core never calls into a destroyed object.
    editor_.Core().OnGetOffsetText = nullptr;
}

QAction* PositionCommands::AddMarkItem(QMenu* menu, int index, const char* hintPrefix) {
    // The caption numbers marks from 1: index 0 is "Позиция #1".
    const QString caption = QString::fromUtf8("Позиция #%1").arg(index + 1);
    auto* item = new QAction(QIcon(ActionImagePath(kEmptyMarkImage)), caption, menu);
    // The 0-based index stored as data is the tag that FindItemByTag and the mark handlers read.
    item->setData(index);
    item->setStatusTip(QString::fromUtf8(hintPrefix) + caption);
    item->setToolTip(item->statusTip());
    menu->addAction(item);
    return item;
}

void PositionCommands::CreateMarks(int count) {
    // Counts are clamped to 0 .. kMaxMarkCount.
    count = std::clamp(count, 0, kMaxMarkCount);
    for (QMenu* menu : {setMenu_, getMenu_}) {
        // Every action of both menus is removed and deleted, whatever added it.
        for (QAction* item : menu->actions()) {
            menu->removeAction(item);
            delete item;
        }
    }
    // Every mark starts at 0, the value that means unset.
    marks_.assign(static_cast<std::size_t>(count), 0);
    for (int i = 0; i < count; ++i) {
        QAction* setItem = AddMarkItem(setMenu_, i, "Установить в ");
        // The connection ends when the item is deleted by the next rebuild, since Qt drops
        // connections of a destroyed sender, so the captured pointer is not used afterwards.
        connect(setItem, &QAction::triggered, this,
                [this, setItem] { context_.Run([this, setItem] { MenuMarkSet(setItem); }); });
        QAction* getItem = AddMarkItem(getMenu_, i, "Перейти в ");
        connect(getItem, &QAction::triggered, this,
                [this, getItem] { context_.Run([this, getItem] { MenuMarkGoto(getItem); }); });
    }
}

void PositionCommands::SetMark(int index, std::uint32_t position) {
    if (index < 0 || index >= MarkCount()) {
        return;
    }
    marks_[static_cast<std::size_t>(index)] = position;
    if (QAction* item = FindItemByTag(index, setMenu_)) {
        // Position 0 also means unset, so a mark kept at offset 0 shows the empty image.
        item->setIcon(QIcon(ActionImagePath(position != 0 ? kSetMarkImage : kEmptyMarkImage)));
    }
}

std::uint32_t PositionCommands::GetMark(int index) const {
    if (index < 0 || index >= MarkCount()) {
        return 0;
    }
    return marks_[static_cast<std::size_t>(index)];
}

void PositionCommands::ClearMarks() {
    for (int i = 0; i < MarkCount(); ++i) {
        SetMark(i, 0);
    }
}

QAction* PositionCommands::FindItemByTag(int tag, const QMenu* menu) {
    const QList<QAction*> items = menu->actions();
    // The bound check compares the tag with the item count, which matches because CreateMarks adds
    // tags 0 .. count-1 in order.
    if (tag < 0 || tag >= items.size()) {
        return nullptr;
    }
    const auto found = std::find_if(items.begin(), items.end(),
                                    [tag](QAction* item) { return item->data().toInt() == tag; });
    return found == items.end() ? nullptr : *found;
}

void PositionCommands::MenuMarkSet(QAction* item) {
    item->setCheckable(true);
    // SetMark changes only the icon; the checked state set here stays as it is.
    item->setChecked(true);
    SetMark(item->data().toInt(), static_cast<std::uint32_t>(editor_.Core().SelectionStart()));
}

void PositionCommands::MenuMarkGoto(QAction* item) {
    // Going to an unset mark moves the selection to offset 0.
    editor_.Core().SetSelectionStart(static_cast<std::int32_t>(GetMark(item->data().toInt())));
}

bool PositionCommands::DecimalOffsets() const {
    // The format is read from the action's checked state each time, so no separate copy can fall
    // out of step.
    return actions_.Action("M4_View_OffSetFMT_Dec")->isChecked();
}

void PositionCommands::ChooseOffsetFormat(int tag) {
    actions_.Action(tag == 0 ? "M4_View_OffSetFMT_Hex" : "M4_View_OffSetFMT_Dec")->setChecked(true);
    // The gutter and viewport are redrawn so existing labels pick up the new format.
    editor_.Core().UpdateGutter();
    editor_.viewport()->update();
}

void PositionCommands::GoToTypedPosition() {
    HexEditorCore& core = editor_.Core();
    const std::int32_t current = core.SelectionStart();
    std::int64_t target = current;
    if (DecimalOffsets()) {
        const QString answer = context_.prompts->InputText(
            context_.window, QString::fromUtf8("Перейти"),
            QString::fromUtf8("Введите номер позиции (Dec)"), QString::number(current));
        bool ok = false;
        const int number = answer.trimmed().toInt(&ok);
        // An answer that is not a decimal number keeps the current position; for example "abc"
        // leaves target at current.
        target = ok ? number : current;
    } else {
        const QString answer =
            context_.prompts->InputText(context_.window, QString::fromUtf8("Перейти"),
                                        QString::fromUtf8("Введите номер позиции (Hex)"),
                                        QString::fromStdString(IntToHex(current, 8)));
        // The prompt is prefilled with the current position as 8 hex digits; ParseHex falls back
        // to the current position for text it cannot read.
        target = ParseHex(answer.trimmed().toStdString(), current);
    }
    // Targets outside the data are ignored: with 100 bytes, 99 moves the selection and 100 does
    // nothing.
    if (target >= 0 && target < core.DataLength()) {
        core.SetSelectionStart(static_cast<std::int32_t>(target));
    }
}

void PositionCommands::CopyPosition(int tag) {
    const std::int32_t position = editor_.Core().SelectionStart();
    const QString text =
        tag == 1 ? QString::fromStdString(IntToHex(position, 8)) : QString::number(position);
    QGuiApplication::clipboard()->setText(text);
}

void PositionCommands::OffsetText(std::int64_t number, std::string& text) {
    if (DecimalOffsets()) {
        text = std::to_string(number);
    } else {
        // Hexadecimal labels use only the low 32 bits of the offset, while decimal ones show the
        // whole 64-bit value.
        text = editor_.Core().OffsetTextOrHex(static_cast<std::int32_t>(number & 0xFFFFFFFF));
    }
}

} // namespace quillon::app
