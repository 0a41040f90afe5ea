#include "shell/WizardPage.h"

#include "core/AnalysisState.h"
#include "core/Display.h"
#include "platform/DisplayWindows.h"
#include "platform/GridFit.h"
#include "platform/Twips.h"

#include <QApplication>
#include <QEvent>
#include <QMdiArea>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableView>

#include <algorithm>
#include <cmath>

WizardPage::WizardPage(const QString& formName, Placement placement, QWidget* parent)
    : ChildForm(formName, Kind::MdiChild, parent), placement_(placement)
{
    // A workspace that shrinks, or gets its size only after the page was placed, keeps the page inside.
    if (QMdiArea* area = Forms::MdiArea())
        area->viewport()->installEventFilter(this);
}

bool WizardPage::eventFilter(QObject* watched, QEvent* event)
{
    QMdiArea* area = Forms::MdiArea();
    if (area && watched == area->viewport() && event->type() == QEvent::Resize && FrameWindow()->isVisible())
        FitInWorkspace();
    return ChildForm::eventFilter(watched, event);
}

void WizardPage::showEvent(QShowEvent* event)
{
    ChildForm::showEvent(event);
    FitInWorkspace();
    // The controls have their sizes only once the page is on the screen; a view tab shows
    // its own grids, which may ask for more the first time it comes up.
    if (!grown_) {
        grown_ = true;
        QMetaObject::invokeMethod(this, &WizardPage::GrowToContents, Qt::QueuedConnection);
        for (QTabWidget* strip : findChildren<QTabWidget*>()) {
            connect(strip, &QTabWidget::currentChanged, this, [this, strip](int tab) {
                if (strip->property("grownTabs").toList().contains(tab))
                    return;
                strip->setProperty("grownTabs", strip->property("grownTabs").toList() << tab);
                QMetaObject::invokeMethod(this, &WizardPage::GrowToContents, Qt::QueuedConnection);
            });
            strip->setProperty("grownTabs", QVariantList{strip->currentIndex()});
        }
    }
}

QSize WizardPage::ContentShortfall() const
{
    // What each part lacks, scaled by the part's share of the page: a part half as wide
    // as the page gains half of what the page gains.
    int width = std::max(preferred_.width() - this->width(), 0);
    int height = std::max(preferred_.height() - this->height(), 0);
    const auto scaled = [](int lack, int part, int whole) {
        return lack <= 0 ? 0 : static_cast<int>(std::ceil(static_cast<double>(lack) * whole / std::max(part, 1)));
    };
    for (const QAbstractScrollArea* area : findChildren<QAbstractScrollArea*>()) {
        if (!area->isVisible())
            continue;
        QSize lack;
        if (const auto* grid = qobject_cast<const QTableView*>(area)) {
            lack = GridFit::Shortfall(grid);
        } else if (const auto* scroll = qobject_cast<const QScrollArea*>(area); scroll && scroll->widget()) {
            lack = scroll->widget()->minimumSize() - scroll->viewport()->size();
        }
        width = std::max(width, scaled(lack.width(), area->viewport()->width(), this->width()));
        height = std::max(height, scaled(lack.height(), area->viewport()->height(), this->height()));
    }
    return {width, height};
}

void WizardPage::GrowToContents()
{
    QMdiArea* area = Forms::MdiArea();
    QWidget* frame = FrameWindow();
    if (!area || frame == this || WindowStateCode() != 0)
        return;
    const QSize space = area->viewport()->size();
    // Two rounds: a part that grows less than the page asked for asks again. Each round
    // measures the parts as laid out at the page's present size: a tab strip sizes its
    // pages in a layout pass of its own.
    for (int round = 0; round < 2; ++round) {
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QSize lack = ContentShortfall();
        if (lack.width() <= 0 && lack.height() <= 0)
            return;
        QRect place = frame->geometry();
        place.setWidth(std::min(place.width() + lack.width(), std::max(space.width(), place.width())));
        place.setHeight(std::min(place.height() + lack.height(), std::max(space.height(), place.height())));
        if (place.size() == frame->size())
            return;
        place.moveLeft(std::clamp(place.left(), 0, std::max(space.width() - place.width(), 0)));
        place.moveTop(std::clamp(place.top(), 0, std::max(space.height() - place.height(), 0)));
        frame->setGeometry(place);
    }
}

int WizardPage::LayoutElement() const
{
    return placement_ == Placement::IntroFirst || placement_ == Placement::IntroFollow ? 2 : 1;
}

