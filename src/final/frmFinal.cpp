/*
 * Builds the wizard's last page. The constructor creates the widgets, and FormLoad fills them from
 * AnalysisState through the Final recommendation functions. Previous reopens the page named in the
 * state at a chosen tab. Continue carries the constituents into Tier 2 and moves to its first
 * page. Report prepares one of two report engines for the current tier and prints it to a window.
 * LayoutControls places everything in twips from the page size, and a layout too short for the
 * text box leaves the text box and buttons unmoved.
 */
#include "final/frmFinal.h"

#include "core/AnalysisState.h"
#include "core/Database.h"
#include "final/FinalRecommendation.h"
#include "final/ReportSetup.h"
#include "final/Tier2Transfer.h"
#include "platform/BusyPointer.h"
#include "platform/MessageBox.h"
#include "platform/ShippedFonts.h"
#include "platform/report/ReportEngine.h"
#include "platform/TabStrip.h"
#include "platform/Twips.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>

ZELK_REGISTER_FORM(frmFinal)

namespace {

// Labels are centred, aligned to the top and drawn in the shipped sans font.
QLabel* MakeLabel(QWidget* parent, const QString& name, double pointSize, bool bold)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QFont font(ShippedFonts::Sans());
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    label->setFont(font);
    return label;
}

// An invalid background leaves the window colour and auto-fill alone; Label2 relies on this to
// stay see-through.
void SetColours(QWidget* widget, const QColor& text, const QColor& background)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, text);
    if (background.isValid()) {
        palette.setColor(QPalette::Window, background);
        widget->setAutoFillBackground(true);
    }
    widget->setPalette(palette);
}

QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& caption, int width)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    // Widths are given in twips, and every button is 480 twips high.
    button->resize(Twips::ToPixels(width), Twips::ToPixels(480));
    return button;
}

// Whether a results table holds at least one row; a missing table holds none.
// Whether the table may hold rows: a read that fails is no proof of none, and the report then
// says why it cannot be made.
bool MayHaveRows(const QString& table)
{
    // Reads at most one row. A failed read counts as "may have rows", so the Report button stays
    // enabled and the report explains the failure.
    const Db::Value row = Db::Scalar(QStringLiteral("Select 1 from ") + Db::Quoted(table) + QStringLiteral(" limit 1"));
    return row.Failed() || row.isValid();
}

} // namespace

frmFinal::frmFinal() : WizardPage(QStringLiteral("frmFinal"), Placement::FollowPage)
{
    const QColor buttonFace = QApplication::palette().color(QPalette::Button);
    // Label1 draws white text on the button face 15 twips lower. Label2, translucent and raised
    // over it, draws the same text in navy, so the white shows beneath the navy.
    Label1 = MakeLabel(this, QStringLiteral("Label1"), 18, true);
    SetColours(Label1, QColor(255, 255, 255), buttonFace);
    Label2 = MakeLabel(this, QStringLiteral("Label2"), 18, true);
    SetColours(Label2, QColor(0, 0, 128), QColor());
    Label2->setAttribute(Qt::WA_TranslucentBackground);
    Label2->raise();

    lblEvaluationType = MakeLabel(this, QStringLiteral("lblEvaluationType"), 12, false);
    SetColours(lblEvaluationType, QApplication::palette().color(QPalette::WindowText), QColor(255, 255, 255));
    lblNatRec = MakeLabel(this, QStringLiteral("lblNatRec"), 13.5, true);
    SetColours(lblNatRec, QApplication::palette().color(QPalette::WindowText), QColor(255, 255, 255));

    txtNText = new QPlainTextEdit(this);
    txtNText->setObjectName(QStringLiteral("txtNText"));
    txtNText->setReadOnly(true);
    txtNText->setFrameShape(QFrame::NoFrame);
    txtNText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont textFont(ShippedFonts::Sans());
    textFont.setPointSizeF(9.75);
    txtNText->setFont(textFont);
    QPalette textPalette = txtNText->palette();
    // The text box's base takes the palette's tooltip-base colour.
    textPalette.setColor(QPalette::Base, textPalette.color(QPalette::ToolTipBase));
    txtNText->setPalette(textPalette);

    btnBack = MakeButton(this, QStringLiteral("btnBack"), QStringLiteral("<< &Previous"), 1710);
    btnReport = MakeButton(this, QStringLiteral("btnReport"), QStringLiteral("&Report"), 1695);
    btnContinue = MakeButton(this, QStringLiteral("btnContinue"), QStringLiteral("&Continue"), 1695);
    connect(btnBack, &QPushButton::clicked, this, &frmFinal::Previous);
    connect(btnContinue, &QPushButton::clicked, this, &frmFinal::Continue);
    connect(btnReport, &QPushButton::clicked, this, &frmFinal::Report);

    // One engine per tier; Report picks between them by the current tier.
    rptNatEval = new ReportEngine(this);
    rptNatEval->setObjectName(QStringLiteral("rptNatEval"));
    rptLocEval = new ReportEngine(this);
    rptLocEval->setObjectName(QStringLiteral("rptLocEval"));
}

