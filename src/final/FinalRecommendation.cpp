/*
 * Turns the result texts that the results pages stored into the one recommendation the final
 * screen shows, together with a tone that ToneColour maps to a colour, and supplies the guidance
 * paragraph below it. Tier 1 combines the MCL and HBN texts: a text ending in "*" is a failure and
 * wins, both texts must then come from the list allowed for the unit type, and the first liner in
 * the order composite, single, none that either text names is chosen. Tier 2 reads a single text,
 * and the infiltration mode decides which set of texts counts. frmFinal::FormLoad calls these and
 * nothing here keeps state.
 */
#include "final/FinalRecommendation.h"

#include <QStringList>

namespace Final {

namespace {

// Serves as the shown text and also as an accepted input text in the BothKnown lists.
const QString kNotApplicable = QStringLiteral("Not Applicable");

// Exact, case-sensitive comparison against each of the two texts.
bool Either(const QString& a, const QString& b, const QString& text)
{
    return a == text || b == text;
}

// An empty or unexpected text on either side fails this, so one stray text turns the whole result
// into Not Applicable.
bool BothKnown(const QString& a, const QString& b, const QStringList& known)
{
    return known.contains(a) && known.contains(b);
}

} // namespace

Recommendation Tier1Recommendation(const QString& mcl, const QString& hbn, int wmuTypeIndex)
{
    const Recommendation notApplicable{kNotApplicable, Tone::Neutral};
    // Index 3 and above accepts only the no-liner texts: "Single Liner" from such a unit is
    // unknown there and gives Not Applicable.
    if (wmuTypeIndex >= 3) {
        // The failure test comes before the known test, so a failing side shows red even when the
        // other side holds an unknown text.
        if (Either(mcl, hbn, QStringLiteral("No-Liner Not Protective*")))
            return {QStringLiteral("No-Liner Not Protective"), Tone::NotProtective};
        if (!BothKnown(mcl, hbn, {QStringLiteral("No Liner"), kNotApplicable}))
            return notApplicable;
        if (Either(mcl, hbn, QStringLiteral("No Liner")))
            return {QStringLiteral("No Liner"), Tone::Protective};
        return notApplicable;
    }
    if (Either(mcl, hbn, QStringLiteral("Composite Liner Not Protective*")))
        return {QStringLiteral("Composite Liner Not Protective"), Tone::NotProtective};
    if (!BothKnown(mcl, hbn,
                   {QStringLiteral("Composite Liner"), QStringLiteral("Single Liner"), QStringLiteral("No Liner"),
                    kNotApplicable}))
        return notApplicable;
    // The loop order is the ranking: "No Liner" with "Single Liner" gives "Single Liner". Two "Not
    // Applicable" texts pass BothKnown, match no liner and fall through to the end.
    for (const QString& liner : {QStringLiteral("Composite Liner"), QStringLiteral("Single Liner"),
                                QStringLiteral("No Liner")}) {
        if (Either(mcl, hbn, liner))
            return {liner, Tone::Protective};
    }
    return notApplicable;
}

Recommendation Tier2Recommendation(const QString& result, int infiltrationMode)
{
    // Mode 1 knows only the user-defined liner texts. Any other mode knows the standard liner
    // texts and passes a protective one through unchanged.
    if (infiltrationMode == 1) {
        if (result == QLatin1String("User-defined Liner Not Protective*"))
            return {QStringLiteral("User-defined Liner Not Protective"), Tone::NotProtective};
        if (result == QLatin1String("User-defined Liner Protective"))
            return {QStringLiteral("User-defined Liner"), Tone::Protective};
        return {kNotApplicable, Tone::Neutral};
    }
    if (result == QLatin1String("Composite Liner Not Protective*"))
        return {QStringLiteral("Composite Liner Not Protective"), Tone::NotProtective};
    if (result == QLatin1String("No Liner Not Protective*"))
        return {QStringLiteral("No Liner Not Protective"), Tone::NotProtective};
    if (result == QLatin1String("Composite Liner") || result == QLatin1String("Single Liner") ||
        result == QLatin1String("No Liner"))
        return {result, Tone::Protective};
    return {kNotApplicable, Tone::Neutral};
}

// Neutral hands back the caller's window-text colour, so the label keeps the colour of its
// palette.
QColor ToneColour(Tone tone, const QColor& windowText)
{
    switch (tone) {
    case Tone::Protective: return QColor(0, 128, 0);
    case Tone::NotProtective: return QColor(255, 0, 0);
    case Tone::Neutral: break;
    }
    return windowText;
}

QString GuidanceText(bool tier1)
{
    // Lines end in CR LF; frmFinal turns them into LF before it shows them.
    const QString crlf = QStringLiteral("\r\n");
    if (!tier1) {
        return crlf + QStringLiteral("You may choose to print the results and exit this program.  You may also "
                                     "return to the beginning of the Tier 1 or Tier 2 evaluation, or you may "
                                     "conduct your own site-specific assessment.");
    }
    return QStringLiteral("To refine the liner recommendation, you may continue on with this program.  You will "
                          "be guided through the Tier 2 evaluation,") +
           QStringLiteral(" where you will have the opportunity to input data that are specific to your site. ") +
           crlf + crlf +
           QStringLiteral("In addition to gathering site-specific data for a Tier 2 analysis, you may consider "
                          "pollution prevention, treatment, and ") +
           QStringLiteral("more protective liner designs as well as consultation with regulators, the public, "
                          "and industry to ensure that wastes are protectively managed.") +
           crlf + crlf + QStringLiteral("You may print the Tier 1 results before continuing or exiting this program.");
}

} // namespace Final
