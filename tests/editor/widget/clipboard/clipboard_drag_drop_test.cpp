// Drag and drop of the editor: the drop target driven by drag events, and the drag of the
// selection driven by the mouse.
#include <QDrag>
#include <QDropEvent>
#include <QPushButton>
#include <QTest>

#include "clipboard_test_support.h"
#include "editor/core/hex_error.h"
#include "editor/core/undo_storage.h"
#include "editor/widget/hex_data_object.h"
#include "editor/widget/hex_editor_ex.h"
#include "view_fixture.h"

namespace quillon {
namespace {

// Offers every action, so the modifier keys alone decide which action the editor picks.
constexpr Qt::DropActions kAnyAction = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;

// Records how far the drop got; when entered is false, the move and drop events were never sent.
struct DropResult {
    bool entered = false;
    bool dropped = false;
    Qt::DropAction action = Qt::IgnoreAction;
};

// The view tests' shown and focused editor, with drag and drop on, holding 00 11 22 33.
class DragDropTest : public ViewTest {
protected:
    // Clears the clipboard so that clipboard ownership starts out false, and turns drag and drop
    // on, which makes the viewport accept drops.
    DragDropTest() {
        QGuiApplication::clipboard()->clear();
        editor->SetOleDragDrop(true);
        Load(kFour);
    }

    // The middle of the hex cell of the byte (high digit, or low digit with `second`).
    QPoint PointOf(std::int32_t position, bool second = false) {
        const GridCell cell = Core().PositionToCell(position, false);
        // The low digit is the next column of the same row, so `second` moves one cell to the
        // right.
        return editor->CellRect(cell.col + (second ? 1 : 0), cell.row).center();
    }
    // Where a drop lands just behind the last byte.
    QPoint PointBehindTheEnd() { return PointOf(Core().DataLength() - 1, true) + QPoint(12, 0); }

    // Sends the enter, move and drop events in the order Qt delivers them, and stops after the
    // enter event if it is refused, as a real drag would.
    DropResult DropAt(const QMimeData& data, const QPoint& point,
                      Qt::KeyboardModifiers keys = Qt::NoModifier,
                      Qt::DropActions actions = kAnyAction) {
        DropResult result;
        QDragEnterEvent enter(point, actions, &data, Qt::LeftButton, keys);
        QApplication::sendEvent(Viewport(), &enter);
        result.entered = enter.isAccepted();
        if (!result.entered) {
            return result;
        }
        QDragMoveEvent move(point, actions, &data, Qt::LeftButton, keys);
        QApplication::sendEvent(Viewport(), &move);
        QDropEvent drop(QPointF(point), actions, &data, Qt::LeftButton, keys);
        QApplication::sendEvent(Viewport(), &drop);
        result.dropped = drop.isAccepted();
        // A refused drop reports IgnoreAction whatever action the event still holds.
        result.action = result.dropped ? drop.dropAction() : Qt::IgnoreAction;
        return result;
    }

