/*
 * Builds the analysis options dialog as a child window of the main window. Three radio buttons
 * choose a new Tier 1 analysis, a new Tier 2 analysis or a saved one, and the Open button runs the
 * matching main-window command. FormLoad fixes the frame, disables the main window's start
 * commands and checks the first option, and FormUnload enables those commands again, so they rest
 * exactly while the dialog is loaded. The click handler unloads the dialog itself only when the
 * command it ran has not already closed it.
 */
#include "shell/frmNewOptions.h"

#include "core/Display.h"
#include "platform/DisplayWindows.h"
#include "shell/frmMain.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

ZELK_REGISTER_FORM(frmNewOptions)

frmNewOptions::frmNewOptions() : ChildForm(QStringLiteral("frmNewOptions"))
{
    SetCaption(QStringLiteral("ZELK Analysis Options"));
    const char* captions[] = {"Start New Tier 1 Analysis", "Start New Tier 2 Analysis",
                              "Open Saved Analysis (*.zlk File)"};
    auto* layout = new QVBoxLayout(this);
    auto* group = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        optNewZELK_[i] = new QRadioButton(QString::fromLatin1(captions[i]), this);
        optNewZELK_[i]->setObjectName(QStringLiteral("optNewZELK"));
        // The three buttons share one object name, so the index property is what tells them apart.
        optNewZELK_[i]->setProperty("index", i);
        group->addButton(optNewZELK_[i], i);
        layout->addWidget(optNewZELK_[i]);
    }
    cmdOpenNew_ = new QPushButton(QStringLiteral("O&pen"), this);
    cmdOpenNew_->setObjectName(QStringLiteral("cmdOpenNew"));
    cmdOpenNew_->setDefault(true);
    layout->addSpacing(8);
    layout->addWidget(cmdOpenNew_, 0, Qt::AlignHCenter);
    connect(cmdOpenNew_, &QPushButton::clicked, this, &frmNewOptions::cmdOpenNew_Click);
}

void frmNewOptions::FormLoad()
{
    // A fixed border without control box: the dialog is left by its button only.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(FrameWindow())) {
        // Leaving out the system menu and the minimize, maximize and close hints leaves only a
        // title bar.
        frame->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        frame->setOption(QMdiSubWindow::RubberBandResize, false);
        frame->adjustSize();
        // Fixing the frame at its size hint after adjustSize keeps it at its natural size, and
        // resizing is already switched off.
        frame->setFixedSize(frame->sizeHint());
    }
    if (frmMain* main = frmMain::Instance())
        main->SetStartCommandsEnabled(false);
    // The first option is checked on every load, so exactly one option is always set and the open
    // command runs only for the third.
    optNewZELK_[0]->setChecked(true);
    zelk::Display::CenterForm(this);
}

void frmNewOptions::FormUnload()
{
    if (frmMain* main = frmMain::Instance())
        main->SetStartCommandsEnabled(true);
}

void frmNewOptions::cmdOpenNew_Click()
{
    // The QPointer becomes null if the command deletes this dialog, so the check below never
    // touches a freed object.
    QPointer<frmNewOptions> self(this);
    if (frmMain* main = frmMain::Instance()) {
        if (optNewZELK_[0]->isChecked())
            main->mnuEvaluationNational_Click();
        else if (optNewZELK_[1]->isChecked())
            main->mnuEvaluationLocationAdjusted_Click();
        else
            main->mnuFileOpen_Click();
    }
    // The command may have closed this dialog already as the active child window.
    if (self && Forms::Find(QStringLiteral("frmNewOptions")) == self)
        self->Unload();
}
