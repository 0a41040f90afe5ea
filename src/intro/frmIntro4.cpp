/*
 * Shows the fourth introduction page, listing the situations in which the model should not be
 * used. IntroPage calls LoadBody, which fills the body text and shows or hides the Next button
 * from the application settings.
 */
#include "core/AnalysisState.h"
#include "intro/IntroPage.h"

#include <QPushButton>

namespace {

// "Model Limitations (4)": where the model must not be used. A tour opened from the
// Help menu beside other work ends here.
class frmIntro4 : public IntroPage {
public:
    // The page number passed here also appears in the title.
    frmIntro4() : IntroPage(4, QStringLiteral("Model Limitations (4)"), 123, true) {}

protected:
    void LoadBody() override
    {
        // Paragraphs are joined by CR LF pairs so a blank line separates each, and the text also
        // ends with one.
        SetBodyText(
            QStringLiteral("As is true of any model, this model is based on a number of simplifying assumptions which "
                           "may make the use of this model inappropriate in certain situations.  This model should not "
                           "be used in the following situations:")
            + QStringLiteral("\r\n\r\n")
            + QStringLiteral("1) If the soil and aquifer cannot be treated as uniform porous media, each consisting of "
                             "a single layer.  For instance, if the aquifer is composed of limestone or fractured "
                             "bedrock, ground-water flow is likely to be significantly influenced by preferential "
                             "pathways, such as solution cavities or fractures.  The model does not account for the "
                             "presence of preferential ground-water flow pathways or layering in the unsaturated or "
                             "saturated zones.")
            + QStringLiteral("\r\n\r\n")
            + QStringLiteral("2) If there is a mobile oil phase or other Non-Aqueous Phase Liquid (NAPL) present at the "
                             "facility.  Significant contaminant migration may occur within such a phase (due to the "
                             "differing densities of NAPL and ground water), which is not accounted for in the model.")
            + QStringLiteral("\r\n\r\n")
            + QStringLiteral("These are the most important limitations of the model.  The ZELK Background Document "
                             "discusses all of the assumptions and limitations of the model.")
            + QStringLiteral("\r\n\r\n"));
        // A tour opened from Help is marked in AppSettings; Next is then hidden so the tour ends
        // on this page, while a tour from elsewhere can go on to the next page.
        btnNext_->setVisible(!AppSettings::Get().introFromHelp);
    }
};

} // namespace

ZELK_REGISTER_FORM(frmIntro4)
