#pragma once

#include <QStringList>
#include <QWidget>

// The named controls in the order Tab reaches them, starting from the form.
inline QStringList TabSequence(QWidget* form, const QStringList& names)
{
    QStringList seen;
    QWidget* widget = form;
    do {
        widget = widget->nextInFocusChain();
        if (names.contains(widget->objectName()) && !seen.contains(widget->objectName()))
            seen.append(widget->objectName());
    } while (widget != form && seen.size() < names.size());
    return seen;
}
