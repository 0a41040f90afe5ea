#pragma once

#include "core/Database.h"

#include <QString>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

// A store run inside a transaction its caller opened.
struct NestedStore {
    const char* store;
    QString refusal;             // a trigger's timing and table: it refuses one of the rows the store writes
    std::function<bool()> run;   // the store; true when it says it stored
    QString changed;             // counts the rows the store changes
};

// Each store tells the truth about its rows inside its caller's transaction: when it
// fails, nothing of it is left and the caller cannot commit; when it stores, it says so
// and the caller's commit keeps the rows.
inline void ExpectStoresNest(const std::vector<NestedStore>& stores)
{
    const auto changed = [](const NestedStore& s) { return Db::Scalar(s.changed).toInt(); };
    for (const NestedStore& s : stores) {
        SCOPED_TRACE(s.store);
        ASSERT_TRUE(Db::Exec(QStringLiteral("CREATE TRIGGER [Refused] %1 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                                 .arg(s.refusal)));
        {
            Db::Transaction outer;
            EXPECT_FALSE(s.run());
            EXPECT_EQ(changed(s), 0) << "what the store changed before it failed is undone";
            EXPECT_FALSE(outer.Commit()) << "the caller cannot keep a store that failed part-way";
        }
        EXPECT_EQ(changed(s), 0);
        ASSERT_TRUE(Db::Exec(QStringLiteral("DROP TRIGGER [Refused]")));
        {
            Db::Transaction outer;
            EXPECT_TRUE(s.run()) << "a store inside a transaction reports that it stored";
            EXPECT_TRUE(outer.Commit());
        }
        EXPECT_GT(changed(s), 0);
    }
}
