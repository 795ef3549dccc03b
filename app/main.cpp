#include "close_after_paint.h"
#include "form_quenby.h"
#include "quenby_application.h"

int main(int argc, char** argv)
{
    quenby::QuenbyApplication application(argc, argv);
    // The arguments Qt leaves are taken as the bytes they are: arguments() turns them into
    // text, and a file name whose bytes are not text in the locale's encoding would not
    // come back from it.
    QByteArrayList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QByteArray(argv[i]);
    quenby::TFormQuenby FormQuenby(arguments);
    if (qEnvironmentVariableIsSet("QUENBY_CLOSE_AFTER_PAINT"))
        new quenby::CloseAfterPaint(&FormQuenby);
    FormQuenby.show();
    return application.exec();
}
