#include "platform/TabStrip.h"

#include <QSignalBlocker>

TabStrip::TabStrip(QWidget* parent) : QTabWidget(parent)
{
    setObjectName(QStringLiteral("SSTab1"));
    connect(this, &QTabWidget::currentChanged, this, [this](int index) {
        const int previous = current_;
        current_ = index;
        if (previous >= 0 && previous != index)
            emit TabClicked(previous);
    });
    // The bar reports a click before it makes the clicked tab current.
    connect(this, &QTabWidget::tabBarClicked, this, [this](int index) {
        if (index >= 0 && index == currentIndex())
            emit CurrentTabClicked();
    });
}

TabStrip::~TabStrip()
{
    // Removing the pages while the strip is torn down must not look like a click.
    blockSignals(true);
}

int TabStrip::AddTab(const QString& caption)
{
    auto* page = new QWidget(this);
    const int index = addTab(page, caption);
    if (current_ < 0)
        current_ = currentIndex();
    return index;
}

void TabStrip::SetCurrentTab(int tab)
{
    if (tab == currentIndex())
        return;
    setCurrentIndex(tab);
}

void TabStrip::SetCurrentTabSilently(int tab)
{
    const QSignalBlocker blocker(this);
    setCurrentIndex(tab);
    current_ = currentIndex();
}
