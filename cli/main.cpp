// qire-decode: decodes QIRE beacon telemetry from files or standard input.
#include "qire/cli/decode_run.h"
#ifdef QIRE_SHARING
#include "qire/cli/share_run.h"
#endif

#include <clocale>
#include <new>
#include <string_view>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv)
{
    // Only the report format uses the locale, for its decimal separator.
    std::setlocale(LC_NUMERIC, "");
    qire::cli::RunSettings settings;
    settings.DecimalSeparator = std::localeconv()->decimal_point;
    settings.ShowProgress = isatty(STDERR_FILENO) == 1;
#ifdef QIRE_SHARING
    settings.Share = qire::cli::ShareFrames;
#endif

    const std::vector<std::string_view> args(argv + 1, argv + argc);
    qire::cli::FdSource input(STDIN_FILENO, false);
    qire::cli::FdSink output(STDOUT_FILENO);
    qire::cli::FdSink error(STDERR_FILENO);
    try {
        return qire::cli::RunDecoder(args, {input, output, error}, settings);
    } catch (const std::bad_alloc&) {
        // Each input catches its own; this is memory that ran out around them.
        (void)error.Write("qire-decode: out of memory\n");
        return 1;
    }
}
