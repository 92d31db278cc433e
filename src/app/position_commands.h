#pragma once

#include <QList>
#include <QObject>
#include <cstdint>
#include <vector>

#include "app/command_context.h"

class QAction;
class QMenu;

namespace quillon {
class HexEditorEx;
}

namespace quillon::app {

class ActionSet;

// The "Позиция" menu and the offset display: go to a typed position, the start or the end, copy
// the position as decimal or hexadecimal text, remembered positions ("Избранное"), and the
// Hex/Dec choice of the offset column.
class PositionCommands : public QObject {
public:
    static constexpr int kEmptyMarkImage = 14;
    static constexpr int kSetMarkImage = 15;

    // setMenu and getMenu receive one item per mark.
    PositionCommands(const ActionSet& actions, HexEditorEx& editor, QMenu* setMenu, QMenu* getMenu,
                     const CommandContext& context, QObject* parent = nullptr);
    ~PositionCommands() override;

    // Builds the table and both item lists afresh; the count is cut to 0 .. 30.
    void CreateMarks(int count);
    int MarkCount() const { return static_cast<int>(marks_.size()); }
    // Index outside the table: nothing happens. The set item looks set unless position is 0.
    void SetMark(int index, std::uint32_t position);
    // 0 outside the table.
    std::uint32_t GetMark(int index) const;
    void ClearMarks();

    // The offset column shows decimal numbers.
    bool DecimalOffsets() const;
    // Checks the format item of the tag (0 hexadecimal, 1 decimal) and redraws the gutter.
    void ChooseOffsetFormat(int tag);

    // The child action of `menu` whose tag is `tag`, null when there is none.
    static QAction* FindItemByTag(int tag, const QMenu* menu);

private:
    void MenuMarkSet(QAction* item);
    void MenuMarkGoto(QAction* item);
    void GoToTypedPosition();
    void CopyPosition(int tag);
    void OffsetText(std::int64_t number, std::string& text);
    QAction* AddMarkItem(QMenu* menu, int index, const char* hintPrefix);

    const ActionSet& actions_;
    HexEditorEx& editor_;
    QMenu* setMenu_;
    QMenu* getMenu_;
    CommandContext context_;
    std::vector<std::uint32_t> marks_;
};

} // namespace quillon::app
