#include "core/Display.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

// The core layer needs no widgets, so its tests run without a widget application.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    zelk::Display::UsePeriodForCNumbers();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
