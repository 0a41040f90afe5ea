#include "platform/MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QQueue>

namespace MessageBox {

namespace {

struct TestHooks {
    bool enabled = false;
    std::function<void(const Testing::Shown&)> onUnexpected;
    struct Queued {
        Answer answer;
        std::function<void()> meanwhile;
    };
    QQueue<Queued> answers;
    QList<Testing::Shown> shown;
};

TestHooks& Hooks()
{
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

Answer ShowBox(const QString& text, Buttons buttons, const QString& title, Icon icon, const ButtonTexts* texts,
               QWidget* parent)
{
    const QString caption = title.isEmpty() ? QStringLiteral("ZELK") : title;
    TestHooks& hooks = Hooks();
    if (hooks.enabled) {
        const Testing::Shown shown{caption, text, buttons, texts ? *texts : ButtonTexts{}};
        hooks.shown.append(shown);
        if (hooks.answers.isEmpty()) {
            if (hooks.onUnexpected)
                hooks.onUnexpected(shown);
            return SafeDefault(buttons);
        }
        const TestHooks::Queued queued = hooks.answers.dequeue();
        if (queued.meanwhile)
            queued.meanwhile();
        return queued.answer;
    }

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
        box.setDefaultButton(StandardButton(SafeDefault(buttons)));
    }
    switch (box.exec()) {
    case QMessageBox::Ok: return Answer::Ok;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Cancel: return Answer::Cancel;
    default: return SafeDefault(buttons);
    }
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

void Enable(std::function<void(const Shown&)> onUnexpected)
{
    TestHooks& hooks = Hooks();
    hooks.enabled = true;
    hooks.onUnexpected = std::move(onUnexpected);
    hooks.answers.clear();
    hooks.shown.clear();
}

void Disable()
{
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
    Hooks().answers.clear();
    Hooks().shown.clear();
}

} // namespace Testing

} // namespace MessageBox
