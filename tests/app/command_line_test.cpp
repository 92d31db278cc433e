#include "app/command_line.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

struct CommandLineCase {
    QStringList arguments;
    bool exitNow;
    int exitCode;
    QString fileToOpen;
};

TEST(CommandLine, OpensOneFileOrAnswersAndExits) {
    const CommandLineCase cases[] = {
        {{"quillon"}, false, 0, ""},
        {{"quillon", "/tmp/a.bin"}, false, 0, "/tmp/a.bin"},
        {{"quillon", "--", "--help"}, false, 0, "--help"},
        {{"quillon", "--help"}, true, 0, ""},
        {{"quillon", "-h"}, true, 0, ""},
        {{"quillon", "--version"}, true, 0, ""},
        {{"quillon", "--no-such-option"}, true, 2, ""},
        {{"quillon", "a.bin", "b.bin"}, true, 2, ""},
    };
    for (const auto& c : cases) {
        const CommandLine line = ParseCommandLine(c.arguments);
        const auto where = c.arguments.join(' ').toStdString();
        EXPECT_EQ(line.exitNow, c.exitNow) << where;
        EXPECT_EQ(line.exitCode, c.exitCode) << where;
        EXPECT_EQ(line.fileToOpen, c.fileToOpen) << where;
    }
}

} // namespace
} // namespace quillon
