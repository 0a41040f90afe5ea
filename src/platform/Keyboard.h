#pragma once

class QKeyEvent;
class QWidget;

// The keyboard conventions every window of the program keeps.
namespace Keyboard {

// Sets up a window once its controls exist: the window shows where the keyboard is from
// the start; each group of option buttons is one Tab
// stop, its checked option (the first while none is checked), and the arrows move
// within the group; every list and grid draws its selection in full only while it has
// the keyboard and pale otherwise, so that one sees which of them has it; a text box that
// can only be read shows a caret while it has the keyboard; a drop-down list opens with its
// chosen item, or its first, highlighted.
void SetUpWindow(QWidget* window);

// The program's look draws a plain frame inside the button that has the keyboard, so that
// it differs from the default button, and shows the keyboard's place from the start, not
// only once Tab was pressed. Called once the application exists.
void ShowFocusPlainly();

// Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+PgDn and Ctrl+PgUp: they step through a tab strip, or
// from control to control, never within a grid or list.
bool IsStepKey(const QKeyEvent* key);
// 1 for Ctrl+Tab and Ctrl+PgDn, -1 for Ctrl+Shift+Tab and Ctrl+PgUp.
int StepDirection(const QKeyEvent* key);

// The first control of the window that Tab reaches, passing its tab bars (the steps and
// views of the window, not a control of its own); null when none.
QWidget* FirstControl(QWidget* window);

} // namespace Keyboard