void WizardPage::ApplyLayout()
{
    WindowLayout& layout = WindowLayout::Get();
    const int e = LayoutElement();
    const bool remembered = layout.formWidth[e] != 0 || layout.formHeight[e] != 0;
    QMdiArea* area = Forms::MdiArea();
    const QWidget* mainWindow = area ? area->window() : nullptr;

    switch (placement_) {
    case Placement::FirstPage:
        if (remembered) {
            SetGeometryTwips(layout.formLeft[e], layout.formTop[e], layout.formWidth[e], layout.formHeight[e]);
        } else if (mainWindow) {
            const int height = static_cast<int>(Twips::FromPixels(mainWindow->height()) / 1.4);
            const int width = static_cast<int>(Twips::FromPixels(mainWindow->width()) / 1.4);
            ResizeTwips(width, height);
            zelk::Display::CenterForm(this);
        }
        break;
    case Placement::FollowPage:
        SetGeometryTwips(layout.formLeft[e], layout.formTop[e], layout.formWidth[e], layout.formHeight[e]);
        break;
    case Placement::IntroFirst:
        if (remembered) {
            SetGeometryTwips(layout.formLeft[e], layout.formTop[e], layout.formWidth[e], layout.formHeight[e]);
        } else if (mainWindow) {
            ResizeTwips(static_cast<int>(Twips::FromPixels(mainWindow->width()) / 1.4),
                        static_cast<int>(Twips::FromPixels(mainWindow->height()) / 1.4));
        }
        break;
    case Placement::IntroFollow:
        if (!IsMaximized())
            SetGeometryTwips(layout.formLeft[e], layout.formTop[e], layout.formWidth[e], layout.formHeight[e]);
        break;
    }
    FitInWorkspace();
    // A zero size from an empty layout is raised to the minimum by the resize rule.
    FormResize();
}

void WizardPage::FitInWorkspace()
{
    // A place remembered in a larger main window would put Next and Previous out of reach.
    QMdiArea* area = Forms::MdiArea();
    QWidget* frame = FrameWindow();
    if (!area || frame == this || IsMaximized())
        return;
    const QSize space = area->viewport()->size();
    if (space.width() < 100 || space.height() < 100)
        return;
    QRect place = frame->geometry();
    place.setWidth(std::min(place.width(), space.width()));
    place.setHeight(std::min(place.height(), space.height()));
    place.moveLeft(std::clamp(place.left(), 0, space.width() - place.width()));
    place.moveTop(std::clamp(place.top(), 0, space.height() - place.height()));
    if (place != frame->geometry())
        frame->setGeometry(place);
}

void WizardPage::StoreLayout()
{
    WindowLayout& layout = WindowLayout::Get();
    layout.wizardWindowState = WindowStateCode();
    if (layout.wizardWindowState != 2)
        StoreGeometryOnly();
}

void WizardPage::StoreGeometryOnly()
{
    WindowLayout& layout = WindowLayout::Get();
    const int e = LayoutElement();
    layout.formHeight[e] = HeightTwips();
    layout.formWidth[e] = WidthTwips();
    layout.formLeft[e] = LeftTwips();
    layout.formTop[e] = TopTwips();
}

void WizardPage::NavigateTo(const QString& targetForm)
{
    StoreLayout();
    Forms::Show(targetForm);
    Unload();
}

void WizardPage::FormResize()
{
    WindowLayout& layout = WindowLayout::Get();
    const int state = WindowStateCode();
    layout.wizardWindowState = state == 2 ? 2 : 0;
    if (state == 0) {
        // Compared in whole pixels, rounded up, so the enforced size passes its own test.
        const int minWidth = layout.minFormWidth[1] > 0 ? layout.minFormWidth[1] : 8000;
        const int minHeight = layout.minFormHeight[1] > 0 ? layout.minFormHeight[1] : 5000;
        const int minWidthPx = static_cast<int>(std::ceil(minWidth / Twips::PerPixel()));
        const int minHeightPx = static_cast<int>(std::ceil(minHeight / Twips::PerPixel()));
        QWidget* frame = FrameWindow();
        const QSize size = frame->frameGeometry().size();
        if (size.width() < minWidthPx || size.height() < minHeightPx)
            frame->resize(std::max(size.width(), minWidthPx), std::max(size.height(), minHeightPx));
    }
    LayoutControls();
}
