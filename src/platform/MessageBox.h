#pragma once

#include <QList>
#include <QString>

#include <functional>

class QWidget;

// Every message box of the program goes through here, so tests can answer them
// in advance and read what was shown.
namespace MessageBox {

enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Icon { None, Information, Warning, Critical, Question };
enum class Answer { Ok, Cancel, Yes, No };

// Captions that say what a box's buttons do, in place of the standard Yes, No and Cancel;
// an empty one keeps the standard text.
struct ButtonTexts {
    QString yes;
    QString no;
    QString cancel;
};

// Shows a modal message box; a box without a title of its own carries "ZELK".
Answer Show(const QString& text, Buttons buttons = Buttons::Ok, const QString& title = QString(),
            Icon icon = Icon::None, QWidget* parent = nullptr);
// The same with buttons of the caller's captions; its default button is the one that
// changes least (Cancel, or No), as Enter may be pressed before the question is read.
Answer Show(const QString& text, Buttons buttons, const QString& title, Icon icon, const ButtonTexts& texts,
            QWidget* parent = nullptr);

inline void Inform(const QString& text, const QString& title = QString(), Icon icon = Icon::None)
{
    Show(text, Buttons::Ok, title, icon);
}

// Tells of something the database would not do: what it means for the user, then the
// database's own reason.
inline void ShowFailure(const QString& text, const QString& reason)
{
    Show(text + QStringLiteral("\r\n\r\n") + reason, Buttons::Ok, QString(), Icon::Critical);
}

namespace Testing {

struct Shown {
    QString title;
    QString text;
    Buttons buttons;
    ButtonTexts texts;
};

// While enabled every box is recorded and shown as it is to a user, and the next queued
// answer's button is pressed from inside it once it has the keyboard, so that whatever had
// the keyboard loses it as on a desktop. A box with no queued answer is reported to
// onUnexpected and answered by the answer that changes least; an answer that names no button
// of its box, and answers still queued when Clear is called, are reported to onFault.
void Enable(std::function<void(const Shown&)> onUnexpected, std::function<void(const QString&)> onFault = {});
void Disable();
bool IsEnabled();
// meanwhile runs while the box is open, before the answer is given: as another program may
// act while the user reads the question.
void QueueAnswer(Answer answer, std::function<void()> meanwhile = {});
int PendingAnswers();
const QList<Shown>& ShownBoxes();
void Clear();

} // namespace Testing

} // namespace MessageBox
