/*
 * Reads the command line in two passes with the same option set. AnswerHelpOrVersion runs first on
 * the raw arguments and prints help or the version without any window system. ParseCommandLine
 * then reads what Qt left and yields at most one file to open. Output goes out in the local 8-bit
 * encoding and is flushed at once.
 */
#include "app/command_line.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <cstdio>

#include "app/action_table.h"

namespace quillon::app {

namespace {

// Each call builds a fresh parser. The help and version options are added by member initialisers,
// which run after parser exists only because parser is declared before them.
struct Parser {
    Parser() {
        parser.setApplicationDescription(
            "Quillon: hex editor for files and for the files and seems of Motorola phones.");
        parser.addPositionalArgument("FILE", "File to open, as with File, Open.", "[FILE]");
    }

    QCommandLineParser parser;
    QCommandLineOption help = parser.addHelpOption();
    QCommandLineOption version = parser.addVersionOption();
};

void Print(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

} // namespace

std::optional<int> AnswerHelpOrVersion(const QStringList& rawArguments) {
    Parser p;
    // The parse result is ignored here; only whether help or version was set matters.
    p.parser.parse(rawArguments); // Qt's own options are unknown here; they are Qt's to judge
    if (p.parser.isSet(p.help)) {
        // Without an application object Qt cannot name the program itself.
        const QString program = QFileInfo(rawArguments.value(0, "quillon")).fileName();
        // A first argument of "/usr/bin/quillon" is shown as "quillon". With no arguments at all,
        // "quillon" is used.
        Print(stdout, p.parser.helpText().replace("<executable_name>", program));
        return 0;
    }
    if (p.parser.isSet(p.version)) {
        Print(stdout, QString("Quillon %1\n").arg(kVersion));
        return 0;
    }
    return std::nullopt;
}

CommandLine ParseCommandLine(const QStringList& arguments) {
    Parser p;
    CommandLine result;
    // Two or more FILE arguments are a usage error that Qt itself does not report. In that case
    // errorText is empty, so the message states the one-file limit instead.
    if (!p.parser.parse(arguments) || p.parser.positionalArguments().size() > 1) {
        const QString error =
            p.parser.errorText().isEmpty() ? "Only one FILE can be opened." : p.parser.errorText();
        Print(stderr, "quillon: " + error + "\n\n" + p.parser.helpText());
        result.usageError = true;
        return result;
    }
    if (!p.parser.positionalArguments().isEmpty()) {
        result.fileToOpen = p.parser.positionalArguments().first();
    }
    return result;
}

} // namespace quillon::app
