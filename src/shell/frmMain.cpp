#include "shell/frmMain.h"

#include "core/AnalysisState.h"
#include "platform/Forms.h"

#include <QMdiArea>

namespace {
frmMain* theMainWindow = nullptr;
}

frmMain::frmMain(QWidget* parent) : QMainWindow(parent), mdiArea_(new QMdiArea(this))
{
    theMainWindow = this;
    setObjectName(QStringLiteral("frmMain"));
    mdiArea_->setObjectName(QStringLiteral("MDIClient"));
    mdiArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdiArea_);
    Forms::SetMdiArea(mdiArea_);

    WindowLayout& layout = WindowLayout::Get();
    layout.minFormWidth[1] = 8000;
    layout.minFormHeight[1] = 5000;

    resize(1024, 768);
    UpdateCaption();
}

frmMain::~frmMain()
{
    if (Forms::MdiArea() == mdiArea_)
        Forms::SetMdiArea(nullptr);
    if (theMainWindow == this)
        theMainWindow = nullptr;
}

frmMain* frmMain::Instance()
{
    return theMainWindow;
}

void frmMain::UpdateCaption()
{
    setWindowTitle(QStringLiteral("ZELK - [") + AnalysisState::Get().analysisFile.path + QStringLiteral("]"));
}
