/*
 * Checks that writes made during a StoreBatch, in the secure and the plain store alike, are kept
 * together or not at all. A batch begins at construction; Commit keeps its writes, and leaving the
 * scope without Commit drops them. Reads inside a batch already see its writes, so the tests look
 * again after its scope ends or after a reopen.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "TempDir.h"
#include "platform/engine/Log.h"
#include "platform/prefs/Prefs.h"

namespace {

using pb::Storage;
using pb::StoreBatch;

class StoreBatchTest : public ::testing::Test {
  protected:
    void SetUp() override { pb::Log::SetQuiet(true); }
    std::unique_ptr<Storage> Open() { return Storage::Create(dir.path); }

    // Writes of one key fail from now on, as on a full disk: a trigger refuses them.
    void Poison(const std::string& plainKey) {
        // The trigger is stored in the database file, so it outlives this connection and acts on
        // storages opened later. RAISE(ABORT) undoes only the refused statement and leaves the
        // transaction open, so it is the storage code that has to give up the rest of a batch.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dir / Storage::kDatabaseFile).c_str(), &db), SQLITE_OK);
        std::string sql = "CREATE TRIGGER refuse BEFORE INSERT ON plain WHEN NEW.key = '" + plainKey +
                          "' BEGIN SELECT RAISE(ABORT, 'refused'); END;";
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }

    pbtest::TempDir dir;
};

TEST_F(StoreBatchTest, CommittedWritesOfBothStoresSurviveAReopenAndReadsInsideSeeThem) {
    {
        auto s = Open();
        // Declared after the storage, so it is destroyed before it.
        StoreBatch batch(*s);
        EXPECT_TRUE(s->Secure().SetString("BUY_COLOR0", "c0"));
        EXPECT_TRUE(s->Secure().SetInt("BUY_COLOR_COUNT", 1));
        EXPECT_TRUE(s->Plain().SetInt("plain", 4));
        EXPECT_EQ(s->Secure().GetInt("BUY_COLOR_COUNT"), 1);
        EXPECT_TRUE(batch.Commit());
        EXPECT_FALSE(batch.Commit()) << "a batch commits once";
    }
    auto s = Open();
    EXPECT_EQ(s->Secure().GetString("BUY_COLOR0"), "c0");
    EXPECT_EQ(s->Secure().GetInt("BUY_COLOR_COUNT"), 1);
    EXPECT_EQ(s->Plain().GetInt("plain"), 4);
}

TEST_F(StoreBatchTest, ABatchLeftWithoutCommitKeepsNothingAndLaterWritesStandAlone) {
    auto s = Open();
    s->Secure().SetInt("userdollor", 100);
    {
        StoreBatch batch(*s);
        s->Secure().SetInt("userdollor", 0);
        s->Secure().SetBool("IS_BUY_COLOR3", true);
    }
    EXPECT_EQ(s->Secure().GetInt("userdollor"), 100);
    EXPECT_FALSE(s->Secure().HasKey("IS_BUY_COLOR3"));
    EXPECT_TRUE(s->Secure().SetInt("userdollor", 7));
    // Closes the storage so that the last line reads 7 back from the file.
    s.reset();
    EXPECT_EQ(Open()->Secure().GetInt("userdollor"), 7);
}

TEST_F(StoreBatchTest, AnInnerBatchJoinsTheOuterOneAndGivingItUpDoomsBoth) {
    auto s = Open();
    {
        StoreBatch outer(*s);
        s->Secure().SetInt("a", 1);
        {
            StoreBatch inner(*s);
            s->Secure().SetInt("b", 2);
            EXPECT_TRUE(inner.Commit());
        }
        EXPECT_TRUE(outer.Commit());
    }
    EXPECT_EQ(s->Secure().GetInt("b"), 2);
    {
        StoreBatch outer(*s);
        s->Secure().SetInt("a", 10);
        { StoreBatch inner(*s); }
        // The inner batch ended without Commit, so the outer one can no longer keep anything and
        // "a" stays 1 from the block before.
        EXPECT_FALSE(outer.Commit());
    }
    EXPECT_EQ(s->Secure().GetInt("a"), 1);
}

TEST_F(StoreBatchTest, AFailedWriteInsideMakesTheCommitKeepNothing) {
    // The temporary storage closes at the end of this statement, before the trigger is added over
    // a separate connection.
    Open()->Secure().SetInt("userdollor", 100);
    Poison("poison");
    auto s = Open();
    {
        pb::LogCapture log;
        StoreBatch batch(*s);
        EXPECT_TRUE(s->Secure().SetInt("userdollor", 0));
        EXPECT_FALSE(s->Plain().SetInt("poison", 1));
        EXPECT_FALSE(s->Secure().SetBool("IS_BUY_COLOR0", true)) << "a doomed batch takes no more writes";
        EXPECT_FALSE(batch.Commit());
        EXPECT_EQ(log.Count("prefs: a batch of writes was not stored"), 1);
    }
    EXPECT_EQ(s->Secure().GetInt("userdollor"), 100);
    EXPECT_FALSE(s->Secure().HasKey("IS_BUY_COLOR0"));
    EXPECT_TRUE(s->Secure().SetInt("userdollor", 5)) << "the next write is not part of the failed batch";
}

TEST_F(StoreBatchTest, DeleteAllInsideABatchIsPartOfIt) {
    auto s = Open();
    s->Secure().SetInt("userdollor", 100);
    {
        StoreBatch batch(*s);
        EXPECT_TRUE(s->Secure().DeleteAll());
        s->Secure().SetInt("userdollor", 1);
    }
    EXPECT_EQ(s->Secure().GetInt("userdollor"), 100);
}

TEST_F(StoreBatchTest, BatchesWorkOnTheProcessWideInMemoryStorage) {
    // Without an argument StoreBatch uses the process-wide storage, which therefore has to be open
    // first and is closed only after the batch has ended.
    Storage::OpenInMemory();
    {
        StoreBatch batch;
        pb::SecurePrefs::SetInt("BUY_COLOR_COUNT", 3);
        EXPECT_TRUE(batch.Commit());
    }
    EXPECT_EQ(pb::SecurePrefs::GetInt("BUY_COLOR_COUNT"), 3);
    Storage::Close();
}

}  // namespace
