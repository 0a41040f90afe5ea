/*
 * Exercises the reference windows: the definitions window frmDefWin with its list and the
 * definition tables held in zelk::Display, the Technical Support text, the ReadMe shipped in the
 * program folder, and the About box with its System Information button. SetUp opens the main
 * window and clears the MessageBox recorder, so only boxes shown by the current test are counted.
 * SystemInformationTest writes registry.ini into the test folder for frmAbout's registry lookup.
 * It also writes small shell scripts that touch a "started" file when run, so a test can tell
 * which program the button launched.
 */
#include "core/Display.h"
#include "platform/DisplayWindows.h"
#include "platform/Forms.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "platform/Twips.h"
#include "intro/frmAbout.h"
#include "shell/frmMain.h"
#include "support/MainWindowFixture.h"
#include "support/TestProgramFolder.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class ReferenceWindowsTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        // The fixture does not open the main window by itself here, so SetUp must do so before any
        // form is shown.
        OpenMainWindow();
        MessageBox::Testing::Clear();
    }

    TestProgramFolder folder_;
};

TEST_F(ReferenceWindowsTest, DefinitionsList)
{
    ChildForm* window = Forms::Show(QStringLiteral("frmDefWin"));
    auto* list = window->findChild<QComboBox*>(QStringLiteral("cmbDefList"));
    auto* text = window->findChild<QPlainTextEdit*>(QStringLiteral("txtDefinitions"));
    // A fresh window shows the bare caption, the list's prompt and an empty body.
    EXPECT_EQ(window->Caption(), QStringLiteral("Definition"));
    EXPECT_EQ(list->currentText(), QStringLiteral("Choose a definition"));
    EXPECT_TRUE(text->toPlainText().isEmpty());
    EXPECT_EQ(window->HelpContextId(), 126);

    QStringList entries;
    for (int i = 0; i < list->count(); ++i)
        entries << list->itemText(i);
    // The 24 titles come in alphabetical order regardless of case ("Waste Type" before "WMU") and
    // match the 24 filled positions checked in DefinitionPositions.
    EXPECT_EQ(entries, QStringList({"Aquifer Thickness", "Area", "Decay Rate", "Depth", "Depth of WMU Base",
                                    "Depth to Water Table", "Distance to Monitoring Well", "Ground-water pH",
                                    "Hydraulic Conductivity", "Leachate", "Location", "Operational Life",
                                    "Organic Carbon Distribution Coefficient (Koc)", "Ponding Depth",
                                    "Regional Hydraulic Gradient", "Regional Infiltration Rate", "Sludge Thickness",
                                    "Soil Type", "Soil-Water Partition Coefficient", "Subsurface Environment",
                                    "Surface Water Body", "Waste Type", "WMU", "WMU Infiltration Rate"}));

    // The text field takes no typing and looks nothing up, Enter included.
    QTest::keyClicks(list->lineEdit(), "Area");
    QTest::keyClick(list->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(list->currentText(), QStringLiteral("Choose a definition"));
    EXPECT_TRUE(text->toPlainText().isEmpty());
    EXPECT_EQ(window->Caption(), QStringLiteral("Definition"));

    const int wmu = list->findText(QStringLiteral("WMU"));
    list->setCurrentIndex(wmu);
    // setCurrentIndex alone does not emit activated, so the signal is sent by hand, as a user's
    // pick would send it.
    emit list->activated(wmu);
    EXPECT_EQ(list->currentText(), QStringLiteral("WMU"));
    EXPECT_EQ(window->Caption(), QStringLiteral("Definition - WMU"));
    EXPECT_EQ(text->toPlainText(),
              QStringLiteral("This program applies to 4 types of Industrial Subtitle-D (non-hazardous) Waste "
                             "Management Units:\n\n\tLandfills\n\tWaste Piles\n\tSurface Impoundments\n\tLand "
                             "Application Units"));

    // Done unloads the window, and showing it again starts blank, so no choice carries over.
    window->findChild<QPushButton*>(QStringLiteral("btnDone"))->click();
    Settle();
    EXPECT_EQ(Forms::Find(QStringLiteral("frmDefWin")), nullptr);
    window = Forms::Show(QStringLiteral("frmDefWin"));
    EXPECT_EQ(window->Caption(), QStringLiteral("Definition"));
    EXPECT_TRUE(window->findChild<QPlainTextEdit*>(QStringLiteral("txtDefinitions"))->toPlainText().isEmpty());

    // Esc closes the window, from the list and from the text alike.
    for (const char* name : {"cmbDefList", "txtDefinitions"}) {
        window = Forms::Show(QStringLiteral("frmDefWin"));
        auto* control = window->findChild<QWidget*>(QString::fromLatin1(name));
        // A combo box takes keys in its line edit; any other control takes them in its focus
        // proxy, if it has one.
        QWidget* target = control->focusProxy() ? control->focusProxy() : control;
        if (auto* combo = qobject_cast<QComboBox*>(control))
            target = combo->lineEdit();
        QTest::keyClick(target, Qt::Key_Escape);
        Settle();
        EXPECT_EQ(Forms::Find(QStringLiteral("frmDefWin")), nullptr) << name;
    }
}

TEST_F(ReferenceWindowsTest, DefinitionPositions)
{
    // Only loaded, not shown; loading is enough for the tables to be filled.
    ChildForm* window = Forms::Load(QStringLiteral("frmDefWin"));
    ASSERT_NE(window, nullptr);
    const QStringList& titles = zelk::Display::DefinitionTitles();
    const QStringList& texts = zelk::Display::DefinitionTexts();
    ASSERT_EQ(titles.size(), 30);
    int definitions = 0;
    for (int position = 0; position < 30; ++position) {
        SCOPED_TRACE(position);
        // The 30 slots: 0 and 3 are headings, 7, 11, 20 and 21 are empty, and the remaining 24
        // hold definitions.
        const bool heading = position == 0 || position == 3;
        const bool empty = position == 7 || position == 11 || position == 20 || position == 21;
        if (heading) {
            EXPECT_EQ(titles[position], QStringLiteral("Title"));
            EXPECT_EQ(texts[position], QStringLiteral("No definition, this is only a heading."));
        } else if (empty) {
            EXPECT_TRUE(titles[position].isEmpty());
            EXPECT_TRUE(texts[position].isEmpty());
        } else {
            ++definitions;
            EXPECT_FALSE(texts[position].isEmpty());
            EXPECT_FALSE(texts[position].endsWith('\n')) << "no text ends with a line break";
            // The pattern matches any LF preceded by something other than CR, so every line break
            // must be CR LF.
            EXPECT_FALSE(texts[position].contains(QRegularExpression(QStringLiteral("[^\r]\n"))))
                << "lines are separated by CR LF";
        }
    }
    EXPECT_EQ(definitions, 24);
    // The trailing space of text 10 is kept exactly as it is.
    EXPECT_TRUE(texts[10].endsWith(QStringLiteral("ground-water well. ")));
    // Text 24 ends with tab-indented lines whose spacing lines up the equals signs.
    EXPECT_TRUE(texts[24].endsWith(QStringLiteral("\r\n\tLand Application Unit   = 20 years\r\n\tWaste Pile          "
                                                  "= 40 years\r\n\tSurface Impoundment = 50 years")));
}

TEST_F(ReferenceWindowsTest, ShowDefinitionLoadsTheWindowFirst)
{
    // Both tables are emptied to 30 blank slots; the Soil Type caption and text seen afterwards
    // show that ShowDefinition loads the window, which fills them before position 17 is read.
    zelk::Display::DefinitionTitles() = QStringList(30);
    zelk::Display::DefinitionTexts() = QStringList(30);
    zelk::Display::ShowDefinition(17);
    ChildForm* window = Forms::Find(QStringLiteral("frmDefWin"));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->Caption(), QStringLiteral("Definition - Soil Type"));
    EXPECT_TRUE(window->findChild<QPlainTextEdit*>(QStringLiteral("txtDefinitions"))
                    ->toPlainText()
                    .startsWith(QStringLiteral("In order to assign an appropriate recharge rate")));
    // ShowDefinition also selects the matching title in the list.
    EXPECT_EQ(window->findChild<QComboBox*>(QStringLiteral("cmbDefList"))->currentText(), QStringLiteral("Soil Type"));
}

