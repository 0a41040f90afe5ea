/*
 * Opens a main window over freshly reset singletons, and closes child forms and the help window
 * before the main window. Settle then deletes what was left for deferred deletion.
 */
#include "support/MainWindowFixture.h"

#include "core/AnalysisState.h"
#include "platform/Forms.h"
#include "platform/HelpViewer.h"

#include <QCoreApplication>
#include <QEvent>

void MainWindowFixture::OpenMainWindow(Visibility visibility)
{
    // These are reset before the window is built, so it is built from fresh state.
    AnalysisState::Get() = AnalysisState{};
    AppSettings::Get() = AppSettings{};
    WindowLayout::Get() = WindowLayout{};
    main_ = std::make_unique<frmMain>();
    main_->resize(1400, 1000);
    if (visibility == Visibility::Shown)
        main_->show();
}

void MainWindowFixture::CloseMainWindow()
{
    for (ChildForm* form : Forms::Loaded())
        delete form;
    delete HelpViewer::Window();
    main_.reset();
    Settle();
}

void MainWindowFixture::Settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
