#include <QGuiApplication>

#include <gtest/gtest.h>

// The view library draws into images: a GUI application on Qt's offscreen platform, no window.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QGuiApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
