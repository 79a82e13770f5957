/*
 * Turns the window program's arguments into one action with the text or log path it needs.
 * AsksHelpOrVersion scans the raw argv first, since main() picks the kind of Qt application from
 * its answer. ParseCommandLine then works on Qt's own argument list and prints nothing itself. A
 * log path it returns is text, so main() passes it to NativeArgument to get back the bytes that
 * argv held.
 */
#include "command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <cstring>

namespace qire {

CommandLine ParseCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate("qire",
        "Decodes the telemetry frames of the QIRE CW beacon from text written down\n"
        "by a Morse reader (pasted into the window or opened as a log file), from a\n"
        "recording of the beacon, or from the sound card (File > Listen)."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("log"),
        QCoreApplication::translate("qire", "A beacon log or recording to open at start-up, as File > Open would."),
        QStringLiteral("[log]"));

    CommandLine result;
    // parse() reports a bad option through its result, where process() would print and exit. The
    // error is tested first, so an unknown option given along with --help ends in Error.
    if (!parser.parse(arguments)) {
        result.Do = CommandLine::Action::Error;
        result.Text = parser.errorText();
    } else if (parser.isSet(help)) {
        result.Do = CommandLine::Action::Help;
        result.Text = parser.helpText();
    } else if (parser.isSet(version)) {
        result.Do = CommandLine::Action::Version;
        result.Text = QCoreApplication::applicationName() + u' ' + QCoreApplication::applicationVersion() + u'\n';
    } else if (parser.positionalArguments().size() > 1) {
        result.Do = CommandLine::Action::Error;
        result.Text = QCoreApplication::translate("qire", "Only one log can be opened at start-up; %n were given.",
            nullptr, int(parser.positionalArguments().size()));
    } else if (!parser.positionalArguments().isEmpty() && parser.positionalArguments().constFirst() == u'-') {
        // The window shows a log beside its report and reads it in one go;
        // text arriving on standard input is qire-decode's.
        result.Do = CommandLine::Action::Error;
        result.Text = QCoreApplication::translate("qire",
            "'-' (standard input) cannot be opened as a log; save it to a file, or use qire-decode to decode standard input.");
    } else if (!parser.positionalArguments().isEmpty()) {
        result.Log = parser.positionalArguments().constFirst();
    }
    return result;
}

bool AsksHelpOrVersion(int argc, const char* const* argv)
{
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // "--" ends the options: in "qire -- -h" the -h is a file name.
        if (std::strcmp(arg, "--") == 0)
            return false;
        // Whole arguments are compared, so joined short options such as -hv do not match here and
        // reach ParseCommandLine after the QApplication exists.
        for (const char* option : {"-h", "--help", "-?", "--help-all", "-v", "--version"}) {
            if (std::strcmp(arg, option) == 0)
                return true;
        }
    }
    return false;
}

QByteArray NativeArgument(int argc, const char* const* argv, const QString& argument)
{
    // The last one that reads the same: options come before it.
    for (int i = argc - 1; i > 0; --i) {
        if (QString::fromLocal8Bit(argv[i]) == argument)
            return QByteArray(argv[i]);
    }
    // No argument decodes to this text, so the name is encoded the way Qt encodes file names.
    return QFile::encodeName(argument);
}

}  // namespace qire
