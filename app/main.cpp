#include "form_quenby.h"
#include "quenby_application.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    // Answered before the application object exists, so that it needs no display.
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::puts("quenby " QUENBY_VERSION);
            return 0;
        }
    }
    quenby::QuenbyApplication application(argc, argv);
    application.setApplicationVersion(QStringLiteral(QUENBY_VERSION));
    QStringList arguments = application.arguments().mid(1);
    if (!arguments.isEmpty() && arguments.first() == QStringLiteral("--"))
        arguments.removeFirst(); // the file's name follows, whatever it looks like
    quenby::TFormQuenby FormQuenby(arguments);
    FormQuenby.show();
    return application.exec();
}
