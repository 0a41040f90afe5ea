#pragma once

class QWidget;

// The Display module's functions that place or show windows.
namespace zelk::Display {

// Centres a child window in the main window's client area (or a top-level
// window on its screen).
void CenterForm(QWidget* form);

// Places a free window (definitions, help) that is about to open beside the window
// that called it: the active page, or another free window, else the workspace; on
// the screen and clear of the main window's menu bar.
void PlaceBesideCaller(QWidget* window);

// Shows the definition at position (0 to 29) in the definitions window, loading it first,
// and gives it the keyboard.
void ShowDefinition(int position);

// Esc closes the free window (definitions, help, report preview), wherever its focus is.
void CloseOnEscape(QWidget* window);

} // namespace zelk::Display
