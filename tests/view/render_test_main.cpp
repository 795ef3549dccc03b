#include <QGuiApplication>

#include <gtest/gtest.h>

// The painters draw on QImages, which need no window: Qt's offscreen platform suffices.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QGuiApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
