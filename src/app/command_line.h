#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The program's command line: `quillon [FILE]`, `--help`, `--version`.
namespace quillon::app {

// Answers --help or --version on standard output from the raw arguments (the program name
// first, as in argv), before any window system is needed; nothing when neither was asked for.
std::optional<int> AnswerHelpOrVersion(const QStringList& rawArguments);

struct CommandLine {
    bool usageError = false; // already reported on standard error
    QString fileToOpen;      // empty: start with no document
};

// The arguments Qt left after taking its own (-platform and the like).
CommandLine ParseCommandLine(const QStringList& arguments);

} // namespace quillon::app
