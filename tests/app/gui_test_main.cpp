#include "app/quenby_application.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// GUI tests run in-process on Qt's offscreen platform, under the viewer's own application
// object so that its error handler is the one in force.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The windows' remembered choices go to a folder of this run's own (tests of one program
    // run side by side), never to the user's settings.
    QTemporaryDir settings;
    if (!settings.isValid())
        return 2;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
    ::testing::InitGoogleTest(&argc, argv);
    quenby::QuenbyApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
