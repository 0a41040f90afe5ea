/*
 * Builds a QMessageBox from the caller's text, buttons, icon and optional captions, runs it
 * modally, and maps the pressed standard button back to an Answer. One process-wide TestHooks
 * record, reached through Hooks(), turns ShowBox from a plain exec() into a test run. In a test
 * run each box is recorded, and the next queued answer is pressed through ModalAnswer::Exec; with
 * an empty queue the least-changing default is pressed. Testing::Enable clears the queue, so
 * answers must be queued after it, and Clear reports any answers left unused.
 */
#include "platform/MessageBox.h"

#include "platform/ModalAnswer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QQueue>
#include <QStringList>

namespace MessageBox {

namespace {

// answers is consumed first-in, first-out, one entry per box shown; shown keeps every box in the
// order it appeared until Clear or Disable.
struct TestHooks {
    bool enabled = false;
    std::function<void(const Testing::Shown&)> onUnexpected;
    std::function<void(const QString&)> onFault;
    struct Queued {
        Answer answer;
        std::function<void()> meanwhile;
    };
    QQueue<Queued> answers;
    QList<Testing::Shown> shown;
};

TestHooks& Hooks()
{
    // A function-local static, built on first use, so every caller shares the same hooks.
    static TestHooks hooks;
    return hooks;
}

// The answer a box falls back to when nobody answers it: the one that changes least.
Answer SafeDefault(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok: return Answer::Ok;
    case Buttons::OkCancel: return Answer::Cancel;
    case Buttons::YesNo: return Answer::No;
    case Buttons::YesNoCancel: return Answer::Cancel;
    }
    // Reached only if buttons holds a value outside the four enumerators.
    return Answer::Ok;
}

QMessageBox::StandardButton StandardButton(Answer answer)
{
    switch (answer) {
    case Answer::Ok: return QMessageBox::Ok;
    case Answer::Cancel: return QMessageBox::Cancel;
    case Answer::Yes: return QMessageBox::Yes;
    case Answer::No: return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

QString AnswerName(Answer answer)
{
    switch (answer) {
    case Answer::Ok: return QStringLiteral("OK");
    case Answer::Cancel: return QStringLiteral("Cancel");
    case Answer::Yes: return QStringLiteral("Yes");
    case Answer::No: return QStringLiteral("No");
    }
    return QString();
}

// pressed is exec()'s result; any value that is not one of the four standard buttons falls back to
// the least-changing answer for the box's buttons.
Answer AnswerOf(int pressed, Buttons buttons)
{
    switch (pressed) {
    case QMessageBox::Ok: return Answer::Ok;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Cancel: return Answer::Cancel;
    default: return SafeDefault(buttons);
    }
}

// Goes to the test's onFault when one is set, otherwise only logs a warning.
void Fault(const QString& what)
{
    if (Hooks().onFault)
        Hooks().onFault(what);
    else
        qWarning("%s", qPrintable(what));
}

Answer ShowBox(const QString& text, Buttons buttons, const QString& title, Icon icon, const ButtonTexts* texts,
               QWidget* parent)
{
    const QString caption = title.isEmpty() ? QStringLiteral("ZELK") : title;
    // With no parent and no active window the box has no parent at all.
    QMessageBox box(parent ? parent : QApplication::activeWindow());
    box.setWindowTitle(caption);
    box.setText(text);
    switch (icon) {
    case Icon::None: break;
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    case Icon::Warning: box.setIcon(QMessageBox::Warning); break;
    case Icon::Critical: box.setIcon(QMessageBox::Critical); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
    }
    switch (buttons) {
    case Buttons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case Buttons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case Buttons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case Buttons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    if (texts) {
        for (const auto& [standard, label] : {std::pair{QMessageBox::Yes, texts->yes},
                                              std::pair{QMessageBox::No, texts->no},
                                              std::pair{QMessageBox::Cancel, texts->cancel}})
            if (QAbstractButton* button = box.button(standard); button && !label.isEmpty()) {
                // The style's Yes and No pictures would contradict captions that say more.
                button->setText(label);
                button->setIcon(QIcon());
            }
        // Set only when captions are given, e.g. YesNo defaults to No and YesNoCancel to Cancel.
        box.setDefaultButton(StandardButton(SafeDefault(buttons)));
    }

    TestHooks& hooks = Hooks();
    if (hooks.enabled) {
        const Testing::Shown shown{caption, text, buttons, texts ? *texts : ButtonTexts{}};
        hooks.shown.append(shown);
        // Used when the queue is empty: the least-changing answer with nothing run meanwhile.
        TestHooks::Queued queued{SafeDefault(buttons), {}};
        if (!hooks.answers.isEmpty())
            queued = hooks.answers.dequeue();
        else if (hooks.onUnexpected)
            hooks.onUnexpected(shown);
        // A queued Yes on an OkCancel box finds no Yes button: the fault is reported and Cancel is
        // pressed instead.
        QAbstractButton* press = box.button(StandardButton(queued.answer));
        if (!press) {
            Fault(QStringLiteral("The answer %1 names no button of the message box \"%2\": %3")
                      .arg(AnswerName(queued.answer), caption, text));
            press = box.button(StandardButton(SafeDefault(buttons)));
        }
        // queued is captured by reference, which holds because Exec returns only after the box's
        // event loop ends; meanwhile runs inside that loop, before the click.
        const int pressed = ModalAnswer::Exec(
            &box,
            [press, &queued] {
                if (queued.meanwhile)
                    queued.meanwhile();
                press->click();
            },
            Fault);
        return AnswerOf(pressed, buttons);
    }
    return AnswerOf(box.exec(), buttons);
}

} // namespace

Answer Show(const QString& text, Buttons buttons, const QString& title, Icon icon, QWidget* parent)
{
    return ShowBox(text, buttons, title, icon, nullptr, parent);
}

Answer Show(const QString& text, Buttons buttons, const QString& title, Icon icon, const ButtonTexts& texts,
            QWidget* parent)
{
    return ShowBox(text, buttons, title, icon, &texts, parent);
}

namespace Testing {

void Enable(std::function<void(const Shown&)> onUnexpected, std::function<void(const QString&)> onFault)
{
    TestHooks& hooks = Hooks();
    hooks.enabled = true;
    hooks.onUnexpected = std::move(onUnexpected);
    hooks.onFault = std::move(onFault);
    // Answers queued before Enable are dropped here.
    hooks.answers.clear();
    hooks.shown.clear();
}

void Disable()
{
    // Resets everything, including both callbacks, without reporting answers still queued; Clear
    // is the call that reports them.
    Hooks() = TestHooks{};
}

bool IsEnabled()
{
    return Hooks().enabled;
}

void QueueAnswer(Answer answer, std::function<void()> meanwhile)
{
    Hooks().answers.enqueue({answer, std::move(meanwhile)});
}

int PendingAnswers()
{
    return static_cast<int>(Hooks().answers.size());
}

const QList<Shown>& ShownBoxes()
{
    return Hooks().shown;
}

void Clear()
{
    // Leftover answers are reported by name, e.g. "Queued message box answers were never given:
    // Yes, Cancel", before both lists are emptied.
    if (!Hooks().answers.isEmpty()) {
        QStringList left;
        for (const TestHooks::Queued& queued : std::as_const(Hooks().answers))
            left << AnswerName(queued.answer);
        Fault(QStringLiteral("Queued message box answers were never given: ") + left.join(QStringLiteral(", ")));
    }
    Hooks().answers.clear();
    Hooks().shown.clear();
}

} // namespace Testing

} // namespace MessageBox
