#pragma once

#include "core/AnalysisState.h"
#include "support/TestProgramFolder.h"

#include <QFile>
#include <gtest/gtest.h>

#include <memory>

// A program folder whose database has the shipped structure and the saved-analysis
// fixture rows, and a fresh analysis record; no window.
class AnalysisFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = std::make_unique<TestProgramFolder>();
        folder_->CreateShippedTables();
        QFile fixture(QStringLiteral(ZELK_SOURCE_DIR "/tests/saved/AnalysisFixture.sql"));
        ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
        folder_->ExecuteSql(QString::fromUtf8(fixture.readAll()));
        AnalysisState::Get() = AnalysisState{};
    }
    void TearDown() override { AnalysisState::Get() = AnalysisState{}; }

    QString Path(const QString& name) const { return folder_->File(name); }

    std::unique_ptr<TestProgramFolder> folder_;
};
