/*
 * Shows the last introduction page, where loading the page marks the introduction as done and two
 * buttons start a Tier 1 or Tier 2 evaluation. The constructor makes and wires the buttons, and
 * LayoutBody places them in twips along the bottom. StartEvaluation records the tier and return
 * form in AnalysisState before showing the tier's first form and unloading this page.
 */
#include "core/AnalysisState.h"
#include "intro/IntroPage.h"
#include "platform/Twips.h"
#include "shell/frmMain.h"

#include <QCheckBox>
#include <QPushButton>

namespace {

// "Choose Evaluation Type (5)": reaching it completes the introduction; its buttons
// start either tier.
class frmIntro5 : public IntroPage {
public:
    frmIntro5() : IntroPage(5, QStringLiteral("Choose Evaluation Type (5)"), 85, true)
    {
        // The ampersand makes Alt+1 and Alt+2 the buttons' access keys.
        Tier1Button_ = new QPushButton(QStringLiteral("Tier &1 Evaluation"), this);
        Tier1Button_->setObjectName(QStringLiteral("Tier1Button"));
        Tier2Button_ = new QPushButton(QStringLiteral("Tier &2 Evaluation"), this);
        Tier2Button_->setObjectName(QStringLiteral("Tier2Button"));
        connect(Tier1Button_, &QPushButton::clicked, this,
                [this] { StartEvaluation(QStringLiteral("Tier 1"), QStringLiteral("frmNEWMUType")); });
        connect(Tier2Button_, &QPushButton::clicked, this,
                [this] { StartEvaluation(QStringLiteral("Tier 2"), QStringLiteral("frmLAEWMUType")); });
    }

protected:
    void LoadBody() override
    {
        SetBodyText(QStringLiteral(
            "Select the Tier 1 evaluation to compare your estimated leachate concentrations against the thresholds "
            "calculated by the KRU using national data.  Choose the Tier 2 evaluation to investigate the impact of "
            "using model input parameters that are specific to a particular facility and location.  First time users "
            "may want to begin with the Tier 1 evaluation and then proceed to the Tier 2 evaluation, if desired."));
        AppSettings& settings = AppSettings::Get();
        // The start-up setting takes the check box's value only once this page is reached, and the
        // main window's introduction commands are enabled if the main window exists.
        settings.showIntroAtStart = settings.showIntroChecked;
        settings.introCompleted = true;
        if (frmMain* main = frmMain::Instance())
            main->SetIntroductionCommandsEnabled(true);
    }

    void ShowIntroChanged(bool checked) override
    {
        AppSettings::Get().showIntroChecked = checked;
        // Both settings follow the box, since loading has already copied the choice across.
        AppSettings::Get().showIntroAtStart = checked;
    }

    void LayoutBody(int, int height) override
    {
        const int top = height - 915;
        // The second button is one button width plus a 165-twip gap further right: with
        // ControlsLeft 100, Tier 1 starts at 2605 twips and Tier 2 at 5110.
        const int tier1Left = ControlsLeft() + 2340 + 165;
        Tier1Button_->setGeometry(Twips::ToPixels(tier1Left), Twips::ToPixels(top), Twips::ToPixels(2340),
                                  Twips::ToPixels(465));
        Tier2Button_->setGeometry(Twips::ToPixels(tier1Left + 2340 + 165), Twips::ToPixels(top), Twips::ToPixels(2340),
                                  Twips::ToPixels(465));
    }

private:
    void StartEvaluation(const QString& tier, const QString& firstPage)
    {
        AnalysisState& state = AnalysisState::Get();
        state.returnFormName = QStringLiteral("frmIntro5");
        state.currentTier = tier;
        Forms::Show(firstPage);
        Unload();
    }

    QPushButton* Tier1Button_;
    QPushButton* Tier2Button_;
};

} // namespace

ZELK_REGISTER_FORM(frmIntro5)