TEST_F(ReferenceWindowsTest, DefinitionsWindowLayout)
{
    ChildForm* window = Forms::Show(QStringLiteral("frmDefWin"));
    window->resize(Twips::ToPixels(3000), Twips::ToPixels(3000));
    // A 3000 by 3000 twip resize is held at a minimum of 3960 by 4950, with 15 twips of rounding
    // slack.
    EXPECT_GE(window->WidthTwips(), 3960 - 15);
    EXPECT_GE(window->HeightTwips(), 4950 - 15);

    window->resize(Twips::ToPixels(6000), Twips::ToPixels(8000));
    const int height = window->HeightTwips();
    auto* text = window->findChild<QPlainTextEdit*>(QStringLiteral("txtDefinitions"));
    auto* done = window->findChild<QPushButton*>(QStringLiteral("btnDone"));
    // The text box takes 70 percent of the height; at 8000 twips that is about 5600. Done sits 240
    // twips below it, and the text is 300 twips narrower than the window.
    EXPECT_NEAR(Twips::FromPixels(text->height()), height * 0.7, 20);
    EXPECT_NEAR(Twips::FromPixels(done->y() - text->geometry().bottom() - 1), 240, 20);
    EXPECT_NEAR(Twips::FromPixels(text->width()), window->WidthTwips() - 300, 20);
}

