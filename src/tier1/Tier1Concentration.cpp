#include "tier1/Tier1Concentration.h"

#include "core/Display.h"

namespace Tier1Concentration {

double Read(const QString& text)
{
    return zelk::Display::ReadNumber(text, true);
}

CellCheck CheckCell(const QString& text)
{
    const std::optional<double> x = zelk::Display::ReadLeadingNumber(text, true);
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
