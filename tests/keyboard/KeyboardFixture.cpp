/*
 * Drives the program by simulated keys for the keyboard tests. SetUp fills a fresh program folder
 * with the built database, the library, the model executable and the report templates, then opens
 * the main window and waits until it is active. Press and Type deliver keys to whatever Qt reports
 * as taking input, then run pending events, so each call sees what the previous one caused.
 * InModal queues its answer on a timer before the opening key is pressed. WalkFaults and
 * AltKeyFaults inspect a child form and return readable fault lines, which callers can join and
 * report together.
 */
#include "keyboard/KeyboardFixture.h"

#include "shell/frmMain.h"
#include "tier2_site/InfiltrationFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTimer>

void KeyboardFixture::SetUp()
{
    // Each test gets its own folder; TearDown releases it only after the main window has closed.
    folder_ = std::make_unique<TestProgramFolder>(TestProgramFolder::Database::Built);
    InfiltrationFixture::InstallLibrary(*folder_);
    const QString built = TestProgramFolder::BuiltProgramFolder();
    ASSERT_TRUE(QFile::copy(built + QStringLiteral("/Run/KRUVASK_V2.EXE"), folder_->File("Run/KRUVASK_V2.EXE")));
    // Owner execute permission is set explicitly on the copied model program so it can be run from
    // the test folder.
    QFile(folder_->File("Run/KRUVASK_V2.EXE"))
        .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QDir templates(built + QStringLiteral("/Reports"));
    for (const QString& name : templates.entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(templates.filePath(name), folder_->File("Reports/" + name)));
    OpenMainWindow();
    main_->activateWindow();
    // Every later key goes to the active window, so SetUp stops here if the main window never
    // becomes active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(main_.get()));
}

void KeyboardFixture::TearDown()
{
    // Stray top-level windows such as previews or dialogs are closed before the main window;
    // ChildForm windows are skipped.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != main_.get() && window->isVisible() && !qobject_cast<ChildForm*>(window))
            window->close();
    CloseMainWindow();
    folder_.reset();
}

QWidget* KeyboardFixture::Focus()
{
    return QApplication::focusWidget();
}

QString KeyboardFixture::NameOf(const QWidget* widget)
{
    if (!widget)
        return QStringLiteral("nothing");
    // A widget without an object name is named by its class; buttons with text also get their
    // text, giving strings like cmdCancel "&Cancel".
    const QString name = widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                                        : widget->objectName();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget); button && !button->text().isEmpty())
        return name + QStringLiteral(" \"") + button->text() + QLatin1Char('"');
    return name;
}

void KeyboardFixture::Press(int key, Qt::KeyboardModifiers modifiers)
{
    // A closed dialog hands the keyboard back to the main window, as the window system does.
    if (!QApplication::activeWindow() && frmMain::Instance()) {
        frmMain::Instance()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(frmMain::Instance()));
    }
    // An open list takes the keys in its own view, as the window system hands them over.
    QWidget* target = QApplication::activePopupWidget();
    if (target && target->focusWidget())
        target = target->focusWidget();
    if (!target)
        target = QApplication::focusWidget();
    if (!target)
        target = QApplication::activeWindow();
    ASSERT_NE(target, nullptr) << "no window has the keyboard";
    // Key_Backtab is passed through unchanged, so callers pair it with Shift to mimic Shift+Tab.
    QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
    // A button's Alt key shows the button pressed for a moment before it clicks.
    if (modifiers & Qt::AltModifier)
        QTest::qWait(150);
    QApplication::processEvents();
    Settle();
}

void KeyboardFixture::Type(const QString& text)
{
    // Focus is read again before each character, so a character that moves the keyboard sends the
    // rest to the new control.
    for (const QChar c : text) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr) << "nothing has the keyboard";
        QTest::keyClicks(target, QString(c));
    }
    QApplication::processEvents();
}

void KeyboardFixture::InModal(const QString& form, std::function<void()> answer)
{
    // A zero-delay timer fires once an event loop runs, which for a modal window is inside its own
    // loop; the caller must therefore call InModal before the key that opens the window. The
    // window then has 5000 ms to appear.
    QTimer::singleShot(0, [form, answer] {
        const bool shown = WaitFor([form] { return Forms::Find(form) && Forms::Find(form)->isVisible(); }, 5000);
        ChildForm* window = Forms::Find(form);
        if (!shown || !window) {
            ADD_FAILURE() << form.toStdString() << " did not open";
            return;
        }
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window)) << form.toStdString();
        QApplication::processEvents();
        answer();
        // A form still open after the answer is unloaded, so the caller's modal wait returns and
        // the test continues.
        if (Forms::Find(form) == window) {
            ADD_FAILURE() << form.toStdString() << " stayed open; the keyboard was on " << NameOf(Focus()).toStdString();
            window->Unload();
        }
    });
}

bool KeyboardFixture::WaitFor(const std::function<bool()>& done, int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    // Polls every 20 ms; with the default 120000 ms this allows about 6000 checks.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(20);
        Settle();
    }
    return true;
}

