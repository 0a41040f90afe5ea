#pragma once

#include "core/AnalysisState.h"
#include "platform/Forms.h"
#include "support/MainWindowFixture.h"
#include "support/TestProgramFolder.h"

#include <QStringList>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

#include <memory>

// The program on the shipped database with the feasibility library, the model program and
// the report templates, driven by the keyboard alone: every key goes where a keyboard's
// would, to the open menu or else to the control that has the keyboard.
class KeyboardFixture : public MainWindowFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Presses and releases one key, then lets what it started settle.
    static void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    static void Alt(int key) { Press(key, Qt::AltModifier); }
    // Types the text into whatever has the keyboard.
    static void Type(const QString& text);
    // The control that has the keyboard (null: none).
    static QWidget* Focus();
    static QString NameOf(const QWidget* widget);

    // Walks the window with Tab and then with Shift+Tab from its first control round to it
    // again: every control a user works must be reached (an option through its group),
    // each press must leave the control it starts from (a grid after its cells), and
    // the keyboard never rests on a container or outside the window. Returns the faults.
    static QStringList WalkFaults(ChildForm* window);

    // The Alt keys of the window's shown controls that a menu of the main window takes (for
    // a window inside it) or that two controls share.
    static QStringList AltKeyFaults(ChildForm* window);

    // Answers a modal window by the keys of answer once it has the keyboard: run before the
    // key that opens it. A window still open after the keys is a failure, and closed.
    static void InModal(const QString& form, std::function<void()> answer);

    // Waits, while events run, until done holds or the time runs out; false then.
    static bool WaitFor(const std::function<bool()>& done, int milliseconds = 120000);

    std::unique_ptr<TestProgramFolder> folder_;
};
