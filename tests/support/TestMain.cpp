// The main() of every unit test program: a private configuration folder, the offscreen platform, one QApplication.
#include "Views/Shared/Resources.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    TestEnvironment::prepareProcess();
    QApplication app(argc, argv);
    initQuillResources();
    return RUN_ALL_TESTS();
}
