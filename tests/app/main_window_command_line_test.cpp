// `quillon FILE`: the window opens FILE as File, Open does, or says why it cannot.
#include "app/command_line.h"
#include "main_window_fixture.h"

namespace quillon::app::testing {
namespace {

// The path holds a space and comes after the program name, as the shell passes it; opening it
// fills the panel and enables Save as File, Open would.
TEST_F(MainWindowTest, CommandLineFileOpensAsAComputerDocument) {
    const QString path = WriteFile("from shell.bin", "\x01\x02quillon");
    const CommandLine line = ParseCommandLine({"quillon", path});
    ASSERT_FALSE(line.usageError);

    Window().Documents().OpenComputerFile(line.fileToOpen);

    EXPECT_EQ(Document(), QByteArray("\x01\x02quillon"));
    EXPECT_EQ(Label("lFileName"), "from shell.bin");
    EXPECT_EQ(Label("lFileDir"), folder.path());
    EXPECT_TRUE(Action("M1_File_Save")->isEnabled());
    EXPECT_TRUE(prompts.Errors().isEmpty());
}

// A file that cannot be read gives exactly one error naming it, and the editor stays empty with
// Save disabled.
TEST_F(MainWindowTest, CommandLineFileThatCannotBeReadLeavesNoDocument) {
    const CommandLine line = ParseCommandLine({"quillon", folder.filePath("missing.bin")});

    Window().Documents().OpenComputerFile(line.fileToOpen);

    ASSERT_EQ(prompts.Errors().size(), 1);
    EXPECT_TRUE(prompts.Errors().first().contains("missing.bin"))
        << prompts.Errors().first().toStdString();
    EXPECT_EQ(Core().DataLength(), 0);
    EXPECT_FALSE(Action("M1_File_Save")->isEnabled());
}

} // namespace
} // namespace quillon::app::testing
