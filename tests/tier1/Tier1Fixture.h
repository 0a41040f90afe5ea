/*
 * Fixture shared by the Tier 1 page tests. Each test gets a program folder holding the shipped
 * tables plus the kTier1Rows rows, and a real main window opened over it. Those rows give facility
 * lines, six constituents (two of them not flagged FALSE for NewChem) and LCTV thresholds for WMU
 * types 0 and 3. Child finds a typed widget on a loaded form by object name. Sql runs further
 * script on the folder's database, so a test can add SelChems rows or triggers before showing a
 * page.
 */
#pragma once

#include "core/AnalysisState.h"
#include "platform/Forms.h"
#include "shell/frmMain.h"
#include "support/MainWindowFixture.h"
#include "support/TestProgramFolder.h"

#include <gtest/gtest.h>

#include <memory>

// A few constituents with thresholds for landfills (0) and land application units (3).
inline const char* kTier1Rows = R"SQL(
INSERT INTO [Facility] VALUES ('Facility Name', NULL), ('Address', '1 Main St'), ('City', NULL);
INSERT INTO [Chemical Data] ([CAS], [ChemicalName], [ChemicalType], [NewChem], [Solubility_Value], [MCL],
  [C_Ingest_HBN], [NC_Ingest_HBN], [C_Inhale_HBN], [NC_Inhale_HBN]) VALUES
  (71432, 'Benzene', 'O', 'FALSE', 1750, 0.005, 0.01, NULL, 0.02, 0.1),
  (7440382, 'Arsenic', 'M', 'FALSE', NULL, 0.01, 0.0005, 0.01, NULL, NULL),
  (7440439, 'Cadmium', 'M', 'FALSE', NULL, NULL, NULL, 0.02, NULL, NULL),
  (108883, 'Toluene', 'O', 'FALSE', 526, 1, NULL, 2, NULL, 3),
  (999999, 'Added By User', 'O', 'TRUE', NULL, NULL, NULL, NULL, NULL, NULL),
  (123459, 'Unmarked', 'O', NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO [LCTV] VALUES
  (71432, 0, 0, 0.5, 0.2, 100, 20, 'Ingestion', 'Cancer', 'FALSE'),
  (71432, 0, 1, 5, 2, 1000, 200, 'Ingestion', 'Cancer', 'FALSE'),
  (71432, 0, 2, 50, 20, 10000, 2000, 'Inhalation', 'Non-cancer', 'TRUE'),
  (71432, 3, 0, 0.5, 0.2, 100, 20, 'Ingestion', 'Cancer', 'FALSE'),
  (7440382, 0, 0, 0.1, NULL, 10, NULL, NULL, NULL, NULL),
  (7440382, 0, 1, 1, NULL, 100, NULL, NULL, NULL, NULL),
  (7440382, 0, 2, 10, NULL, 1000, NULL, NULL, NULL, NULL),
  (7440382, 3, 0, 0.1, NULL, 10, NULL, NULL, NULL, NULL),
  (7440439, 0, 0, 0.05, 0.1, NULL, 5, 'Ingestion', 'Non-cancer', 'FALSE'),
  (7440439, 0, 1, 0.5, 1, NULL, 50, 'Ingestion', 'Non-cancer', 'FALSE'),
  (7440439, 0, 2, 5, 10, NULL, 500, 'Ingestion', 'Non-cancer', 'FALSE'),
  (108883, 0, 0, 10, 20, 10, 10, 'Inhalation', 'Non-cancer', 'FALSE'),
  (108883, 0, 1, 100, 200, 100, 100, 'Inhalation', 'Non-cancer', 'FALSE'),
  (108883, 0, 2, 1000, 2000, 1000, 1000, 'Inhalation', 'Non-cancer', 'FALSE');
)SQL";

// A program folder with the shipped tables, the rows above and a real main window.
class Tier1PageTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        // The folder and its rows are set up before OpenMainWindow is called.
        folder_ = TestProgramFolder::WithShippedTables(QString::fromUtf8(kTier1Rows));
        OpenMainWindow();
    }

    // Returns nullptr when the form is not loaded, or when it has no child of that name and type.
    // Tests that dereference the result at once rely on both existing.
    template <typename T> static T* Child(const QString& form, const QString& name)
    {
        ChildForm* page = Forms::Find(form);
        if (!page)
            return nullptr;
        return page->findChild<T*>(name);
    }

    // Runs against the folder made in SetUp, so it must not be called before Tier1PageTest::SetUp.
    void Sql(const QString& script) { folder_->ExecuteSql(script); }

    // Owned by the fixture and kept for the whole test.
    std::unique_ptr<TestProgramFolder> folder_;
};
