/*
 * Reads and checks Tier 1 leachate concentration cells, all through one number syntax that skips
 * inner blanks and allows a trailing mg/L.
 */
#include "tier1/Tier1Concentration.h"

#include "core/Display.h"

#include <cmath>

namespace Tier1Concentration {

namespace {

zelk::Display::TypedNumber Typed(const QString& text)
{
    zelk::Display::NumberSyntax syntax;
    syntax.innerBlanks = true;
    syntax.unit = kUnit;
    return zelk::Display::ReadTypedNumber(text, syntax);
}

} // namespace

double Read(const QString& text)
{
    // A text that is no number, and a number outside double range, both read as 0.
    return Typed(text).value.value_or(0.0);
}

CellCheck CheckCell(const QString& text)
{
    const zelk::Display::TypedNumber typed = Typed(text);
    if (!typed.isNumber)
        return text.trimmed().isEmpty() ? CellCheck::NotPositive : CellCheck::NotANumber;
    // "1E-400" is no zero but a number no double holds, as "1E400" is.
    const std::optional<double> x = typed.value;
    if (!x || *x < 0.0 || *x > kLimit)
        return CellCheck::OutOfRange;
    if (*x == 0.0)
        return CellCheck::NotPositive;
    return CellCheck::Accepted;
}

bool ExceedsSolubility(double value, std::optional<double> solubility)
{
    return solubility && value > *solubility;
}

bool Changes(const QString& oldText, const QString& newText)
{
    // When either text is empty, only a switch between empty and filled counts: "" to "0" is a
    // change, though both read as 0.
    if (oldText.isEmpty() || newText.isEmpty())
        return oldText.isEmpty() != newText.isEmpty();
    return Read(oldText) != Read(newText);
}

} // namespace Tier1Concentration
