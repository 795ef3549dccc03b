#include "form_quenby.h"
#include "quenby_application.h"

int main(int argc, char** argv)
{
    quenby::QuenbyApplication application(argc, argv);
    quenby::TFormQuenby FormQuenby(application.arguments().mid(1));
    FormQuenby.show();
    return application.exec();
}
