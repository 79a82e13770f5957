// The window program's command line: --help, --version and at most one log
// to open at start-up ("-", standard input, is refused: the window opens files). Kept apart from main() so that the answer to each
// command line can be checked without starting a window.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace qire {

struct CommandLine {
    enum class Action { Run, Help, Version, Error };
    Action Do = Action::Run;
    QString Log;   // the log to open (Run), empty for none
    QString Text;  // what to print for Help, Version and Error
};

// `arguments` as QCoreApplication::arguments() gives them (program first).
// Needs a QCoreApplication for the help text's program name.
CommandLine ParseCommandLine(const QStringList& arguments);

// Whether the command line asks only for help or the version, which need no
// window system: main() answers those before it starts one.
bool AsksHelpOrVersion(int argc, const char* const* argv);

// The bytes of `argument` as the system gave them in argv: a file name that
// is not UTF-8 ("caf\xe9.log") cannot be carried through a QString.
QByteArray NativeArgument(int argc, const char* const* argv, const QString& argument);

}  // namespace qire
