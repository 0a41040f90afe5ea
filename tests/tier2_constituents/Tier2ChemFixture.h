#pragma once

#include "core/AnalysisState.h"
#include "core/Database.h"
#include "platform/Forms.h"
#include "platform/MessageBox.h"
#include "support/MainWindowFixture.h"
#include "support/TestProgramFolder.h"

#include <QSqlRecord>
#include <QStringList>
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

// Six constituents: benzene without daughters, PCE forming TCE and vinyl chloride,
// TCE (also a parent) forming vinyl chloride, carbon tetrachloride forming chloroform
// with no factor, and arsenic, a metal.
inline const char* kTier2ChemRows = R"SQL(
INSERT INTO [Chemical Data] ([CAS], [ChemicalName], [ChemicalType], [Carcinogen], [NewChem], [MWt_Value],
  [Solubility_Value], [Log Koc], [Ka], [Kn], [Kb], [DA], [DW], [HLC],
  [MCL], [C_Inhale_HBN], [NC_Inhale_HBN], [C_Ingest_HBN], [NC_Ingest_HBN]) VALUES
  (71432, 'Benzene', 'O', 'C', 'FALSE', 78.11, 1750, 1.8, 0, 0, 0, 0.088, 0.031, 0.0055,
   0.005, 0.01, 0.02, NULL, 0.1),
  (127184, 'Tetrachloroethylene', 'O', 'C', 'FALSE', 165.8, 200, 2.4, NULL, 1E-5, NULL, 0.072, 0.026, 0.018,
   0.005, NULL, NULL, NULL, NULL),
  (79016, 'Trichloroethylene', 'O', 'C', 'FALSE', 131.4, 1100, 2.0, 0, 0, 0, 0.079, 0.029, 0.0103,
   0.005, NULL, NULL, NULL, NULL),
  (75014, 'Vinyl chloride', 'O', 'C', 'FALSE', 62.5, 2760, 1.1, NULL, NULL, NULL, 0.106, 0.039, 0.027,
   0.002, NULL, NULL, NULL, NULL),
  (56235, 'Carbon tetrachloride', 'O', 'C', 'FALSE', 153.8, 793, 2.2, NULL, NULL, NULL, NULL, NULL, NULL,
   0.005, NULL, NULL, NULL, NULL),
  (67663, 'Chloroform', 'O', 'C', 'FALSE', 119.4, 7920, 1.6, NULL, NULL, NULL, NULL, NULL, NULL,
   0.08, NULL, NULL, NULL, NULL),
  (7440382, 'Arsenic', 'M', 'C', 'FALSE', 74.92, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
   0.01, NULL, NULL, 0.0005, NULL),
  (99999999, 'Added By User', 'O', NULL, 'TRUE', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
   NULL, NULL, NULL, NULL, NULL);
INSERT INTO [DChemicals] ([ParentCAS], [CAS], [LeachateFactor]) VALUES
  (127184, 79016, 0.5), (127184, 75014, 0.1), (79016, 75014, 0.2), (56235, 67663, NULL);
INSERT INTO [Source_Ref] ([Reference Number], [Source]) VALUES (1, 'Handbook'), (2, 'Survey'), (3, 'Review');
INSERT INTO [SourceBridge] ([CAS], [SourceRef], [RefNumber]) VALUES
  (71432, 'Solubility_Source', 1), (71432, 'Log Koc_Source', 2), (71432, 'Log Koc_Source', 1),
  (71432, 'Kn_Source', 3), (71432, 'HLC_Source', 9),
  (79016, 'Log Koc_Source', 3), (75014, 'Log Koc_Source', 1);
)SQL";

// A program folder with the shipped tables and the rows above. The main window is
// opened by the page tests only.
class Tier2ChemTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        folder_ = TestProgramFolder::WithShippedTables(QString::fromUtf8(kTier2ChemRows));
        AnalysisState::Get() = AnalysisState();
    }
    void TearDown() override
    {
        if (main_)
            CloseMainWindow();
    }

    void Sql(const QString& script) { folder_->ExecuteSql(script); }

    // "CAS:Leachateconc" of every row of a table, daughters as "CAS<Parent_CAS:Leachateconc", rowid order.
    static QStringList Summary(const QString& table)
    {
        const bool daughters = table == QLatin1String("LocDChems");
        QStringList out;
        for (const QSqlRecord& row : Db::Rows(QStringLiteral("SELECT * FROM [%1] ORDER BY rowid").arg(table))) {
            QString text = Db::Text(row, QStringLiteral("CAS"));
            if (daughters)
                text += QLatin1Char('<') + Db::Text(row, QStringLiteral("Parent_CAS"));
            text += QLatin1Char(':') + (Db::IsNull(row, QStringLiteral("Leachateconc"))
                                            ? QStringLiteral("null")
                                            : QString::number(Db::Number(row, QStringLiteral("Leachateconc"))));
            out << text;
        }
        return out;
    }

    std::unique_ptr<TestProgramFolder> folder_;
};

// The same with a main window, for the pages.
class Tier2PageTest : public Tier2ChemTest {
protected:
    void SetUp() override
    {
        Tier2ChemTest::SetUp();
        OpenMainWindow();
    }

    template <typename T> static T* Child(const QString& form, const QString& name)
    {
        ChildForm* page = Forms::Find(form);
        return page ? page->findChild<T*>(name) : nullptr;
    }

    // "title: text" of the boxes shown since the last call.
    static QStringList TakeBoxes()
    {
        QStringList boxes;
        for (const auto& shown : MessageBox::Testing::ShownBoxes())
            boxes << shown.title + QStringLiteral(": ") + shown.text;
        MessageBox::Testing::Clear();
        return boxes;
    }
};
