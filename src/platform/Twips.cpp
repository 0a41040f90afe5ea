/*
 * Converts between twips and pixels at the primary screen's logical dpi, or at 96 without a
 * positive one.
 */
#include "platform/Twips.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace Twips {

double PerPixel()
{
    double dpi = 96.0;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const double logical = screen->logicalDotsPerInch();
        if (logical > 0)
            dpi = logical;
    }
    return 1440.0 / dpi;
}

int ToPixels(double twips)
{
    // Rounds to nearest: at 96 dpi, 100 twips give 100/15 ≈ 6.67, so 7 pixels.
    return static_cast<int>(std::lround(twips / PerPixel()));
}

int FromPixels(int pixels)
{
    return static_cast<int>(std::lround(pixels * PerPixel()));
}

} // namespace Twips