namespace {

// The options that form one group with option: arrows move between them.
QList<QWidget*> GroupOf(QRadioButton* option)
{
    QList<QWidget*> group;
    // The group is the explicit QButtonGroup, or else the auto-exclusive sibling options under the
    // same parent that belong to no group.
    if (const QButtonGroup* buttons = option->group()) {
        for (QAbstractButton* button : buttons->buttons())
            group << button;
    } else {
        for (QRadioButton* sibling : option->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
            if (sibling->autoExclusive() && !sibling->group())
                group << sibling;
    }
    return group;
}

// Tab presses a control may keep: a grid one for each of its cells.
int CellsOf(const QWidget* widget)
{
    // A grid may keep the keyboard once per cell, for example 12 presses for 3 rows and 4 columns.
    if (const auto* grid = qobject_cast<const QTableView*>(widget))
        return grid->model()->rowCount() * grid->model()->columnCount();
    return 0;
}

// Where a walk starts: the first control Tab reaches, past the window's tabs.
QWidget* FirstControl(QWidget* window)
{
    // Follows the focus chain from the window until it comes back to it; tab bars and widgets with
    // a focus proxy are passed over.
    for (QWidget* widget = window->nextInFocusChain(); widget && widget != window; widget = widget->nextInFocusChain())
        if (window->isAncestorOf(widget) && widget->isVisible() && widget->isEnabled() &&
            (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy() && !qobject_cast<QTabBar*>(widget))
            return widget;
    return nullptr;
}

// A frame or panel that only holds controls: resting on it shows the user nothing.
bool IsContainer(const QWidget* widget)
{
    // Exact class names are compared, so subclasses such as QLabel, itself a QFrame, are not
    // treated as containers.
    const QByteArray type = widget->metaObject()->className();
    return type == "QWidget" || type == "QFrame" || type == "QGroupBox" || type == "QScrollArea" ||
           type == "QStackedWidget" || qobject_cast<const ChildForm*>(widget) != nullptr;
}

} // namespace

QStringList KeyboardFixture::WalkFaults(ChildForm* window)
{
    QStringList faults;
    QList<QWidget*> controls;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        // Candidates must take focus, be shown and enabled, sit in the same top-level window and
        // not be mere containers.
        if (widget->isVisible() && widget->isEnabled() && widget->focusPolicy() != Qt::NoFocus &&
            !widget->focusProxy() && widget->window() == window->window() && !IsContainer(widget))
            controls << widget;
    }
    QWidget* first = FirstControl(window);
    if (!first)
        return {QStringLiteral("no control takes the keyboard")};
    // The press budget is 4, plus 2 per control, plus grid cells; three buttons and a 3 by 4 grid
    // give 4 + 8 + 12 = 24.
    int budget = 4;
    for (const QWidget* control : std::as_const(controls))
        budget += 2 + CellsOf(control);

    QList<QWidget*> reached;
    for (const bool forward : {true, false}) {
        // Each direction starts from the same first control, and reached collects controls from
        // both walks.
        first->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        QApplication::processEvents();
        if (Focus() != first) {
            faults << QStringLiteral("%1 does not take the keyboard").arg(NameOf(first));
            return faults;
        }
        const QString key = forward ? QStringLiteral("Tab") : QStringLiteral("Shift+Tab");
        QWidget* at = first;
        int kept = 0;
        bool round = false;
        for (int press = 0; press < budget && !round; ++press) {
            Press(forward ? Qt::Key_Tab : Qt::Key_Backtab, forward ? Qt::NoModifier : Qt::ShiftModifier);
            QWidget* now = Focus();
            if (!now || !window->isAncestorOf(now) || !now->isVisible()) {
                faults << QStringLiteral("%1 from %2 goes to %3, outside the window's controls")
                              .arg(key, NameOf(at), NameOf(now));
                return faults;
            }
            if (IsContainer(now))
                faults << QStringLiteral("%1 from %2 rests on the empty %3").arg(key, NameOf(at), NameOf(now));
            if (now == at) {
                // A press that leaves the keyboard where it was is allowed once per grid cell; for
                // any other control the first such press is a fault.
                if (++kept > CellsOf(at)) {
                    faults << QStringLiteral("%1 never leaves %2").arg(key, NameOf(at));
                    return faults;
                }
                continue;
            }
            kept = 0;
            at = now;
            // Arriving back at the first control ends the walk for that direction.
            round = now == first;
            if (!reached.contains(now))
                reached << now;
        }
        if (!round)
            faults << QStringLiteral("%1 does not come round to %2").arg(key, NameOf(first));
    }
    for (QWidget* control : std::as_const(controls)) {
        if (reached.contains(control))
            continue;
        // An option is reached with its group: the arrows move within it.
        if (auto* option = qobject_cast<QRadioButton*>(control)) {
            const QList<QWidget*> group = GroupOf(option);
            // An option counts as reached when any member of its group was, because the arrow keys
            // move within the group.
            if (std::any_of(group.cbegin(), group.cend(), [&reached](QWidget* o) { return reached.contains(o); }))
                continue;
        }
        faults << QStringLiteral("Tab never reaches %1").arg(NameOf(control));
    }
    return faults;
}

QStringList KeyboardFixture::AltKeyFaults(ChildForm* window)
{
    QStringList menus;
    // Menu keys only matter for a form shown inside the main window, whose menu bar would
    // otherwise compete for them.
    if (!window->isWindow() && frmMain::Instance())
        for (QAction* menu : frmMain::Instance()->menuBar()->actions())
            menus << QKeySequence::mnemonic(menu->text()).toString();
    QStringList faults;
    QHash<QString, QString> taken;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        QString text;
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            text = button->text();
        else if (const auto* label = qobject_cast<const QLabel*>(widget); label && label->buddy())
            text = label->text();
        // The mnemonic of text such as "&Cancel" is Alt+C; text without an ampersand gives an
        // empty key and is skipped.
        const QString key = QKeySequence::mnemonic(text).toString();
        if (key.isEmpty() || !widget->isVisible())
            continue;
        if (menus.contains(key))
            faults << QStringLiteral("%1 takes %2, a menu's key").arg(NameOf(widget), key);
        if (taken.contains(key))
            faults << QStringLiteral("%1 and %2 share %3").arg(taken.value(key), NameOf(widget), key);
        // Later owners overwrite earlier ones, so a third control sharing a key is reported
        // against the second.
        taken.insert(key, NameOf(widget));
    }
    return faults;
}
