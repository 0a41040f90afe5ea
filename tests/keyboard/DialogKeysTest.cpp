#include "keyboard/KeyboardFixture.h"

#include "shell/frmMain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMenuBar>
#include <QTest>

namespace {

using DialogKeys = KeyboardFixture;

// The dialogs a user can leave, each by Esc: those shown inside the main window, the modal
// ones and the definitions window.
TEST_F(DialogKeys, EscClosesEveryDialog)
{
    for (const char* name : {"frmValidateConstituent", "frmNewChem2", "Chemicals", "TechSup", "frmDefWin"}) {
        const QString form = QString::fromLatin1(name);
        ChildForm* dialog = Forms::Show(form);
        ASSERT_NE(dialog, nullptr) << name;
        if (dialog->isWindow()) {
            ASSERT_TRUE(QTest::qWaitForWindowActive(dialog)) << name;
        }
        QApplication::processEvents();
        QWidget* focus = Focus();
        ASSERT_TRUE(focus && dialog->isAncestorOf(focus)) << name << " has not the keyboard: " << NameOf(focus).toStdString();
        Press(Qt::Key_Escape);
        EXPECT_EQ(Forms::Find(form), nullptr) << name << " stays open after Esc";
    }
    for (const char* name : {"frmAbout", "frmCities2"}) {
        InModal(QString::fromLatin1(name), [] { Press(Qt::Key_Escape); });
        Forms::Show(QString::fromLatin1(name));
        EXPECT_EQ(Forms::Find(QString::fromLatin1(name)), nullptr) << name;
    }
}

// Enter presses the button that has the keyboard, not the dialog's default button.
TEST_F(DialogKeys, EnterPressesTheFocusedButton)
{
    const struct {
        const char* form;
        int tabs;   // Tab presses from the first control to the button
        const char* button;
    } cases[] = {
        {"frmValidateConstituent", 2, "cmdCancel"},
        {"Chemicals", 4, "OKButton"},
        {"frmNewChem2", 37, "cmdCancel"},   // through the cells of both grids
    };
    for (const auto& c : cases) {
        ChildForm* dialog = Forms::Show(QString::fromLatin1(c.form));
        ASSERT_NE(dialog, nullptr) << c.form;
        QApplication::processEvents();
        for (int i = 0; i < c.tabs; ++i)
            Press(Qt::Key_Tab);
        ASSERT_EQ(Focus() ? Focus()->objectName() : QString(), QString::fromLatin1(c.button)) << c.form;
        Press(Qt::Key_Return);
        EXPECT_EQ(Forms::Find(QString::fromLatin1(c.form)), nullptr) << c.form << " stays open after Enter";
    }
    InModal("frmAbout", [] {
        ASSERT_EQ(NameOf(Focus()), "cmdOK \"&OK\"");
        Press(Qt::Key_Return);
    });
    Forms::Show("frmAbout");
}

// Alt with a letter of a control inside the main window presses the control, never a menu.
TEST_F(DialogKeys, NoControlOfAChildWindowSharesAnAltKeyWithTheMenus)
{
    QStringList menus;
    for (QAction* menu : main_->menuBar()->actions())
        menus << QKeySequence::mnemonic(menu->text()).toString();
    ASSERT_EQ(menus, QStringList({"Alt+F", "Alt+E", "Alt+O", "Alt+H"}));
    for (const char* name : {"frmValidateConstituent", "frmNewChem2", "Chemicals", "TechSup", "frmNewOptions"}) {
        ChildForm* dialog = Forms::Show(QString::fromLatin1(name));
        ASSERT_NE(dialog, nullptr) << name;
        EXPECT_TRUE(AltKeyFaults(dialog).isEmpty()) << name << ":\n" << AltKeyFaults(dialog).join('\n').toStdString();
        dialog->Unload();
        Settle();
    }
    // In the browser Alt+O is OK's no longer: it opens the Options menu, and O&K's Alt+K closes.
    Forms::Show("Chemicals");
    QApplication::processEvents();
    Alt(Qt::Key_K);
    EXPECT_EQ(Forms::Find("Chemicals"), nullptr);
}

// Alt+F and then Esc leave the menu bar: the keyboard is back on the page, and Down opens nothing.
TEST_F(DialogKeys, EscAfterAMenuGivesTheKeyboardBack)
{
    Forms::Show("Chemicals");
    QApplication::processEvents();
    QWidget* before = Focus();
    ASSERT_NE(before, nullptr);
    Alt(Qt::Key_F);
    ASSERT_NE(QApplication::activePopupWidget(), nullptr) << "Alt+F opens the File menu";
    Press(Qt::Key_Escape);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(Focus(), before) << "the keyboard is on " << NameOf(Focus()).toStdString();
    EXPECT_EQ(main_->menuBar()->activeAction(), nullptr) << "the bar keeps a menu current";
    Press(Qt::Key_Down);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "Down opened a menu of the bar";
}

} // namespace
