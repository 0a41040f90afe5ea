#pragma once

#include "platform/Forms.h"

// The frame every evaluation page, the final screen and the introduction pages share:
// geometry handed from page to page through WindowLayout, the minimum size, the
// hourglass while loading, and navigation that shows the target before closing.
class WizardPage : public ChildForm {
    Q_OBJECT

public:
    enum class Placement {
        FirstPage,    // first page of a tier: remembered place, else centred at 1/1.4 of the main window
        FollowPage,   // every other evaluation page: remembered place without a test
        IntroFirst,   // introduction page 1
        IntroFollow,  // introduction pages 2 to 5
    };

    WizardPage(const QString& formName, Placement placement, QWidget* parent = nullptr);

    // Leaves the page: stores the window state and (unless maximised) the geometry,
    // shows the target page and unloads this one.
    void NavigateTo(const QString& targetForm);

    // Stores state and geometry as leaving does, without navigating.
    void StoreLayout();
    // Stores geometry only (no maximised test, no window state), as the switch
    // between the infiltration pages does.
    void StoreGeometryOnly();

    // Applies the remembered geometry as this page's placement asks.
    void ApplyLayout();

    // 1 for evaluation pages, 2 for introduction pages.
    int LayoutElement() const;

    void FormResize() override;

protected:
    // Lays out the page's controls for its new size (pixels of the form's inside).
    virtual void LayoutControls() {}
    // Makes the page larger, as far as the workspace allows, until its grids show every
    // column and a few rows and its scrolled panels their whole minimum size. A page does
    // so once, when it is first shown; later the user's size stands.
    void GrowToContents();
    // The inside size at which the page shows all it holds, for GrowToContents, on a page
    // whose parts do not say it themselves.
    void SetPreferredSize(const QSize& size) { preferred_ = size; }
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Keeps the page inside the main window's workspace.
    void FitInWorkspace();
    // How much larger the page would have to be for GrowToContents.
    QSize ContentShortfall() const;

    Placement placement_;
    bool grown_ = false;
    QSize preferred_;
};
