#pragma once

#include <QString>

// The fonts the program lays out and draws every text with, windows and reports alike, so
// that a page or a report comes out the same whatever fonts the desktop has: copies of
// DejaVu Sans and DejaVu Sans Mono under a family name of their own, in the program
// folder's Fonts/.
namespace ShippedFonts {

// The family of every text.
QString Sans();
// The family of lists laid out in columns of characters.
QString Mono();

// Loads the fonts of the folder's Fonts/ and makes the sans at 9 points the font of every
// window. False, with the file and the reason in error, when a font cannot be read or is not
// the font it should be; the others are loaded all the same.
bool Load(const QString& programFolder, QString* error);

} // namespace ShippedFonts
