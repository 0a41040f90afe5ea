#pragma once

// Places and sizes are given in twips (1/1440 inch): 15 twips a pixel at 96 dpi,
// following the screen's logical dpi.
namespace Twips {

double PerPixel();
int ToPixels(double twips);
int FromPixels(int pixels);

} // namespace Twips
