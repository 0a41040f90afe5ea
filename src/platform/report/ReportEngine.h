#pragma once

#include "core/WorkDeadline.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QWidget;

#include <vector>

namespace Report {
class Document;
struct Block;
}

// Prints a report template (reports/README.md) with its subreports. The caller gives the
// settings one by one, as a report control takes them, and keeps them until Reset; the
// print action then builds the report from the template, the data files and the formulas
// and shows it in a preview window of its own.
class ReportEngine : public QObject {
    Q_OBJECT

public:
    // The settings of the main report or of one subreport.
    struct Section {
        QString name;                  // empty for the main report
        QMap<int, QString> dataFiles;  // by slot
        QMap<int, QString> formulas;   // formula texts by slot
    };

    explicit ReportEngine(QObject* parent = nullptr);
    ~ReportEngine() override;

    // Clears every setting; the main report is the one being changed.
    void Reset();
    void SetWindowState(Qt::WindowState state);
    void SetWindowTitle(const QString& title);
    // Slot 0 is the database the main report, or the subreport chosen last, reads.
    void SetDataFile(int slot, const QString& path);
    // A formula text "Name = 'value'" for the main report or the subreport chosen last.
    void SetFormula(int slot, const QString& text);
    void SetReportFile(const QString& path);
    // The data files and formulas set after this apply to the named subreport (case counts).
    void SetSubreportToChange(const QString& name);

    // Builds the report and shows it in a new preview window, which replaces the one this
    // engine showed before. False when the report cannot be built: nothing is shown, and
    // LastError() says why.
    bool PrintToWindow();
    // Builds the report without showing it (its plain text, its pages), within the bounds
    // of reports/README.md.
    bool Build();
    // Reads the template and the data files into what the report prints, without laying
    // it out: the first half of Build.
    bool Read(std::vector<Report::Block>* blocks);
    // Builds the report and writes it as a PDF file.
    bool ExportPdf(const QString& path);
    QString LastError() const { return lastError_; }

    Qt::WindowState WindowState() const { return windowState_; }
    QString WindowTitle() const { return windowTitle_; }
    QString ReportFile() const { return reportFile_; }
    const Section& MainReport() const { return main_; }
    // The subreports in the order they were first chosen.
    const QList<Section>& Subreports() const { return subreports_; }

    // The report last built: its lines (table cells separated by tabs) and pages.
    QString PlainText() const;
    int PageCount() const;
    // The preview window this engine showed last; null once it is closed.
    QWidget* PreviewWindow() const;

    // Reads "Name = 'value'" into its parts, undoing the doubled apostrophes of the value.
    static bool ParseFormula(const QString& text, QString* name, QString* value);

private:
    Section& Current();
    bool Read(std::vector<Report::Block>* blocks, const WorkDeadline& deadline);

    Qt::WindowState windowState_ = Qt::WindowNoState;
    QString windowTitle_;
    QString reportFile_;
    Section main_;
    QList<Section> subreports_;
    int current_ = -1;   // index into subreports_, -1 the main report
    QString lastError_;
    std::shared_ptr<const Report::Document> document_;
    QPointer<QWidget> preview_;
};
