#pragma once

#include <QMap>
#include <QString>

class QWidget;

// The program's help: a text help file of our own, shown in a help window of ours.
//
// File format (code page 1252, CR LF or LF line ends):
//   ZELK Help File                  first line, names the format
//   ; a comment line
//   #contents Title                 the contents topic
//   #topic 87 Title                 the topic for help context id 87
// A topic's body runs to the next "#" line: paragraphs are separated by empty lines,
// a line beginning "- " is a list item, and [[87|text]] links to topic 87.
namespace HelpViewer {

struct Topic {
    int contextId = -1;   // -1 for the contents topic
    QString title;
    QString body;
};

struct HelpFile {
    bool valid = false;
    Topic contents;
    QMap<int, Topic> topics;
};

HelpFile ReadHelpFile(const QString& path);

// The topic as HTML for the help window.
QString TopicHtml(const Topic& topic);

// Opens the help window at the contents topic; false (and nothing shown) when the
// file cannot be read.
bool ShowContents(const QString& helpFile);

// Opens the help window at the topic of contextId; an id without a topic shows the
// contents. False when the file cannot be read.
bool ShowTopic(const QString& helpFile, int contextId);

// The open help window, or null; and the context id it shows (-1 the contents).
QWidget* Window();
int ShownContextId();

} // namespace HelpViewer