    // Presses on selected byte `from` and moves far enough for a drag to start.
    void DragFrom(std::int32_t from, std::int32_t to) {
        Press(PointOf(from));
        MoveTo(PointOf(to));
    }
};

// Wraps the bytes in the editor's own block format, the same format the data object offers.
std::unique_ptr<QMimeData> BlockData(const ByteVector& bytes) {
    auto data = std::make_unique<QMimeData>();
    data->setData(kEditorBlockMime, MakeEditorBlock(ToQBytes(bytes)));
    return data;
}

TEST_F(DragDropTest, ADropFromElsewhereCopiesAtTheMarker) {
    const auto data = BlockData({0xAA, 0xBB});
    const DropResult result = DropAt(*data, PointOf(1));
    EXPECT_TRUE(result.dropped);
    EXPECT_EQ(result.action, Qt::CopyAction);
    // The dropped bytes are inserted before the byte under the point, so a drop at 1 puts AA BB
    // between 00 and 11.
    EXPECT_EQ(Bytes(), (ByteVector{0x00, 0xAA, 0xBB, 0x11, 0x22, 0x33}));
    EXPECT_EQ(Core().UndoStorage().CurrentDescription(), "Data Dropped");
    // The drop marker is hidden once the drop is done.
    EXPECT_FALSE(Core().DropShown());
}

TEST_F(DragDropTest, ShiftMovesAndTheDropBehindTheEndAppends) {
    const auto data = BlockData({0xAA});
    // With Shift the editor picks the move action, and a point behind the last byte appends to the
    // end.
    const DropResult result = DropAt(*data, PointBehindTheEnd(), Qt::ShiftModifier);
    EXPECT_EQ(result.action, Qt::MoveAction);
    EXPECT_EQ(Bytes(), (ByteVector{0x00, 0x11, 0x22, 0x33, 0xAA}));
}

TEST_F(DragDropTest, DroppedFilesGiveTheFirstFilesBytesOrWithShiftTheirNames) {
    const TempFolder folder;
    const QString first = QString::fromStdString(WriteFile(folder.File("a.bin"), {0xF1, 0xF2}));
    const QString second = QString::fromStdString(WriteFile(folder.File("b.bin"), {0x99}));
    const auto data = FileListData({first, second});

    // Without modifiers, only the first file's bytes are inserted; the second file is ignored.
    EXPECT_EQ(DropAt(*data, PointOf(0)).action, Qt::CopyAction);
    EXPECT_EQ(Bytes(), (ByteVector{0xF1, 0xF2, 0x00, 0x11, 0x22, 0x33}));

    // Reloads the four bytes so that the second drop starts from the same document.
    Load(kFour);
    const DropResult linked = DropAt(*data, PointOf(0), Qt::ShiftModifier);
    EXPECT_EQ(linked.action, Qt::LinkAction);
    // With Shift, each path is inserted in its encoded form followed by a zero byte, instead of
    // the file contents.
    QByteArray names = QFile::encodeName(first) + '\0' + QFile::encodeName(second) + '\0';
    ByteVector expected = ToBytes(names);
    expected.insert(expected.end(), kFour.begin(), kFour.end());
    EXPECT_EQ(Bytes(), expected);
}

TEST_F(DragDropTest, TextIsDroppedOnlyWhileOtherFormatsAreSupported) {
    QMimeData text;
    text.setText(QStringLiteral("AB"));
    editor->SetSupportsOtherClipFormats(false);
    // Plain text is refused at the enter event while other formats are off.
    EXPECT_FALSE(DropAt(text, PointOf(0)).entered);

    editor->SetSupportsOtherClipFormats(true);
    // Answers the format dialog that the text drop opens by clicking its OK button.
    const FormatDialogAnswer ok([](FormatSelDialog& dialog) {
        dialog.findChild<QPushButton*>(QStringLiteral("OkButton"))->click();
    });
    EXPECT_TRUE(DropAt(text, PointOf(0)).dropped);
    EXPECT_EQ(Bytes(), (ByteVector{'A', 'B', 0x00, 0x11, 0x22, 0x33}));
}

TEST_F(DragDropTest, ReadOnlyRefusesEveryDrop) {
    Core().SetReadOnlyView(true);
    const auto data = BlockData({0xAA});
    EXPECT_FALSE(DropAt(*data, PointOf(1)).entered);
    // A bare drop with no enter event first is refused as well, so read-only does not rest on the
    // enter check alone.
    QDropEvent drop(QPointF(PointOf(1)), kAnyAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(Viewport(), &drop);
    EXPECT_FALSE(drop.isAccepted());
    EXPECT_EQ(Bytes(), kFour);
}

TEST_F(DragDropTest, WhileTheSizeIsLockedADropOverwritesAndTheEndRefuses) {
    Core().SetNoSizeChange(true);
    const auto data = BlockData({0xAA, 0xBB, 0xCC});
    EXPECT_TRUE(DropAt(*data, PointOf(2)).dropped);
    // With the size locked, the drop overwrites from byte 2, and the CC that would pass the end is
    // not written.
    EXPECT_EQ(Bytes(), (ByteVector{0x00, 0x11, 0xAA, 0xBB}));

    // Behind the end there is nothing to overwrite, so the drop is refused and the data is
    // unchanged.
    const DropResult atEnd = DropAt(*data, PointBehindTheEnd());
    EXPECT_FALSE(atEnd.dropped);
    EXPECT_EQ(atEnd.action, Qt::IgnoreAction);
    EXPECT_EQ(Bytes(), (ByteVector{0x00, 0x11, 0xAA, 0xBB}));
}

TEST_F(DragDropTest, AFailingDropIsReportedAndRefused) {
    const auto data = FileListData({QStringLiteral("/nonexistent/quillon.bin")});
    const DropResult result = DropAt(*data, PointOf(0));
    EXPECT_FALSE(result.dropped);
    // The failure is reported exactly once, with the path and the system reason on two lines.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors.front(),
              "Cannot open /nonexistent/quillon.bin.\r\n(No such file or directory.)");
    EXPECT_EQ(Bytes(), kFour);
    // The marker is hidden even when the drop fails.
    EXPECT_FALSE(Core().DropShown());
}

TEST_F(DragDropTest, TheMarkerFollowsTheDragAndGoesWhenItLeaves) {
    const auto data = BlockData({0xAA});
    QDragEnterEvent enter(PointOf(2), kAnyAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(Viewport(), &enter);
    EXPECT_TRUE(Core().DropShown());
    // The marker takes the position of the byte under the drag point and follows each move event.
    EXPECT_EQ(Core().DropPosition(), 2);
    QDragMoveEvent move(PointOf(3), kAnyAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(Viewport(), &move);
    EXPECT_EQ(Core().DropPosition(), 3);
    QDragLeaveEvent leave;
    QApplication::sendEvent(Viewport(), &leave);
    EXPECT_FALSE(Core().DropShown());
}

// The viewport accepts drops only while the editor's drag and drop setting is on.
TEST_F(DragDropTest, DropsAreTakenOnlyWithOleDragDrop) {
    EXPECT_TRUE(Viewport()->acceptDrops());
    editor->SetOleDragDrop(false);
    EXPECT_FALSE(editor->OleDragDrop());
    EXPECT_FALSE(Viewport()->acceptDrops());
}

// Drags started by the mouse, with the drop performed by `drop` inside the drag.
class SelectionDragTest : public DragDropTest {
protected:
    // Replaces the editor's drag hook, so no platform drag loop runs; the hook counts drags, keeps
    // the dragged block's bytes and returns the action chosen by `drop`.
    void OnDrag(std::function<Qt::DropAction(QDrag&)> drop) {
        editor->DragDrop().ExecDrag = [this, drop](QDrag& drag) {
            ++drags;
            dragged =
                MediumToBytes(drag.mimeData()->data(kEditorBlockMime), EditorClipFormat, false);
            // The drag must count as running while the hook executes; the tests check that it is
            // cleared afterwards.
            EXPECT_TRUE(editor->DragDrop().DragRunning());
            return drop(drag);
        };
    }
    // The drop of the drag into this same editor.
    Qt::DropAction DropHere(QDrag& drag, const QPoint& point,
                            Qt::KeyboardModifiers keys = Qt::NoModifier) {
        // Offers only copy and move, so a drop back into the editor can never be a link.
        const DropResult result =
            DropAt(*drag.mimeData(), point, keys, Qt::CopyAction | Qt::MoveAction);
        return result.dropped ? result.action : Qt::IgnoreAction;
    }

    int drags = 0;
    ByteVector dragged;
};

TEST_F(SelectionDragTest, DraggingInsideTheDocumentMovesAndOneUndoTakesItBack) {
    Load({0x00, 0x11, 0x22, 0x33, 0x44, 0x55});
    // Selects bytes 1 to 3, so the dragged block is 11 22 33.
    Core().SelectRange(1, 3);
    OnDrag([this](QDrag& drag) { return DropHere(drag, PointBehindTheEnd()); });
    DragFrom(1, 3);
    EXPECT_EQ(drags, 1);
    EXPECT_EQ(dragged, (ByteVector{0x11, 0x22, 0x33}));
    // The selected bytes are removed and appended at the end in a single step.
    EXPECT_EQ(Bytes(), (ByteVector{0x00, 0x44, 0x55, 0x11, 0x22, 0x33}));
    EXPECT_EQ(Core().UndoStorage().CurrentDescription(), "Data Moved");
    EXPECT_FALSE(editor->DragDrop().DragRunning());
    EXPECT_FALSE(Core().DropShown());

    // One undo restores the original order and leaves nothing more to undo, so the move was a
    // single undo step.
    ASSERT_TRUE(Core().Undo());
    EXPECT_EQ(Bytes(), (ByteVector{0x00, 0x11, 0x22, 0x33, 0x44, 0x55}));
    EXPECT_FALSE(Core().CanUndo());
}

TEST_F(SelectionDragTest, AMoveOntoTheSelectionLeavesTheData) {
    Load({0x00, 0x11, 0x22, 0x33, 0x44, 0x55});
    Core().SelectRange(1, 3);
    OnDrag([this](QDrag& drag) { return DropHere(drag, PointOf(2)); });
    DragFrom(1, 3);
    // A move dropped onto its own selection changes nothing.
    EXPECT_EQ(Bytes(), (ByteVector{0x00, 0x11, 0x22, 0x33, 0x44, 0x55}));
}

TEST_F(SelectionDragTest, CtrlCopiesInsideTheDocument) {
    Load({0x00, 0x11, 0x22, 0x33, 0x44, 0x55});
    Core().SelectRange(1, 3);
    OnDrag([this](QDrag& drag) { return DropHere(drag, PointOf(5), Qt::ControlModifier); });
    DragFrom(1, 3);
    // With Ctrl the block is copied before byte 5 (55), and the original bytes are kept.
    EXPECT_EQ(Bytes(), (ByteVector{0x00, 0x11, 0x22, 0x33, 0x44, 0x11, 0x22, 0x33, 0x55}));
}

TEST_F(SelectionDragTest, AMoveToAnotherProgramDeletesTheSelectionHere) {
    Load({0x00, 0x11, 0x22, 0x33, 0x44, 0x55});
    Core().SelectRange(1, 3);
    // A move reported by the drag's target deletes the selection in this editor.
    OnDrag([](QDrag&) { return Qt::MoveAction; });
    DragFrom(1, 3);
    EXPECT_EQ(Bytes(), (ByteVector{0x00, 0x44, 0x55}));
}

TEST_F(SelectionDragTest, ACopyOrACancelLeavesTheDocument) {
    for (const Qt::DropAction outcome : {Qt::CopyAction, Qt::IgnoreAction}) {
        Load({0x00, 0x11, 0x22, 0x33, 0x44, 0x55});
        Core().SelectRange(1, 3);
        OnDrag([outcome](QDrag&) { return outcome; });
        DragFrom(1, 3);
        EXPECT_EQ(Bytes(), (ByteVector{0x00, 0x11, 0x22, 0x33, 0x44, 0x55}));
        EXPECT_FALSE(editor->DragDrop().DragRunning());
        // Releases the button so that the next pass starts a fresh press.
        QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, PointOf(3));
    }
}

TEST_F(SelectionDragTest, AMoveOutWhileTheSizeIsLockedIsReportedAndKeepsTheBytes) {
    Load({0x00, 0x11, 0x22, 0x33, 0x44, 0x55});
    Core().SetNoSizeChange(true);
    Core().SelectRange(1, 3);
    OnDrag([](QDrag&) { return Qt::MoveAction; });
    DragFrom(1, 3);
    // The deletion needed for a move cannot happen while the size is locked, so the move is
    // reported as an error and the bytes stay.
    EXPECT_EQ(errors, std::vector<std::string>{"Cannot update undo storage"});
    EXPECT_EQ(Bytes(), (ByteVector{0x00, 0x11, 0x22, 0x33, 0x44, 0x55}));
    EXPECT_FALSE(editor->DragDrop().DragRunning());
}

// Three cases must start no drag: drag and drop off, a press outside the selection, and a move of
// one pixel, which is below the drag threshold.
TEST_F(SelectionDragTest, NoDragWithoutOleDragDropOutsideTheSelectionOrWithinTheThreshold) {
    Load({0x00, 0x11, 0x22, 0x33, 0x44, 0x55});
    OnDrag([](QDrag&) { return Qt::MoveAction; });

    editor->SetOleDragDrop(false);
    Core().SelectRange(1, 3);
    DragFrom(1, 3);
    QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, PointOf(3));
    editor->SetOleDragDrop(true);

    Core().SelectRange(1, 3);
    // Byte 4 lies outside the selection 1 to 3, so pressing there selects instead of dragging.
    DragFrom(4, 5);
    QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, PointOf(5));

