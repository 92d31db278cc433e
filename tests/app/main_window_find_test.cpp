// Find, Replace and Find next on the window reach the find and replace dialog.
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "main_window_fixture.h"

namespace quillon::app::testing {
namespace {

// Each helper looks the dialog and its children up by object name on every call; Edit and
// CloseDialog need the dialog to exist, which the first test asserts before using them.
class MainWindowFindTest : public MainWindowTest {
protected:
    QDialog* Dialog() { return Window().findChild<QDialog*>("FindReplaceDialog"); }
    QLineEdit* Edit(const char* name) { return Dialog()->findChild<QLineEdit*>(name); }
    void CloseDialog() { Dialog()->findChild<QPushButton*>("sBitBtn1")->click(); }
};

TEST_F(MainWindowFindTest, FindShowsTheDialogAndFindNextRepeatsWithoutIt) {
    // "34" sits at offsets 2, 6 and 10, so Return in the find edit selects offset 2 and each Find
    // next moves on to the next one.
    OpenComputerFile("find.bin", "ab34cd34ef34");
    ASSERT_NE(Dialog(), nullptr);

    Trigger("M3_Find_Find");
    ASSERT_TRUE(Dialog()->isVisible());
    // In the find layout the second edit, which takes the replacement, stays hidden.
    EXPECT_FALSE(Edit("sEdit2")->isVisible()) << "find layout";
    Edit("sEdit1")->setText("34");
    QTest::keyClick(Edit("sEdit1"), Qt::Key_Return);
    EXPECT_EQ(Core().SelectionStart(), 2);
    CloseDialog();

    Trigger("M3_Find_Next");
    EXPECT_FALSE(Dialog()->isVisible());
    EXPECT_EQ(Core().SelectionStart(), 6);
    Trigger("M3_Find_Next");
    EXPECT_EQ(Core().SelectionStart(), 10);
}

TEST_F(MainWindowFindTest, ReplaceShowsTheReplaceLayoutAndWritesTheDocument) {
    OpenComputerFile("replace.bin", "ABCD");
    Trigger("M3_Find_Replase");
    ASSERT_TRUE(Dialog()->isVisible());
    ASSERT_TRUE(Edit("sEdit2")->isVisible());
    Edit("sEdit1")->setText("AB");
    Edit("sEdit2")->setText("XY");
    // Return in the replacement edit runs the replace, turning "ABCD" into "XYCD".
    QTest::keyClick(Edit("sEdit2"), Qt::Key_Return);
    CloseDialog();
    EXPECT_EQ(Document(), "XYCD");
}

} // namespace
} // namespace quillon::app::testing
