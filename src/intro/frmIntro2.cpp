/*
 * Supplies the second introduction page, number 2, built like the first page apart from its number
 * and title, with a three-paragraph body on the model's status and where to read more.
 */
#include "intro/IntroPage.h"

namespace {

// "Use of ZELK (2)": the status of the model and where to read more.
class frmIntro2 : public IntroPage {
public:
    frmIntro2() : IntroPage(2, QStringLiteral("Use of ZELK (2)"), 123, true) {}

protected:
    void LoadBody() override
    {
        // Paragraphs are separated by doubled CR-LF pairs, as on the first page.
        SetBodyText(
            QStringLiteral("This model is in final form and can be used to assist in waste management decision-making. ")
            + QStringLiteral("\r\n\r\n")
            + QStringLiteral("We strongly encourage the user of this model to work with his/her State Agency prior to "
                             "using this tool or making decisions regarding design standards for new waste management "
                             "units.")
            + QStringLiteral("\r\n\r\n")
            + QStringLiteral("For a description of the model and a discussion of key parameters and critical issues "
                             "that affect modeling results, please refer to the risk assessment section of Chapter 7, "
                             "Protecting Ground Water, of the Zelkwerk Waste Management Guide, the guidance publication "
                             "that accompanies ZELK."));
    }
};

} // namespace

// Registered through the same macro as the other introduction pages.
ZELK_REGISTER_FORM(frmIntro2)