    Core().SelectRange(1, 3);
    Press(PointOf(1));
    MoveTo(PointOf(1) + QPoint(1, 0));
    EXPECT_EQ(drags, 0);
    EXPECT_EQ(Bytes(), (ByteVector{0x00, 0x11, 0x22, 0x33, 0x44, 0x55}));
}

TEST_F(DragDropTest, CtrlCAndCtrlVCopyAndPasteWhenTheWindowHasNoSuchActions) {
    editor->setFocus();
    Core().SelectRange(1, 2);
    QTest::keyClick(editor.get(), Qt::Key_C, Qt::ControlModifier);
    // Copying makes this editor the owner of the clipboard.
    EXPECT_TRUE(editor->OwnsClipboard());
    Core().Unselect(true);
    Core().MoveCaretToCell(Core().PositionToCell(0, false));
    QTest::keyClick(editor.get(), Qt::Key_V, Qt::ControlModifier);
    // The paste at position 0 inserts the copied 11 22 in front of the data.
    EXPECT_EQ(Bytes(), (ByteVector{0x11, 0x22, 0x00, 0x11, 0x22, 0x33}));
    Core().SelectRange(0, 1);
    // Bytes 0 and 1 are now the pasted copy, so cutting them restores the original four bytes.
    QTest::keyClick(editor.get(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(Bytes(), kFour);
    EXPECT_EQ(Core().UndoStorage().CurrentDescription(), "Cut to Clipboard");
}

} // namespace
} // namespace quillon
