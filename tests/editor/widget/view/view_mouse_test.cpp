/*
 * Checks mouse handling on 64 counting bytes (rows 2 to 5): clicks place the caret, drags select,
 * double clicks select one byte, the pointer shape follows what lies under it, and a drag past the
 * visible rows scrolls on its own. WaitFor lets that scrolling run in the event loop until a
 * condition holds or time runs out.
 */
#include <QElapsedTimer>

#include "view_fixture.h"

namespace quillon {

namespace {

class MouseTest : public ViewTest {
protected:
    // Every test starts with 64 bytes loaded; the scrolling test loads more.
    MouseTest() { Load(Counting(64)); }
};

// Runs the event loop until `done` holds or two seconds have passed.
template <typename Condition> bool WaitFor(Condition done) {
    QElapsedTimer timer;
    timer.start();
    // Polls every 20 ms. The last call to done() lets a condition met during the final wait still
    // count.
    while (!done() && timer.elapsed() < 2000) {
        QTest::qWait(20);
    }
    return done();
}

} // namespace

TEST_F(MouseTest, ClickPlacesTheCaretAndDropsTheSelection) {
    Core().SelectRange(0, 3);
    Click(10, 3);
    EXPECT_EQ(Core().CurrentCell(), (GridCell{10, 3}));
    EXPECT_EQ(Core().SelectionCount(), 0);
    Click(0, 4);
    EXPECT_EQ(Core().CurrentCell(), (GridCell{10, 3})) << "the gutter does not move the caret";
    // Column 34 is the separator between the fields; a click there lands on column 33, byte 15's
    // second digit.
    Click(34, 2);
    EXPECT_EQ(Core().CurrentCell(), (GridCell{33, 2})) << "the separator gives its left cell";
}

TEST_F(MouseTest, DraggingSelects) {
    // From byte 0's first digit to column 12, byte 5's first digit: bytes 0..5 are selected and
    // the caret ends on the release cell.
    Press(CellCenter(2, 2));
    MoveTo(CellCenter(12, 2));
    Release(CellCenter(12, 2));
    EXPECT_EQ(Core().SelectionLower(), 0);
    EXPECT_EQ(Core().SelectionUpper(), 5);
    EXPECT_EQ(Core().CurrentCell(), (GridCell{12, 2}));
}

TEST_F(MouseTest, ClickIntoTheSelection) {
    Core().SelectRange(4, 9);
    Click(12, 2);
    // A press and release on the same point inside a selection drops it.
    EXPECT_EQ(Core().SelectionCount(), 0) << "a click without movement drops the selection";
    EXPECT_EQ(Core().CurrentCell(), (GridCell{12, 2}));

    Core().SelectRange(4, 9);
    Press(CellCenter(12, 2));
    EXPECT_TRUE(Core().ClickInSelection());
    // A move of a single pixel after pressing inside the selection ends ClickInSelection and keeps
    // the selection for dragging.
    MoveTo(CellCenter(12, 2) + QPoint(1, 0));
    EXPECT_FALSE(Core().ClickInSelection());
    Release(CellCenter(12, 2) + QPoint(1, 0));
    EXPECT_EQ(Core().SelectionLower(), 4) << "moved: the selection stays for dragging";
    EXPECT_EQ(Core().SelectionUpper(), 9);
}

TEST_F(MouseTest, InsertModeClickRightOfTheRowGoesToTheNextRow) {
    Core().SetInsertMode(true);
    // Column 50 is the last character of row 2. In insert mode a click just right of it goes to
    // the first character of row 3.
    const QRect last = editor->CellRect(50, 2);
    QTest::mouseClick(Viewport(), Qt::LeftButton, {},
                      QPoint(last.left() + Core().CharWidth() + 2, last.center().y()));
    EXPECT_EQ(Core().CurrentCell(), (GridCell{35, 3}));
}

TEST_F(MouseTest, DoubleClickSelectsOneByte) {
    // Column 13 is byte 5's second digit; a double click selects that byte only.
    QTest::mouseDClick(Viewport(), Qt::LeftButton, {}, CellCenter(13, 2));
    EXPECT_EQ(Core().SelectionLower(), 5);
    EXPECT_EQ(Core().SelectionUpper(), 5);
    // Row 8 lies below the last row of data (row 5), so the earlier selection stays.
    QTest::mouseDClick(Viewport(), Qt::LeftButton, {}, CellCenter(2, 8));
    EXPECT_EQ(Core().SelectionLower(), 5) << "past the last byte nothing new is selected";
}

TEST_F(MouseTest, PointerShapes) {
    Core().SelectRange(0, 3);
    // Moves with no button pressed: the arrow shows over a selection and over the gutter, and the
    // I-beam over unselected data.
    MoveTo(CellCenter(4, 2), Qt::NoButton);
    EXPECT_EQ(Viewport()->cursor().shape(), Qt::ArrowCursor) << "over the selection";
    MoveTo(CellCenter(20, 3), Qt::NoButton);
    EXPECT_EQ(Viewport()->cursor().shape(), Qt::IBeamCursor);
    MoveTo(CellCenter(0, 3), Qt::NoButton);
    EXPECT_EQ(Viewport()->cursor().shape(), Qt::ArrowCursor) << "over the gutter";
}

TEST_F(MouseTest, DraggingOntoThePartlyShownRowScrolls) {
    // 1600 bytes give 100 rows, far more than the viewport shows.
    Load(Counting(16 * 100));
    const std::int32_t rows = Core().VisibleRowCount();
    // The row just below the fully visible rows is shown only in part.
    const QRect partly = editor->CellRect(6, Core().TopRow() + rows);
    ASSERT_FALSE(partly.isEmpty()) << "the viewport shows part of one more row";
    Press(CellCenter(6, 2));
    MoveTo(QPoint(partly.center().x(), partly.top() + 1));
    // Holding the drag on that partial row starts scrolling that continues without further mouse
    // moves.
    EXPECT_TRUE(WaitFor([&] { return Core().TopRow() >= 5; })) << "top row " << Core().TopRow();
    Release(QPoint(partly.center().x(), partly.top() + 1));
    const std::int32_t top = Core().TopRow();
    EXPECT_EQ(Core().SelectionLower(), 2);
    // The selection grows from byte 2 to beyond the rows first shown, so the scrolling moved the
    // selection end too.
    EXPECT_GT(Core().SelectionUpper(), 16 * (rows + 2));
    // Waits past several scroll steps to show that no more scrolling happens after the release.
    QTest::qWait(150);
    EXPECT_EQ(Core().TopRow(), top) << "the scrolling stops with the release";
}

} // namespace quillon
