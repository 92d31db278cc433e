#pragma once

#include <QString>
#include <QStringList>

// The program's command line: `quillon [FILE]`, `--help`, `--version`.
namespace quillon {

struct CommandLine {
    bool exitNow = false; // --help, --version or a usage error: the text is already printed
    int exitCode = 0;
    QString fileToOpen; // empty: start with no document
};

inline constexpr const char* kVersionText = "1.0.1.25 beta";

// Reads the arguments (the program name first, as in argv). Help and version go to standard
// output, usage errors to standard error.
CommandLine ParseCommandLine(const QStringList& arguments);

} // namespace quillon
