#include "platform/DisplayWindows.h"

#include "core/Display.h"
#include "platform/Forms.h"

#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMetaObject>
#include <QScreen>
#include <QWidget>

namespace zelk::Display {

void ShowDefinition(int position)
{
    if (position < 0 || position >= DefinitionTitles().size())
        return;
    // Loading the window stores the definitions before they are read.
    ChildForm* window = Forms::Load(QStringLiteral("frmDefWin"));
    if (!window)
        return;
    QMetaObject::invokeMethod(window, "ShowPosition", Q_ARG(int, position));
    Forms::Show(QStringLiteral("frmDefWin"));
}

void CenterForm(QWidget* form)
{
    if (!form)
        return;
    QWidget* window = form;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget()))
        window = sub;
    QSize client;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window); sub && sub->mdiArea()) {
        client = sub->mdiArea()->viewport()->size();
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        client = screen->availableGeometry().size();
    } else {
        return;
    }
    const QSize size = window->frameGeometry().size();
    window->move(client.width() / 2 - size.width() / 2, client.height() / 2 - size.height() / 2);
}

} // namespace zelk::Display