TEST_F(ReferenceWindowsTest, TechnicalSupportText)
{
    ChildForm* window = Forms::Show(QStringLiteral("TechSup"));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Caption(), QStringLiteral("Technical Support"));
    const QStringList lines =
        window->findChild<QPlainTextEdit*>(QStringLiteral("Text1"))->toPlainText().split('\n');
    // Splitting on LF gives 15 lines: blank lines at 1, 3, 5 and 11, and tab-indented contact
    // lines.
    ASSERT_EQ(lines.size(), 15);
    EXPECT_EQ(lines[0], QStringLiteral("For detailed information regarding function limitations, installation issues, "
                                       "and known problems, please refer to the ReadMe.pdf file in the software "
                                       "program folder. "));
    EXPECT_EQ(lines[4], QStringLiteral("Anyone with a technical question about this software should contact:"));
    for (int i : {1, 3, 5, 11})
        EXPECT_TRUE(lines[i].isEmpty()) << i;
    for (int i : {6, 7, 8, 9, 10, 12, 13, 14})
        EXPECT_TRUE(lines[i].startsWith('\t')) << i;
    EXPECT_TRUE(lines[12].startsWith(QStringLiteral("\tPhone:  ")));
    EXPECT_TRUE(lines[13].startsWith(QStringLiteral("\tFax  :  ")));
    EXPECT_TRUE(lines[14].startsWith(QStringLiteral("\temail:  ")));

    window->ResizeTwips(9000, 7000);
    auto* text = window->findChild<QPlainTextEdit*>(QStringLiteral("Text1"));
    auto* done = window->findChild<QPushButton*>(QStringLiteral("Command1"));
    EXPECT_EQ(done->text(), QStringLiteral("&Done"));
    EXPECT_NEAR(Twips::FromPixels(text->width()), 9000 - 180, 20);
    // Done is centred: its left edge plus half of its 1290 width equals (9000 - 60) / 2 = 4470, so
    // the left edge is about 3825.
    EXPECT_NEAR(Twips::FromPixels(done->x()) + 1290 / 2, (9000 - 60) / 2, 20);
}

TEST_F(ReferenceWindowsTest, ReadMeShipsInTheProgramFolder)
{
    const QString readMe = TestProgramFolder::BuiltProgramFolder() + QStringLiteral("/ReadMe.pdf");
    QFile file(readMe);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << readMe.toStdString();
    // Only the first five bytes are read, to check the PDF signature.
    EXPECT_TRUE(file.read(5) == "%PDF-");
}

