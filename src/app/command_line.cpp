#include "app/command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

namespace quillon {

namespace {

void Print(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

} // namespace

CommandLine ParseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Quillon: hex editor for files and for the files and seems of Motorola phones.");
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument("FILE", "File to open, as with File, Open.", "[FILE]");

    CommandLine result;
    if (!parser.parse(arguments) || parser.positionalArguments().size() > 1) {
        const QString error =
            parser.errorText().isEmpty() ? "Only one FILE can be opened." : parser.errorText();
        Print(stderr, "quillon: " + error + "\n\n" + parser.helpText());
        result.exitNow = true;
        result.exitCode = 2;
        return result;
    }
    if (parser.isSet(help)) {
        Print(stdout, parser.helpText());
        result.exitNow = true;
        return result;
    }
    if (parser.isSet(version)) {
        Print(stdout, QString("Quillon %1\n").arg(kVersionText));
        result.exitNow = true;
        return result;
    }
    if (!parser.positionalArguments().isEmpty())
        result.fileToOpen = parser.positionalArguments().first();
    return result;
}

} // namespace quillon
