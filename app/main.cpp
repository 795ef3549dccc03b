#include "close_after_paint.h"
#include "form_quenby.h"
#include "quenby_application.h"

#include "cli/command_line.h"

#include <optional>

namespace {

constexpr const char* Usage = "usage: quenby [[--] <file.shp> [--fit-coordinates]]\n";

} // namespace

int main(int argc, char** argv)
{
    // Answered before the application object exists, so that it needs no display. Every other
    // argument is the window's: the first one names the file to load, whatever it looks like.
    quenby::CommandLine commandLine("quenby", Usage);
    if (const std::optional<int> exitCode = commandLine.AnswerHelpOrVersion(argc, argv))
        return *exitCode;
    quenby::QuenbyApplication application(argc, argv);
    application.setApplicationVersion(QStringLiteral(QUENBY_VERSION));
    // The arguments Qt leaves are taken as the bytes they are: arguments() turns them into
    // text, and a file name whose bytes are not text in the locale's encoding would not
    // come back from it.
    QByteArrayList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QByteArray(argv[i]);
    if (!arguments.isEmpty() && arguments.first() == "--")
        arguments.removeFirst(); // the file's name follows, whatever it looks like
    quenby::TFormQuenby FormQuenby(arguments);
    if (qEnvironmentVariableIsSet("QUENBY_CLOSE_AFTER_PAINT"))
        new quenby::CloseAfterPaint(&FormQuenby);
    FormQuenby.show();
    return application.exec();
}