TEST_F(ReferenceWindowsTest, AboutBox)
{
    auto* about = qobject_cast<frmAbout*>(Forms::Load(QStringLiteral("frmAbout")));
    ASSERT_NE(about, nullptr);
    // The caption keeps a trailing space.
    EXPECT_EQ(about->Caption(), QStringLiteral("About "));
    EXPECT_EQ(about->findChild<QLabel*>(QStringLiteral("lblTitle"))->text(), QStringLiteral("Zelkwerk (ZELK)"));
    EXPECT_EQ(about->findChild<QLabel*>(QStringLiteral("lblVersion"))->text(), QStringLiteral("Version 1.0"));
    // The warning reads whole and both buttons show their captions.
    const auto* disclaimer = about->findChild<QLabel*>(QStringLiteral("lblDisclaimer"));
    // heightForWidth no greater than the height means the wrapped warning fits without cutting;
    // its right edge must stay left of OK.
    EXPECT_LE(disclaimer->heightForWidth(disclaimer->width()), disclaimer->height());
    EXPECT_LE(disclaimer->geometry().right(), about->findChild<QPushButton*>(QStringLiteral("cmdOK"))->x());
    for (const char* name : {"cmdOK", "cmdSysInfo"}) {
        const auto* button = about->findChild<QPushButton*>(QString::fromLatin1(name));
        EXPECT_GE(button->width(), button->sizeHint().width()) << name;
        EXPECT_LE(button->geometry().right(), about->width()) << name;
    }
    const QString warning = disclaimer->text();
    EXPECT_TRUE(warning.startsWith(QStringLiteral("Warning: We strongly encourage users to review the")));
    EXPECT_TRUE(warning.endsWith(QStringLiteral("for a description of the model and a discussion of key parameters "
                                                "and some critical issues that affect modeling results.")));
    about->show();
    // Esc unloads the box just as OK does.
    QTest::keyClick(about, Qt::Key_Escape);
    Settle();
    EXPECT_EQ(Forms::Find(QStringLiteral("frmAbout")), nullptr) << "Esc closes like OK";
}

// Writes the registry file; the program starts a script that leaves a mark when run.
class SystemInformationTest : public ReferenceWindowsTest {
protected:
    // Each call overwrites registry.ini, so a case sees only the entries it writes.
    void Register(const QString& entries) const
    {
        folder_.WriteFile(QStringLiteral("registry.ini"), entries.toUtf8());
    }
    // The script touches "started" next to itself; without the owner execute bit it cannot be run.
    // The absolute path is returned.
    QString MakeProgram(const QString& relative, bool executable) const
    {
        folder_.WriteFile(relative, "#!/bin/sh\ntouch \"$(dirname \"$0\")/started\"\n");
        QFile::setPermissions(folder_.File(relative),
                              executable ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                         : QFile::ReadOwner | QFile::WriteOwner);
        return folder_.File(relative);
    }
    bool Started(const QString& folder) const
    {
        const QString mark = folder_.File(folder + QStringLiteral("/started"));
        // Starting a process is asynchronous, so the mark is polled up to 100 times at 20 ms,
        // about two seconds in all.
        for (int i = 0; i < 100 && !QFileInfo::exists(mark); ++i)
            QTest::qWait(20);
        return QFileInfo::exists(mark);
    }
};

