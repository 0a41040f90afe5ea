#pragma once

#include "core/AnalysisState.h"
#include "support/TestProgramFolder.h"

#include <QStringList>
#include <QVariant>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

QT_BEGIN_NAMESPACE
// Readable failure messages for texts.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

#include "support/MainWindowFixture.h"

// A temporary program folder whose zelk.mdb has the shipped tables with a few shipped rows
// in the analysis tables, a fresh analysis state and a main window.
class SavedFixture : public MainWindowFixture {
protected:
    void SetUp() override;

    QString Path(const QString& relative) const { return folder_->File(relative); }
    QString RunFile(const QString& name) const { return folder_->File(QStringLiteral("Run/") + name); }
    void Sql(const QString& script) { folder_->ExecuteSql(script); }

    // Every row of a table, each as its values in column order (rowid order).
    static QList<QVariantList> Rows(const QString& table);
    // Every analysis table's rows.
    static QList<QList<QVariantList>> AllAnalysisRows();

    // A parent constituent and a daughter product with the columns change checks read.
    static void AddParent(int cas, const QVariant& leachate, const QVariant& exposure = QVariant(),
                          const QString& table = QStringLiteral("LocChems"));
    static void AddDaughter(int cas, int parent, const QVariant& leachate, const QVariant& exposure = QVariant(),
                            const QString& table = QStringLiteral("LocDChems"));

    // A model result file of the realizations whose percentile line holds the 12-column fields.
    void WriteSat(const QString& name, int realizations, const QStringList& fields) const;
    void WriteSat(const QString& name, double mcl, double nonCancer, double cancer, double user) const;

    // Answers the tier dialog that the next modal loop shows.
    static void ChooseTierWhenAsked(int tier);

    static QStringList FileLines(const QString& path);

    // Makes a companion one of the saves from before the save identity: it then goes
    // with a ".zlk" written by hand.
    static void DropSaveIdentity(const QString& companion);

    std::unique_ptr<TestProgramFolder> folder_;
};
