#include "app/quenby_application.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// GUI tests run in-process on Qt's offscreen platform, under the viewer's own application
// object so that its error handler is the one in force.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The window's remembered choices go to a folder of this run, never the user's own.
    const QTemporaryDir configuration;
    qputenv("XDG_CONFIG_HOME", configuration.path().toLocal8Bit());
    ::testing::InitGoogleTest(&argc, argv);
    quenby::QuenbyApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