TEST_F(SystemInformationTest, RegistryBranches)
{
    // The first key's PATH names the program file itself; the second key names a folder in which
    // MSINFO32.EXE is looked for.
    const QString first = QStringLiteral("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO]\n\"PATH\"=\"%1\"\n");
    const QString second =
        QStringLiteral("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools Location]\n\"MSINFO\"=\"%1\"\n");
    const QString unavailable = QStringLiteral("System Information Is Unavailable At This Time");

    struct Case {
        const char* name;
        QString registry;
        const char* startedIn;   // folder whose program must have run; null: none
        QString message;         // empty: no message
    };
    // Folder "one" holds sysinfo but no MSINFO32.EXE, so pointing the second key at it counts as a
    // missing program.
    const QString tool = MakeProgram(QStringLiteral("one/sysinfo"), true);
    const QString secondProgram = MakeProgram(QStringLiteral("two/MSINFO32.EXE"), true);
    const QString notRunnable = MakeProgram(QStringLiteral("three/sysinfo"), false);
    // When the first key is present it wins, even if the file it names is missing; only without
    // the first key is the second consulted.
    const Case cases[] = {
        {"first key names the program", first.arg(tool) + second.arg(folder_.File("two")), "one", {}},
        {"first key present: the second is not consulted, a missing file is unavailable",
         first.arg(folder_.File("one/missing")) + second.arg(folder_.File("two")), nullptr, unavailable},
        {"only the second key, program in its folder", second.arg(folder_.File("two")), "two", {}},
        {"only the second key, program missing", second.arg(folder_.File("one")), nullptr, unavailable},
        {"no key at all", QString(), nullptr, unavailable},
        {"a value over 1024 bytes counts as missing", first.arg(QString(1100, 'x')), nullptr, unavailable},
        {"a program that cannot start is reported", first.arg(notRunnable), nullptr,
         QStringLiteral("The System Information program could not be started:\r\n") + notRunnable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBox::Testing::Clear();
        // Old marks are removed so that Started sees only a program run by this case.
        for (const char* folder : {"one", "two"})
            QFile::remove(folder_.File(QString::fromLatin1(folder) + QStringLiteral("/started")));
        Register(c.registry);
        if (!c.message.isEmpty())
            MessageBox::Testing::QueueAnswer(MessageBox::Answer::Ok);

        auto* about = qobject_cast<frmAbout*>(Forms::Load(QStringLiteral("frmAbout")));
        ASSERT_NE(about, nullptr);
        // The box is only loaded, not shown, when the button is clicked.
        about->findChild<QPushButton*>(QStringLiteral("cmdSysInfo"))->click();

        if (c.message.isEmpty()) {
            EXPECT_TRUE(MessageBox::Testing::ShownBoxes().isEmpty());
        } else {
            ASSERT_EQ(MessageBox::Testing::ShownBoxes().size(), 1);
            EXPECT_EQ(MessageBox::Testing::ShownBoxes()[0].text, c.message);
            EXPECT_EQ(MessageBox::Testing::ShownBoxes()[0].title, QStringLiteral("ZELK"));
        }
        if (c.startedIn) {
            EXPECT_TRUE(Started(QString::fromLatin1(c.startedIn)));
        }
        // Success, an unavailable tool and a failed start all leave the About box loaded.
        EXPECT_EQ(Forms::Find(QStringLiteral("frmAbout")), about) << "the About box stays open";
        about->Unload();
        Settle();
    }
}

TEST_F(SystemInformationTest, GetKeyValue)
{
    // Covers a comment line, escaped backslashes and quotes, a dword, a hex blob, values of 1023
    // and 1024 characters, and a second root holding the same key.
    Register(QStringLiteral("; comment\n"
                            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Test]\n"
                            "\"Text\"=\"C:\\\\Tools\\\\a \\\"b\\\"\"\n"
                            "\"Count\"=dword:0000001f\n"
                            "\"Blob\"=hex:01,02\n"
                            "\"Limit\"=\"%1\"\n"
                            "\"Over\"=\"%2\"\n"
                            "[HKEY_CURRENT_USER\\SOFTWARE\\Test]\n"
                            "\"Text\"=\"user\"\n")
                 .arg(QString(1023, 'a'), QString(1024, 'b')));
    struct Case {
        uint32_t root;
        const char* key;
        const char* value;
        bool found;
        QString expected;
    };
    // Key and value names match regardless of case. dword:0000001f reads as 31. A hex value
    // reports found yet leaves the output untouched. 1023 characters are accepted, while 1024
    // count as missing. Every miss clears the output.
    const Case cases[] = {
        {Registry::HKeyLocalMachine, "SOFTWARE\\Test", "Text", true, QStringLiteral("C:\\Tools\\a \"b\"")},
        {Registry::HKeyLocalMachine, "software\\test", "TEXT", true, QStringLiteral("C:\\Tools\\a \"b\"")},
        {Registry::HKeyCurrentUser, "SOFTWARE\\Test", "Text", true, QStringLiteral("user")},
        {Registry::HKeyLocalMachine, "SOFTWARE\\Test", "Count", true, QStringLiteral("31")},
        {Registry::HKeyLocalMachine, "SOFTWARE\\Test", "Blob", true, QStringLiteral("as passed")},
        {Registry::HKeyLocalMachine, "SOFTWARE\\Test", "Limit", true, QString(1023, 'a')},
        {Registry::HKeyLocalMachine, "SOFTWARE\\Test", "Over", false, QString()},
        {Registry::HKeyLocalMachine, "SOFTWARE\\Test", "Missing", false, QString()},
        {Registry::HKeyLocalMachine, "SOFTWARE\\Other", "Text", false, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.value);
        // The seed shows whether GetKeyValue wrote to the output, as with the hex case that keeps
        // it.
        QString value = QStringLiteral("as passed");
        EXPECT_EQ(frmAbout::GetKeyValue(c.root, QString::fromLatin1(c.key), QString::fromLatin1(c.value), value),
                  c.found);
        EXPECT_EQ(value, c.expected);
    }
}

} // namespace
