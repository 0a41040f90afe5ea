/*
 * Builds the window that takes a new constituent's CAS number and name, and on OK hands both to
 * NewConstituentRules::CheckIdentity. A refusal shows the rule's own title and message, then moves
 * focus to the field at fault, and the window stays open. When the check passes, the frmNewChem2
 * page is shown and given the identity, this window unloads, and the frmLAEChemList window, if one
 * exists, is hidden.
 */
#include "constituent_db/frmValidateConstituent.h"

#include "constituent_db/NewConstituentRules.h"
#include "constituent_db/frmNewChem2.h"
#include "platform/DisplayWindows.h"
#include "platform/MessageBox.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpressionValidator>

ZELK_REGISTER_FORM(frmValidateConstituent)

frmValidateConstituent::frmValidateConstituent() : ChildForm(QStringLiteral("frmValidateConstituent"))
{
    SetCaption(QStringLiteral("Enter New Constituent Data (20a)"));

    auto* casLabel = new QLabel(QStringLiteral("CAS Number"), this);
    txtCAS = new QLineEdit(this);
    txtCAS->setObjectName(QStringLiteral("txtCAS"));
    txtCAS->setAccessibleName(QStringLiteral("CAS Number"));
    // Digits only, typed or pasted.
    txtCAS->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), txtCAS));
    casLabel->setBuddy(txtCAS);

    auto* nameLabel = new QLabel(QStringLiteral("Constituent Name"), this);
    txtConstituentName = new QLineEdit(this);
    txtConstituentName->setObjectName(QStringLiteral("txtConstituentName"));
    txtConstituentName->setAccessibleName(QStringLiteral("Constituent Name"));
    nameLabel->setBuddy(txtConstituentName);

    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // Alt+O opens the main window's Options menu.
    cmdValidate = new QPushButton(QStringLiteral("O&K"), this);
    cmdValidate->setObjectName(QStringLiteral("cmdValidate"));
    cmdValidate->setDefault(true);
    connect(cmdValidate, &QPushButton::clicked, this, &frmValidateConstituent::cmdValidate_Click);
    connect(cmdCancel, &QPushButton::clicked, this, [this] { Unload(); });
    SetEscapeButton(cmdCancel);

    auto* layout = new QGridLayout(this);
    layout->addWidget(casLabel, 0, 0);
    layout->addWidget(txtCAS, 0, 1);
    layout->addWidget(nameLabel, 1, 0);
    layout->addWidget(txtConstituentName, 1, 1);
    // Row 2 holds nothing: it only keeps a gap of at least 12 pixels between the fields and the
    // buttons.
    layout->setRowMinimumHeight(2, 12);
    layout->addWidget(cmdCancel, 3, 0, Qt::AlignLeft);
    layout->addWidget(cmdValidate, 3, 1, Qt::AlignRight);
    layout->setColumnMinimumWidth(1, 260);
    // Tab follows the screen: Cancel stands left of OK.
    setTabOrder(txtCAS, txtConstituentName);
    setTabOrder(txtConstituentName, cmdCancel);
    setTabOrder(cmdCancel, cmdValidate);
}

void frmValidateConstituent::FormLoad()
{
    // A fixed border without minimise or maximise buttons.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(FrameWindow())) {
        frame->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
        // Resizing is turned off and the frame is fixed at its size hint after adjustSize, so the
        // layout's minimum sizes from the constructor decide the window's size.
        frame->setOption(QMdiSubWindow::RubberBandResize, false);
        frame->adjustSize();
        frame->setFixedSize(frame->sizeHint());
    }
    // Centred only after the size is fixed, so the centring works from the final size.
    zelk::Display::CenterForm(this);
    txtCAS->setFocus();
}

void frmValidateConstituent::cmdValidate_Click()
{
    using NewConstituentRules::IdentityRefusal;
    const QString casText = txtCAS->text();
    const QString name = txtConstituentName->text();
    const NewConstituentRules::IdentityCheck check = NewConstituentRules::CheckIdentity(casText, name);
    if (check.refusal != IdentityRefusal::None) {
        MessageBox::Show(check.message, MessageBox::Buttons::Ok, check.title);
        switch (check.refusal) {
        // An out-of-range CAS number is cleared before focus returns to it; an empty one or one
        // with a wrong check digit keeps its text to be corrected.
        case IdentityRefusal::CasRange:
            txtCAS->clear();
            [[fallthrough]];
        case IdentityRefusal::CasEmpty:
        case IdentityRefusal::CasCheckDigit:
            txtCAS->setFocus();
            break;
        case IdentityRefusal::NameEmpty:
        case IdentityRefusal::NameControlCharacter:
        case IdentityRefusal::NameTooLong:
            txtConstituentName->setFocus();
            break;
        // Any other refusal shows its message and leaves focus where it was.
        default:
            break;
        }
        return;
    }
    // The CAS goes on as typed, but the name as the check returned it in check.name. If the shown
    // form is not a frmNewChem2, no identity is passed, yet this window still unloads.
    if (auto* page = qobject_cast<frmNewChem2*>(Forms::Show(QStringLiteral("frmNewChem2"))))
        page->SetIdentity(casText, check.name);
    Unload();
    // The list is only hidden, not unloaded.
    if (ChildForm* list = Forms::Find(QStringLiteral("frmLAEChemList")))
        list->FrameWindow()->hide();
}
