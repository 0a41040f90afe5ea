/*
 * Sets the wait cursor when a guard is made and restores it once, from Release or the destructor,
 * whichever runs first.
 */
#include "platform/BusyPointer.h"

#include <QApplication>
#include <QCursor>

BusyPointer::BusyPointer()
{
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

BusyPointer::~BusyPointer()
{
    Release();
}

void BusyPointer::Release()
{
    if (!active_)
        return;
    active_ = false;
    QApplication::restoreOverrideCursor();
}
