/*
 * Supplies the first introduction page: a page class that hands IntroPage its number 1, its title
 * and two further construction values, and fills the body with fixed text. The class lives in an
 * anonymous namespace, so the registration macro at the end is the only way the rest of the
 * program can reach it. The body is joined from literal pieces with CR-LF pairs: a doubled pair
 * leaves a blank line between paragraphs, and a single pair starts each numbered recommendation on
 * its own line.
 */
#include "intro/IntroPage.h"

namespace {

// "ZELK Overview (1)": what the program is for and what it gives.
class frmIntro1 : public IntroPage {
public:
    // Every value goes straight to IntroPage; the page keeps no state of its own.
    frmIntro1() : IntroPage(1, QStringLiteral("ZELK Overview (1)"), 123, true) {}

protected:
    // The body is rebuilt from the literals on each call rather than stored.
    void LoadBody() override
    {
        // The text reaches the page only as the one concatenated string passed to SetBodyText.
        SetBodyText(
            QStringLiteral("Purpose:  This program is designed to give facility managers, regulatory agency staff, and "
                           "citizens a simple-to-use tool to evaluate appropriate liner systems for landfills, surface "
                           "impoundments, and waste piles, and to evaluate whether wastes are suitable for land "
                           "application.")
            + QStringLiteral("\r\n\r\n")
            + QStringLiteral("How:  This program provides the results of fate and transport modeling of constituents "
                             "from a waste management unit through subsurface soils to ground water.  The model "
                             "contains two evaluation tiers.  ")
            + QStringLiteral("Tier 1 provides recommendations for each type of waste management unit, based on "
                             "estimated constituent ")
            + QStringLiteral("concentrations in leachate from the unit.  Tier 2 provides location-adjusted "
                             "recommendations that are more tailored to a specific site, while still less resource "
                             "intensive than a detailed site-specific analysis.")
            + QStringLiteral("\r\n\r\n")
            + QStringLiteral("Tier 2 allows the user to enter data for a limited number of site-specific parameters, "
                             "along with waste characteristics, to get recommendations for protective unit design and "
                             "management. ")
            + QStringLiteral("\r\n\r\n") + QStringLiteral("Results:  The model provides four types of recommendations: ")
            + QStringLiteral("\r\n")
            + QStringLiteral("1) A minimum protective liner based only on constituent concentrations in waste leachate "
                             "(Tier 1); ")
            + QStringLiteral("\r\n")
            + QStringLiteral("2) Alternative protective liner scenarios based on estimated constituent concentration in "
                             "waste leachate and location-adjusted data for a specific site (Tier 2); ")
            + QStringLiteral("\r\n")
            + QStringLiteral("3) Maximum constituent concentration levels in leachate that can be protectively managed "
                             "in each liner type; ")
            + QStringLiteral("\r\n") + QStringLiteral("4) Wastes that can be protectively land applied. "));
    }
};

} // namespace

// Without this registration the class could not be created from outside this file, since its name
// is private to the anonymous namespace.
ZELK_REGISTER_FORM(frmIntro1)
