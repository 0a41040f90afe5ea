/*
 * Checks that zelk::Display::CenterForm, given the widget inside an MDI subwindow, moves that
 * subwindow to the centre of the MDI area's viewport, and lets it go negative when it is larger
 * than the viewport.
 */
#include "platform/DisplayWindows.h"

#include <gtest/gtest.h>

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

TEST(CenterForm, CentresInTheClientAreaAndAllowsNegativePlaces)
{
    QMainWindow main;
    auto* area = new QMdiArea(&main);
    main.setCentralWidget(area);
    main.resize(800, 600);
    main.show();
    auto* child = new QWidget;
    QMdiSubWindow* sub = area->addSubWindow(child);
    sub->show();

    const QSize client = area->viewport()->size();
    sub->resize(client);
    zelk::Display::CenterForm(child);
    EXPECT_EQ(sub->pos(), QPoint(0, 0));

    sub->resize(200, 100);
    zelk::Display::CenterForm(child);
    // A 200 by 100 subwindow sits 100 left and 50 above the viewport's centre.
    EXPECT_EQ(sub->pos(), QPoint(client.width() / 2 - 100, client.height() / 2 - 50));

    sub->resize(client.width() + 200, client.height() + 100);
    zelk::Display::CenterForm(child);
    // Oversized by 200 by 100, it overhangs each edge by half the excess.
    EXPECT_EQ(sub->pos(), QPoint(-100, -50));
}

} // namespace
