#pragma once

#include <QColor>
#include <QString>

// The one line of the final screen: the overall liner recommendation of the
// tier just finished, derived from the texts its results pages left behind.
namespace Final {

enum class Tone {
    Protective,      // green
    NotProtective,   // red
    Neutral,         // the label's own window-text colour
};

struct Recommendation {
    QString text;
    Tone tone = Tone::Neutral;

    bool operator==(const Recommendation&) const = default;
};

// The more demanding of the MCL- and HBN-based Tier 1 results; a failure ranks
// above every liner. Results that are unknown, or both "Not Applicable", are not
// a recommendation and show "Not Applicable".
Recommendation Tier1Recommendation(const QString& mclResult, const QString& hbnResult, int wmuTypeIndex);

// The Tier 2 result; only a known protective result shows green.
Recommendation Tier2Recommendation(const QString& result, int infiltrationMode);

// Green RGB (0, 128, 0), red RGB (255, 0, 0), or windowText for a neutral result.
QColor ToneColour(Tone tone, const QColor& windowText);

// The guidance paragraph below the recommendation (lines end in CR LF).
QString GuidanceText(bool tier1);

} // namespace Final
