#pragma once

#include <QString>

#include <functional>

class QDialog;

// How tests answer a modal window: the window is shown as to a user, and the answer is given
// from inside its own event loop once it has the keyboard, so that the control that had the
// keyboard loses it first, as on a desktop.
namespace ModalAnswer {

// Runs dialog's exec(), calling answer once dialog is shown and active; returns exec()'s
// result. Afterwards the window that had the keyboard has it again, as the window system
// gives it back on a desktop. A window that never takes the keyboard is reported to onFault
// and answered all the same.
int Exec(QDialog* dialog, const std::function<void()>& answer, const std::function<void(const QString&)>& onFault);

} // namespace ModalAnswer
