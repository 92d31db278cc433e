// Every shortcut of the action table, pressed on the shown window, runs its action.
#include <QKeySequence>
#include <QSignalSpy>
#include <QTest>

#include "app/help_commands.h"
#include "main_window_fixture.h"

namespace quillon::app::testing {
namespace {

TEST_F(MainWindowTest, EveryShortcutOfTheActionTableRunsItsAction) {
    OpenComputerFile("keys.bin", "0123456789");
    Window().show();
    const auto focusEditor = [this] {
        Window().activateWindow();
        Editor().setFocus();
        return QTest::qWaitForWindowActive(&Window());
    };
    // The print preview and the find dialog are modal; their own tests show them.
    int previews = 0;
    Window().Documents().SetPrintPreviewHandler([&previews] { ++previews; });
    int findCommands = 0;
    const auto countFind = [&findCommands] {
        ++findCommands;
    };
    Window().Find().SetHooks({countFind, countFind, countFind});

    int pressed = 0;
    for (const ActionRow& row : ActionTable()) {
        const QKeySequence shortcut(QString::fromUtf8(row.shortcut));
        if (shortcut.isEmpty() || row.name == std::string_view("M1_Exit")) {
            continue;
        }
        QAction* action = Action(row.name);
        action->setEnabled(true);
        ASSERT_TRUE(focusEditor()) << row.name;
        QSignalSpy triggered(action, &QAction::triggered);
        QTest::keySequence(&Editor(), shortcut);
        EXPECT_EQ(triggered.count(), 1) << row.name << " " << row.shortcut;
        ++pressed;
    }
    EXPECT_GT(pressed, 0);
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(findCommands, 3) << "Ctrl+F, Ctrl+R and F3";
    EXPECT_EQ(Core().SelectionCount(), 10) << "Ctrl+A selected all";
    EXPECT_EQ(prompts.messages.size(), 1u) << "F1 showed the help error";

    ASSERT_TRUE(focusEditor());
    // Ctrl+X is Exit, not a cut: the window closes and the document is untouched.
    QTest::keySequence(&Editor(), QKeySequence("Ctrl+X"));
    EXPECT_FALSE(Window().isVisible());
    EXPECT_EQ(Document(), "0123456789");
}

} // namespace
} // namespace quillon::app::testing
