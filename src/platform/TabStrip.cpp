#include "platform/TabStrip.h"

#include "platform/Keyboard.h"

#include <QKeyEvent>
#include <QScrollArea>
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
    // The buttons beside the strip are in its window too.
    if (parent)
        parent->installEventFilter(this);
}

TabStrip::~TabStrip()
{
    // Removing the pages while the strip is torn down must not look like a click.
    blockSignals(true);
}

int TabStrip::AddTab(const QString& caption)
{
    // A tab shows its page in a scroll area: a page given a minimum size scrolls when the
    // strip is smaller, instead of squeezing its controls over each other.
    auto* scroll = new QScrollArea(this);
    // The page's controls take the keyboard, not the page around them.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto* page = new QWidget(scroll->viewport());
    page->setObjectName(QStringLiteral("TabPage"));
    page->setAutoFillBackground(false);
    scroll->setWidget(page);
    const int index = addTab(scroll, caption);
    if (current_ < 0)
        current_ = currentIndex();
    return index;
}

QWidget* TabStrip::TabPage(int tab) const
{
    const auto* scroll = qobject_cast<QScrollArea*>(widget(tab));
    return scroll ? scroll->widget() : nullptr;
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

bool TabStrip::Step(int direction)
{
    for (int tab = currentIndex() + direction; tab >= 0 && tab < count(); tab += direction) {
        if (isTabEnabled(tab)) {
            setCurrentIndex(tab);
            return true;
        }
    }
    return false;
}

void TabStrip::keyPressEvent(QKeyEvent* event)
{
    if (Keyboard::IsStepKey(event)) {
        Step(Keyboard::StepDirection(event));
        return;
    }
    QTabWidget::keyPressEvent(event);
}

bool TabStrip::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::KeyPress && isVisible() &&
        Keyboard::IsStepKey(static_cast<QKeyEvent*>(event))) {
        Step(Keyboard::StepDirection(static_cast<QKeyEvent*>(event)));
        return true;
    }
    return QTabWidget::eventFilter(watched, event);
}
