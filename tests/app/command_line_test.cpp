/*
 * Checks two things: which argument lists AnswerHelpOrVersion answers with an exit code before any
 * window opens, and how ParseCommandLine picks the single file to open or flags a usage error.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

namespace quillon::app {
namespace {

// nullopt means the program goes on to open its window. "--" ends option parsing, so a "--help"
// after it is a file name, and a Qt option such as "-platform offscreen" placed first does not
// hide --version.
TEST(CommandLine, HelpAndVersionAnswerWithoutAWindow) {
    const struct {
        QStringList arguments;
        std::optional<int> answer;
    } cases[] = {
        {{"quillon", "--help"}, 0},
        {{"quillon", "-h"}, 0},
        {{"quillon", "--version"}, 0},
        {{"quillon", "-platform", "offscreen", "--version"}, 0},
        {{"quillon"}, std::nullopt},
        {{"quillon", "a.bin"}, std::nullopt},
        {{"quillon", "--", "--help"}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AnswerHelpOrVersion(c.arguments), c.answer)
            << c.arguments.join(' ').toStdString();
    }
}

// An unknown option or a second file sets usageError and leaves fileToOpen empty. A bare "quillon"
// gives neither an error nor a file, and "--" lets a name that looks like an option be opened.
TEST(CommandLine, OpensAtMostOneFile) {
    const struct {
        QStringList arguments;
        bool usageError;
        QString fileToOpen;
    } cases[] = {
        {{"quillon"}, false, ""},
        {{"quillon", "/tmp/a.bin"}, false, "/tmp/a.bin"},
        {{"quillon", "--", "--help"}, false, "--help"},
        {{"quillon", "--no-such-option"}, true, ""},
        {{"quillon", "a.bin", "b.bin"}, true, ""},
    };
    for (const auto& c : cases) {
        const CommandLine line = ParseCommandLine(c.arguments);
        const auto where = c.arguments.join(' ').toStdString();
        EXPECT_EQ(line.usageError, c.usageError) << where;
        EXPECT_EQ(line.fileToOpen, c.fileToOpen) << where;
    }
}

} // namespace
} // namespace quillon::app
