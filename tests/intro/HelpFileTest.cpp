/*
 * Tests reading a help file and the viewer window that shows it. The first test loads the help
 * file built with the program. It requires each listed context id to have a titled topic with a
 * body of over 80 characters and a link in the contents. It also requires every link in any topic
 * or in the contents to lead to an existing topic. The second test writes a small file to check
 * the format's parsing rules, then drives the window.
 */
#include "platform/HelpViewer.h"
#include "support/TestProgramFolder.h"

#include <QRegularExpression>
#include <QTextBrowser>
#include <gtest/gtest.h>

namespace {

TEST(HelpFileTest, EveryWindowsContextIdHasATopic)
{
    const HelpViewer::HelpFile file =
        HelpViewer::ReadHelpFile(TestProgramFolder::BuiltProgramFolder() + QStringLiteral("/ZELKHELP.hlp"));
    ASSERT_TRUE(file.valid);
    EXPECT_FALSE(file.contents.body.trimmed().isEmpty());
    const int ids[] = {20,  84,  85,  87,  88,  89,  90,  91,  92,  103, 104, 105, 106, 107,
                       108, 109, 110, 111, 112, 113, 114, 116, 117, 118, 123, 125, 126};
    for (int id : ids) {
        // Tags each failure with the id being checked.
        SCOPED_TRACE(id);
        ASSERT_TRUE(file.topics.contains(id));
        EXPECT_FALSE(file.topics[id].title.isEmpty());
        EXPECT_GT(file.topics[id].body.trimmed().size(), 80);
        EXPECT_TRUE(file.contents.body.contains(QStringLiteral("[[%1|").arg(id))) << "listed in the contents";
    }
    // Every link leads to a topic.
    for (const HelpViewer::Topic& topic : file.topics.values() + QList<HelpViewer::Topic>{file.contents}) {
        // Captures the number in each "[[number|" link; the contents are scanned along with the
        // topics.
        for (auto it = QRegularExpression(QStringLiteral(R"(\[\[(\d+)\|)")).globalMatch(topic.body); it.hasNext();)
            EXPECT_TRUE(file.topics.contains(it.next().captured(1).toInt())) << topic.title.toStdString();
    }
}

TEST(HelpFileTest, FormatAndWindow)
{
    TestProgramFolder folder;
    // The file holds a header line, a ";" comment, a contents title with one link, and topic 7.
    // That topic has markup characters in its title, two lines of one paragraph, a blank line and
    // two "- " items.
    folder.WriteFile(QStringLiteral("help.hlp"), "ZELK Help File\r\n; comment\r\n#contents All Topics\r\n"
                                                 "See [[7|seven]].\r\n#topic 7 Seven <b>\r\nFirst line\r\ngoes on.\r\n"
                                                 "\r\n- item one\r\n- item two\r\n");
    const HelpViewer::HelpFile file = HelpViewer::ReadHelpFile(folder.File(QStringLiteral("help.hlp")));
    ASSERT_TRUE(file.valid);
    EXPECT_EQ(file.contents.title, QStringLiteral("All Topics"));
    const QString html = HelpViewer::TopicHtml(file.topics[7]);
    // The title is escaped, the paragraph's lines join with a space, and the dash lines become one
    // list.
    EXPECT_TRUE(html.contains(QStringLiteral("<h2>Seven &lt;b&gt;</h2>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<p>First line goes on.</p>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<ul><li>item one</li><li>item two</li></ul>")));
    EXPECT_TRUE(HelpViewer::TopicHtml(file.contents).contains(QStringLiteral("<a href=\"topic:7\">seven</a>")));

    // A missing file shows nothing and opens no window.
    EXPECT_FALSE(HelpViewer::ShowContents(folder.File(QStringLiteral("missing.hlp"))));
    EXPECT_EQ(HelpViewer::Window(), nullptr);
    ASSERT_TRUE(HelpViewer::ShowTopic(folder.File(QStringLiteral("help.hlp")), 99));
    // An id with no topic still opens the window, showing the contents.
    EXPECT_EQ(HelpViewer::ShownContextId(), -1) << "an id without a topic shows the contents";
    auto* text = HelpViewer::Window()->findChild<QTextBrowser*>(QStringLiteral("HelpText"));
    // Emitting the browser's anchorClicked signal acts as a click on the topic link, which must
    // show topic 7.
    emit text->anchorClicked(QUrl(QStringLiteral("topic:7")));
    EXPECT_EQ(HelpViewer::ShownContextId(), 7);
    // The window is deleted so no later test finds one already open.
    delete HelpViewer::Window();
}

} // namespace