void frmFinal::FormLoad()
{
    ApplyLayout();
    const AnalysisState& state = AnalysisState::Get();
    // Any tier text other than "Tier 1" shows the Tier 2 titles and recommendation.
    const bool tier1 = state.currentTier == QLatin1String("Tier 1");
    const QString title = tier1 ? QStringLiteral("Tier 1 Evaluation Summary") : QStringLiteral("Tier 2 Evaluation Summary");
    SetHelpContextId(tier1 ? 92 : 118);
    SetCaption(title);
    // Label2 copies the text so that both layers of the title match.
    Label1->setText(title + (tier1 ? QStringLiteral(" (14)") : QStringLiteral(" (29)")));
    Label2->setText(Label1->text());
    lblEvaluationType->setText(
        QStringLiteral("The results of the %1 analysis recommend the following design:")
            .arg(tier1 ? QStringLiteral("Tier 1") : QStringLiteral("Tier 2")));
    const Final::Recommendation recommendation =
        tier1 ? Final::Tier1Recommendation(state.tier1MclRecommendation, state.tier1HbnRecommendation,
                                           state.wmuTypeIndex)
              : Final::Tier2Recommendation(state.tier2Recommendation, state.infiltrationMode);
    lblNatRec->setText(recommendation.text);
    SetColours(lblNatRec,
               Final::ToneColour(recommendation.tone, QApplication::palette().color(QPalette::WindowText)),
               QColor(255, 255, 255));
    // The guidance is built with CR LF, and the plain-text box gets LF.
    txtNText->setPlainText(Final::GuidanceText(tier1).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    btnContinue->setVisible(tier1);
    // Checked only for exactly "Tier 2". In Tier 1 this leaves the button's enabled state
    // untouched.
    if (state.currentTier == QLatin1String("Tier 2"))
        btnReport->setEnabled(MayHaveRows(QStringLiteral("Parent Results")) ||
                              MayHaveRows(QStringLiteral("Daughter Results")));
}

void frmFinal::Previous()
{
    StoreLayout();
    const AnalysisState& state = AnalysisState::Get();
    QString target = state.returnFormName;
    int tab = -1;
    // frmNEOutSum opens tab 1. frmNEOutDetails opens tab 0 for LAU, else tab 2. frmLAEOutDetails
    // opens tab 0 for LAU or mode 1, else tab 2. frmLAEOutSum keeps its own tab (tab -1), and any
    // other name is cleared, so no page is shown.
    if (target == QLatin1String("frmNEOutSum"))
        tab = 1;
    else if (target == QLatin1String("frmNEOutDetails"))
        tab = state.wmuTypeCode == QLatin1String("LAU") ? 0 : 2;
    else if (target == QLatin1String("frmLAEOutDetails"))
        tab = state.wmuTypeCode == QLatin1String("LAU") || state.infiltrationMode == 1 ? 0 : 2;
    else if (target != QLatin1String("frmLAEOutSum"))
        target.clear();
    if (!target.isEmpty()) {
        // The page loads (and computes) first; selecting the tab then runs its own tab handling.
        if (ChildForm* page = Forms::Load(target)) {
            if (auto* strip = page->findChild<TabStrip*>(QStringLiteral("SSTab1")); strip && tab >= 0)
                strip->SetCurrentTab(tab);
            Forms::Show(target);
        }
    }
    // The page unloads in every case, even when no target was shown.
    Unload();
}

void frmFinal::Continue()
{
    // Tier 2 starts from its first page; nothing happens until that page exists.
    if (!Forms::IsRegistered(QStringLiteral("frmLAEWMUType")))
        return;
    // The busy pointer is released before any message box appears.
    BusyPointer busy;
    const Final::TransferResult transfer = Final::RebuildTier2Constituents();
    busy.Release();
    if (!transfer.ok) {
        MessageBox::Show(QStringLiteral("The constituents could not be carried into Tier 2; the Tier 2 list is "
                                        "unchanged.\n") + transfer.error,
                         MessageBox::Buttons::Ok, QString(), MessageBox::Icon::Critical, this);
        return;
    }
    AnalysisState& state = AnalysisState::Get();
    // Only ever sets the flag; an earlier true is never cleared here.
    if (transfer.metalSelected)
        state.metalSelected = true;
    if (!transfer.passedOver.isEmpty())
        MessageBox::Show(QStringLiteral("These constituents are not in the constituent database and were not carried "
                                        "into Tier 2:\n") + transfer.passedOver.join(QLatin1Char('\n')),
                         MessageBox::Buttons::Ok, QString(), MessageBox::Icon::Warning, this);
    // The return name is stored before NavigateTo, and currentTier changes only after it.
    state.returnFormName = QStringLiteral("frmFinal");
    NavigateTo(QStringLiteral("frmLAEWMUType"));
    state.currentTier = QStringLiteral("Tier 2");
}

void frmFinal::Report()
{
    BusyPointer busy;
    const AnalysisState& state = AnalysisState::Get();
    const bool tier1 = Final::IsTier1Report(state.currentTier);
    ReportEngine* engine = tier1 ? rptNatEval : rptLocEval;
    Final::ReportInputs inputs;
    inputs.wmuTypeIndex = state.wmuTypeIndex;
    inputs.infiltrationMode = state.infiltrationMode;
    // The recommendation text as FormLoad put it on the label, such as "Single Liner".
    inputs.result = lblNatRec->text();

    QString error;
    bool built = false;
    if (tier1) {
        // Without a WMU type there is no template, so the question would lead nowhere.
        if (!Final::ReportTemplatePath(true, state.wmuTypeIndex).isEmpty()) {
            const MessageBox::Answer answer =
                MessageBox::Show(QStringLiteral("Do you want to show the details?"), MessageBox::Buttons::YesNo,
                                 QStringLiteral("Report Details"), MessageBox::Icon::Question, this);
            inputs.show = answer == MessageBox::Answer::Yes ? QStringLiteral("6") : QStringLiteral("7");
        }
        built = Final::SetUpTier1Report(*engine, inputs, &error);
    } else {
        built = Final::SetUpTier2Report(*engine, inputs, &error);
    }
    // Printing runs only after a full set-up, and a print failure takes its reason from the
    // engine.
    if (built && !engine->PrintToWindow()) {
        built = false;
        error = engine->LastError();
    }
    busy.Release();
    if (!built)
        MessageBox::Show(QStringLiteral("The report could not be produced.\n") + error, MessageBox::Buttons::Ok,
                         QStringLiteral("Report"), MessageBox::Icon::Critical, this);
}

void frmFinal::LayoutControls()
{
    // The inside width keeps the right-hand button within the window's border.
    const int W = Twips::FromPixels(width());
    const int H = HeightTwips();
    const auto px = [](int twips) { return Twips::ToPixels(twips); };
    Label2->setGeometry(0, 0, px(W), px(480));
    Label1->setGeometry(0, px(15), px(W), px(480));
    lblEvaluationType->setGeometry(Label2->x(), px(480), px(W - 50), px(465));
    lblNatRec->setGeometry(lblEvaluationType->x(), lblEvaluationType->geometry().bottom() + 1, px(W - 50), px(465));
    // Titles, the two labels, the button row and the gaps take 480 + 465 + 465 + 480 + 650 = 2540
    // twips. H = 6000 leaves 3460 twips for the text.
    const int textHeight = H - (480 + 465 + 465 + 480 + 650);
    if (textHeight <= 0)
        return;
    txtNText->setGeometry(0, lblNatRec->geometry().bottom() + 1, px(W - 50), px(textHeight));
    const int buttonTop = txtNText->geometry().bottom() + 1 + px(105);
    btnBack->move(px(75), buttonTop);
    // The Report button is centred on the page.
    btnReport->move(px(W) / 2 - btnReport->width() / 2, buttonTop);
    // The Continue button's right edge lines up with the text box's right edge.
    btnContinue->move(txtNText->x() + txtNText->width() - btnContinue->width(), buttonTop);
}
