/*
 * Prepares each saved-analysis test with a temporary program folder and a hidden main window. The
 * folder holds the shipped tables, filled further by the AnalysisFixture.sql script from the
 * source tree. Helpers then read whole tables as value lists, so tables can be compared before and
 * after an operation. Other helpers insert parent and daughter constituents, write model result
 * files into the Run folder, answer the tier dialog from the event loop, and drop the save
 * identity table from a companion database.
 */
#include "SavedFixture.h"

#include "core/Database.h"
#include "core/SavedAnalysis.h"
#include "core/TextFile.h"
#include "platform/Forms.h"
#include "shell/frmMain.h"
#include "support/ModelResultFile.h"

#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>

namespace {

QString FixtureSql()
{
    // Read from the source tree, not the test folder, so every test gets the same script.
    QFile file(QStringLiteral(ZELK_SOURCE_DIR "/tests/saved/AnalysisFixture.sql"));
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "Fixture script missing";
    return QString::fromUtf8(file.readAll());
}

} // namespace

void SavedFixture::SetUp()
{
    folder_ = TestProgramFolder::WithShippedTables(FixtureSql());
    OpenMainWindow(Visibility::Hidden);
}

QList<QVariantList> SavedFixture::Rows(const QString& table)
{
    QList<QVariantList> rows;
    // Ordering by rowid keeps each snapshot in insertion order, so two reads of an unchanged table
    // compare equal with QList's ==. The name is quoted because table names such as "Snapshot of
    // LocChems" contain spaces.
    for (const QSqlRecord& record : Db::Rows(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(Db::Quoted(table)))) {
        QVariantList values;
        for (int i = 0; i < record.count(); ++i)
            values.append(record.value(i));
        rows.append(values);
    }
    return rows;
}

QList<QList<QVariantList>> SavedFixture::AllAnalysisRows()
{
    QList<QList<QVariantList>> all;
    // One entry per analysis table, in the order Analysis::AnalysisTables lists them.
    for (const QString& table : Analysis::AnalysisTables())
        all.append(Rows(table));
    return all;
}

void SavedFixture::AddParent(int cas, const QVariant& leachate, const QVariant& exposure, const QString& table)
{
    // ChemicalType is fixed to 'O' and Standard_Name to 'MCL'. The name is "Constituent <cas>",
    // and a null QVariant for leachate or exposure stores NULL.
    Db::Exec(QStringLiteral("INSERT INTO %1 ([CAS], [ChemicalName], [ChemicalType], [Leachateconc], "
                            "[Exposure_Duration], [Standard_Name]) VALUES (?, ?, 'O', ?, ?, 'MCL')")
                 .arg(Db::Quoted(table)),
             {cas, QStringLiteral("Constituent %1").arg(cas), leachate, exposure});
}

void SavedFixture::AddDaughter(int cas, int parent, const QVariant& leachate, const QVariant& exposure,
                               const QString& table)
{
    // Parent_Name uses the same "Constituent %1" form, so a daughter names its parent exactly as
    // AddParent did.
    Db::Exec(QStringLiteral("INSERT INTO %1 ([CAS], [ChemicalName], [Leachateconc], [Exposure_Duration], "
                            "[Parent_CAS], [Parent_Name]) VALUES (?, ?, ?, ?, ?, ?)")
                 .arg(Db::Quoted(table)),
             {cas, QStringLiteral("Daughter %1").arg(cas), leachate, exposure, parent,
              QStringLiteral("Constituent %1").arg(parent)});
}

void SavedFixture::WriteSat(const QString& name, int realizations, const QStringList& fields) const
{
    TextFile::WriteLines(RunFile(name), ModelResultLines(fields, realizations));
}

void SavedFixture::WriteSat(const QString& name, double mcl, double nonCancer, double cancer, double user) const
{
    // Each value becomes a 12-character field; for example 2.5 gives "2.5000E+00", 10 characters
    // padded with two leading spaces.
    auto field = [](double v) { return QString::asprintf("%12.4E", v); };
    // A single realization with the four fields in the order MCL, non-cancer, cancer, user.
    WriteSat(name, 1, {field(mcl), field(nonCancer), field(cancer), field(user)});
}

void SavedFixture::ChooseTierWhenAsked(int tier)
{
    // A zero-delay timer runs once the next event loop turns, such as the modal loop of the
    // frmOpen dialog, so the dialog exists when it is looked for. A tier of 1 checks optOpen_0;
    // any other value checks optOpen_1.
    QTimer::singleShot(0, [tier] {
        ChildForm* dialog = Forms::Find(QStringLiteral("frmOpen"));
        ASSERT_NE(dialog, nullptr) << "the tier dialog is not shown";
        dialog->findChild<QRadioButton*>(tier == 1 ? QStringLiteral("optOpen_0") : QStringLiteral("optOpen_1"))
            ->setChecked(true);
        dialog->findChild<QPushButton*>(QStringLiteral("btnOpen"))->click();
    });
}

QStringList SavedFixture::FileLines(const QString& path)
{
    return TextFile::ReadLines(path, kTestFileBytes);
}

void SavedFixture::DropSaveIdentity(const QString& companion)
{
    {
        const QSqlDatabase db = Db::OpenFile(companion, QStringLiteral("drop_identity"));
        ASSERT_TRUE(Db::Exec(db, QStringLiteral("DROP TABLE [SaveIdentity]")));
    }
    Db::CloseFile(QStringLiteral("drop_identity"));
}
