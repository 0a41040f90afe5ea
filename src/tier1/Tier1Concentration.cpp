#include "tier1/Tier1Concentration.h"

#include "core/Display.h"

#include <cmath>

namespace Tier1Concentration {

double Read(const QString& text)
{
    const std::optional<double> x = zelk::Display::ReadTypedNumber(text, true, kUnit);
    return x && std::isfinite(*x) ? *x : 0.0;
}

CellCheck CheckCell(const QString& text)
{
    const std::optional<double> x = zelk::Display::ReadTypedNumber(text, true, kUnit);
    if (!x)
        return text.trimmed().isEmpty() ? CellCheck::NotPositive : CellCheck::NotANumber;
    if (*x < 0.0 || *x > kLimit)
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
    if (oldText.isEmpty() || newText.isEmpty())
        return oldText.isEmpty() != newText.isEmpty();
    return Read(oldText) != Read(newText);
}

} // namespace Tier1Concentration
