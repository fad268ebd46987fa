/*
 * Runs the storage through its public calls on a temporary folder, then checks the result from
 * outside: by reopening the folder, by reading from a second thread, or by searching the raw bytes
 * on disk. Most tests own their store, so closing it and opening the folder again stands for a
 * quit and a new start. Two helpers go around the store with a SQLite connection of their own to
 * take out and put back the sealed values, which is how single rows get damaged while the store
 * stays open. The tests of the process-wide stores share static state, so they end by closing it.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <optional>
#include <thread>

#include "TempDir.h"
#include "platform/engine/Log.h"
#include "platform/prefs/Prefs.h"

namespace {

using pb::Storage;
using pbtest::TempDir;

class StoreTest : public ::testing::Test {
protected:
    // Uses the default options. A test that reopens must first let go of the earlier store, by
    // scope or reset(), or two stores would be open on one folder.
    std::unique_ptr<Storage> OpenStore() { return Storage::Create(dir.path); }

    // The secure table's values in row order, read and written as an outside program would.
    std::vector<std::vector<uint8_t>> SecureRows() {
        std::vector<std::vector<uint8_t>> rows;
        // This second connection sees what the open store has committed, even what is still in the
        // write-ahead log, because SQLite reads the log beside the database.
        sqlite3* db = nullptr;
        sqlite3_open(dir.operator/(Storage::kDatabaseFile).c_str(), &db);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT value FROM secure ORDER BY rowid", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(st, 0));
            // SQLite's blob pointer is good only until the next step, so the bytes are copied out
            // here.
            rows.emplace_back(p, p + sqlite3_column_bytes(st, 0));
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        return rows;
    }
    // Element i goes to rowid i + 1, so this undoes SecureRows only while the rowids run 1, 2, 3
    // without a gap: distinct keys written and none deleted. An UPDATE that matches no row also
    // ends in SQLITE_DONE, so the check in the loop would not notice a gap.
    void SetSecureRows(const std::vector<std::vector<uint8_t>>& rows) {
        sqlite3* db = nullptr;
        sqlite3_open(dir.operator/(Storage::kDatabaseFile).c_str(), &db);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "UPDATE secure SET value = ?1 WHERE rowid = ?2", -1, &st, nullptr);
        for (size_t i = 0; i < rows.size(); ++i) {
            sqlite3_bind_blob(st, 1, rows[i].data(), int(rows[i].size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(st, 2, int64_t(i + 1));
            EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
            // A stepped statement takes new bindings only after a reset; without it the second
            // row's binds would be refused.
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
    }

    // As a fixture member it outlives the stores a test body holds in locals, so those close
    // before it is destroyed.
    TempDir dir;
};

TEST_F(StoreTest, ValuesOfEveryTypeSurviveAReopen) {
    {
        auto s = OpenStore();
        EXPECT_EQ(s->GetOutcome(), Storage::Outcome::Created);
        EXPECT_TRUE(s->Plain().SetInt("PREF_TRACKING_ENABLED", 1));
        // The smallest int, written as a subtraction because 2147483648 does not fit an int
        // literal.
        EXPECT_TRUE(s->Plain().SetInt("neg", -2147483647 - 1));
        EXPECT_TRUE(s->Plain().SetFloat("f", 0.1f));
        EXPECT_TRUE(s->Plain().SetString("retentionStamp", "-8585000000000000000"));
        EXPECT_TRUE(s->Plain().SetString("empty", ""));
        // The length is given because the constructor would otherwise stop at the zero byte and
        // store just "a". The last byte also makes the value invalid UTF-8.
        EXPECT_TRUE(s->Plain().SetString("bin", std::string("a\0b\xff", 4)));
        EXPECT_TRUE(s->Secure().SetInt("userdollor", 2147483647));
        EXPECT_TRUE(s->Secure().SetBool("ISSECOND", true));
        EXPECT_TRUE(s->Secure().SetString("BUY_COLOR0", "AAEAAAD/////"));
        // Longer than the largest SQLite page (65536 bytes), so the value has to span several
        // pages.
        EXPECT_TRUE(s->Secure().SetString("custom0", std::string(300000, 'Q')));
        EXPECT_TRUE(s->Secure().SetInt("userdollor", 77));  // replaces
    }
    auto s = OpenStore();
    EXPECT_EQ(s->GetOutcome(), Storage::Outcome::Opened);
    EXPECT_EQ(s->Plain().GetInt("PREF_TRACKING_ENABLED", 5), 1);
    EXPECT_EQ(s->Plain().GetInt("neg"), -2147483647 - 1);
    EXPECT_EQ(s->Plain().GetFloat("f"), 0.1f);
    EXPECT_EQ(s->Plain().GetString("retentionStamp"), "-8585000000000000000");
    EXPECT_TRUE(s->Plain().HasKey("empty"));
    // The default "x" tells a stored empty string from a missing one.
    EXPECT_EQ(s->Plain().GetString("empty", "x"), "");
    EXPECT_EQ(s->Plain().GetString("bin"), std::string("a\0b\xff", 4));
    EXPECT_EQ(s->Secure().GetInt("userdollor"), 77);
    EXPECT_TRUE(s->Secure().GetBool("ISSECOND"));
    EXPECT_EQ(s->Secure().GetString("BUY_COLOR0"), "AAEAAAD/////");
    EXPECT_EQ(s->Secure().GetString("custom0"), std::string(300000, 'Q'));
}

TEST_F(StoreTest, MissingKeysAndOtherTypesReadAsTheDefault) {
    auto s = OpenStore();
    pb::PlainStore& p = s->Plain();
    pb::SecureStore& sec = s->Secure();
    EXPECT_EQ(p.GetInt("none", 7), 7);
    EXPECT_EQ(p.GetFloat("none", 1.5f), 1.5f);
    EXPECT_EQ(p.GetString("PREF_LAST_ACCESS_DATE", "new"), "new");
    EXPECT_FALSE(p.HasKey("none"));
    EXPECT_EQ(sec.GetInt("UserStageNum"), 0);
    EXPECT_FALSE(sec.GetBool("REVIEW"));
    EXPECT_EQ(sec.GetString("custom3", ""), "");

    p.SetString("k", "text");
    // A value of another type is not converted and is no error: the caller's default comes back.
    EXPECT_EQ(p.GetInt("k", 3), 3);
    EXPECT_EQ(p.GetFloat("k", 2), 2);
    sec.SetInt("k", 1);
    // The stored int is 1, so a conversion to bool would give true; false shows that the type is
    // checked.
    EXPECT_FALSE(sec.GetBool("k", false));
    EXPECT_EQ(sec.GetString("k", "d"), "d");

    // The two stores keep separate names: the same key in each holds its own value.
    EXPECT_EQ(p.GetString("k"), "text");
    EXPECT_TRUE(p.DeleteKey("k"));
    EXPECT_FALSE(p.HasKey("k"));
    EXPECT_TRUE(sec.HasKey("k"));
    EXPECT_TRUE(sec.DeleteKey("k"));
    EXPECT_FALSE(sec.HasKey("k"));
    // Deleting a key that is not there counts as success.
    EXPECT_TRUE(sec.DeleteKey("never there"));
}

TEST_F(StoreTest, DeleteAllOfEitherStoreEmptiesBoth) {
    // Both rounds use the same folder, so the second opens the database the first one emptied and
    // then wrote "after" to.
    for (bool viaSecure : {true, false}) {
        auto s = OpenStore();
        s->Plain().SetString("PREF_IDCU", "0123456789abcdef0123456789abcdef");
        s->Plain().SetInt("PREF_REFERRER", 1);
        s->Secure().SetInt("userdollor", 900);
        s->Secure().SetString("custom0", "picture");
        EXPECT_TRUE(viaSecure ? s->Secure().DeleteAll() : s->Plain().DeleteAll());
        // Closing before the reopen matters: in a plain assignment the new store would open while
        // the old one still lived. The reopen shows that the deletion reached the disk.
        s.reset();
        s = OpenStore();
        EXPECT_FALSE(s->Plain().HasKey("PREF_IDCU"));
        EXPECT_FALSE(s->Plain().HasKey("PREF_REFERRER"));
        EXPECT_FALSE(s->Secure().HasKey("userdollor"));
        EXPECT_FALSE(s->Secure().HasKey("custom0"));
        s->Secure().SetInt("after", 1);  // the storage keeps working
        EXPECT_EQ(s->Secure().GetInt("after"), 1);
    }
}

TEST_F(StoreTest, TheProcessWideStoresShareOneStorage) {
    Storage::Open(dir.path);
    pb::Prefs::SetInt("PREF_TRACKING_ENABLED", 0);
    pb::SecurePrefs::SetInt("userdollor", 120);
    pb::SecurePrefs::SetBool("IS_DOLLOR_TURN", true);
    Storage::Close();
    EXPECT_FALSE(Storage::IsOpen());

    EXPECT_EQ(Storage::Open(dir.path), Storage::Outcome::Opened);
    EXPECT_EQ(pb::Prefs::GetInt("PREF_TRACKING_ENABLED", 1), 0);
    EXPECT_EQ(pb::SecurePrefs::GetInt("userdollor"), 120);
    EXPECT_TRUE(pb::SecurePrefs::DeleteAll());  // the developer reset
    // Deleting through the secure side cleared the plain store too: the stored 0 is gone and the
    // default 1 comes back.
    EXPECT_EQ(pb::Prefs::GetInt("PREF_TRACKING_ENABLED", 1), 1);
    EXPECT_FALSE(pb::SecurePrefs::GetBool("IS_DOLLOR_TURN"));
    Storage::Close();
}

TEST_F(StoreTest, AChangedSecureValueReadsAsAbsentWithOneLogLine) {
    auto s = OpenStore();
    s->Secure().SetInt("userdollor", 500);
    s->Secure().SetInt("StageSumIdx", 3);
    s->Secure().SetString("custom1", "picture one");
    s->Secure().SetString("custom2", "picture two");

    // Rows in the order written: a byte changed in the ciphertext of the first and in the tag of the
    // second; the third row's value copied onto the fourth key.
    auto rows = SecureRows();
    // Stops the test here if a row is missing, since the lines below index up to rows[3].
    ASSERT_EQ(rows.size(), 4u);
    rows[0][14] ^= 0x01;
    rows[1].back() ^= 0x80;
    // The copied value is intact and still reads under custom1; it fails under custom2 because a
    // sealed value is tied to its key's name.
    rows[3] = rows[2];
    SetSecureRows(rows);

    pb::LogCapture log;
    EXPECT_EQ(s->Secure().GetInt("userdollor", -1), -1);
    EXPECT_EQ(s->Secure().GetInt("StageSumIdx", -1), -1);
    EXPECT_EQ(s->Secure().GetString("custom1", "absent"), "picture one");
    EXPECT_EQ(s->Secure().GetString("custom2", "absent"), "absent");
    // One line each for userdollor, StageSumIdx and custom2; the sound custom1 adds none.
    EXPECT_EQ(log.Lines().size(), 3u);
    EXPECT_TRUE(log.Contains("prefs: secure value \"userdollor\" failed authentication; read as absent"));
    EXPECT_TRUE(log.Contains("\"custom2\""));
    EXPECT_FALSE(s->Secure().HasKey("custom2"));

    s->Secure().SetString("custom2", "picture two again");  // a new write heals the key
    EXPECT_EQ(s->Secure().GetString("custom2"), "picture two again");
}

// The reader a worker uses for stored pictures: what the main thread committed, read on another
// thread; a value it cannot give (absent, of another type, damaged) is nullopt and logs nothing.
TEST_F(StoreTest, ASecureReaderOnAnotherThreadReadsWhatWasCommitted) {
    auto s = OpenStore();
    s->Secure().SetString("custom1", "picture one");
    s->Secure().SetString("custom2", "picture two");
    s->Secure().SetInt("userdollor", 500);
    auto reader = s->OpenSecureReader();
    ASSERT_NE(reader, nullptr);
    s->Secure().SetString("custom1", "picture one, painted again");  // after the reader was opened
    auto rows = SecureRows();
    // Index 1 is custom2 only because writing custom1 again kept its row in first place.
    rows[1].back() ^= 0x80;  // custom2's tag
    SetSecureRows(rows);

    pb::LogCapture log;
    std::map<std::string, std::optional<std::string>> got;
    // The thread is joined at once, so the map needs no lock.
    std::thread([&] {
        for (const char* key : {"custom1", "custom2", "userdollor", "custom9"})
            got[key] = reader->GetString(key);
    }).join();
    // This also proves that the thread ran: indexing the map makes an empty entry for a missing
    // key, so the nullopt checks below would pass without it.
    EXPECT_EQ(got["custom1"], "picture one, painted again");
    EXPECT_EQ(got["custom2"], std::nullopt);
    EXPECT_EQ(got["userdollor"], std::nullopt);  // an int, not a string
    EXPECT_EQ(got["custom9"], std::nullopt);
    EXPECT_TRUE(log.Lines().empty());

    // A storage held only in memory has no reader to give, so callers must expect null.
    EXPECT_EQ(Storage::CreateInMemory()->OpenSecureReader(), nullptr);
}

TEST_F(StoreTest, TheFileShowsNoSecureKeyNamesOrValues) {
    auto s = OpenStore();
    s->Plain().SetString("retentionStamp", "PLAIN-VISIBLE");
    s->Secure().SetString("userdollor", "SECRET-MONEY-TEXT");
    s->Secure().SetString("custom12", std::string(5000, 'Z') + "SECRET-PICTURE");
    s->Secure().SetBool("IS_BUY_COLOR4", true);
    auto inFiles = [&](const std::string& text) {
        return pbtest::Contains(pbtest::ReadFile(dir / Storage::kDatabaseFile), text) ||
               pbtest::Contains(pbtest::ReadFile(dir / (std::string(Storage::kDatabaseFile) + "-wal")), text);
    };
    for (int round = 0; round < 2; ++round) {  // in the log while open, in the database after closing
        // A control: if the files could not be read or searched, the checks for secrets below
        // would pass for nothing.
        EXPECT_TRUE(inFiles("PLAIN-VISIBLE")) << "the search itself works";
        for (const char* secret :
             {"userdollor", "SECRET-MONEY-TEXT", "custom12", "ZZZZZZZZ", "SECRET-PICTURE", "IS_BUY_COLOR"})
            EXPECT_FALSE(inFiles(secret)) << secret << " round " << round;
        s.reset();
    }
    // Looked at after the store has closed, since a clean close brings the good copy up to date.
    EXPECT_FALSE(pbtest::Contains(pbtest::ReadFile(dir / Storage::kGoodCopyFile), "SECRET-MONEY-TEXT"));
}

TEST_F(StoreTest, TheKeyIsMadeOnceInAnOwnerOnlyFile) {
    auto s = OpenStore();
    s->Secure().SetInt("userdollor", 10);
    s.reset();
    struct stat st {};
    ASSERT_EQ(::stat((dir / Storage::kKeyFile).c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 32);
    auto key = pbtest::ReadFile(dir / Storage::kKeyFile);

    ::chmod((dir / Storage::kKeyFile).c_str(), 0644);
    pb::LogCapture log;
    s = OpenStore();
    EXPECT_EQ(s->Secure().GetInt("userdollor"), 10);
    // The reopen may tighten the mode but must keep the bytes: with another key the stored 10
    // could no longer be read.
    EXPECT_EQ(pbtest::ReadFile(dir / Storage::kKeyFile), key);
    ASSERT_EQ(::stat((dir / Storage::kKeyFile).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(log.Contains("restricted it to the owner"));
}

TEST_F(StoreTest, AnUnusableDirectoryKeepsValuesInMemoryForTheRun) {
    // A regular file stands where the folder should be. Unlike removed permissions, this stops
    // root as well.
    pbtest::WriteFile(dir / "file", {1});
    pb::LogCapture log;
    auto s = Storage::Create(dir / "file");
    EXPECT_EQ(s->GetOutcome(), Storage::Outcome::InMemory);
    EXPECT_EQ(log.Lines().size(), 1u);
    s->Secure().SetInt("userdollor", 5);
    EXPECT_EQ(s->Secure().GetInt("userdollor"), 5);
}

TEST_F(StoreTest, TheProcessWideStorageWorksUnopenedAndSaysSo) {
    // Another test in the same process may have left the shared storage open.
    Storage::Close();
    pb::LogCapture log;
    pb::SecurePrefs::SetInt("userdollor", 3);
    EXPECT_EQ(pb::SecurePrefs::GetInt("userdollor"), 3);
    // The write and the read share one storage made on first use, so the notice comes once.
    EXPECT_EQ(log.Lines().size(), 1u);
    Storage::Close();
}

}  // namespace

namespace {

TEST(StoreCheckpointTest, TheBackgroundThreadMovesWritesIntoTheDatabaseFile) {
    pbtest::TempDir dir;
    pb::StorageOptions o;
    o.checkpointDelaySeconds = o.checkpointQuietSeconds = 60;  // only WaitForBackground brings it forward
    auto s = pb::Storage::Create(dir.path, o);
    s->Plain().SetString("PREF_REFERRER_NOTE", "CHECKPOINTED-VALUE");
    // Searches the database file alone, without the log, so it turns true only when the value has
    // been moved over. A plain value is stored as readable text, which makes the search possible.
    auto inDb = [&] {
        return pbtest::Contains(pbtest::ReadFile(dir / pb::Storage::kDatabaseFile), "CHECKPOINTED-VALUE");
    };
    EXPECT_FALSE(inDb()) << "a write goes to the log, not the database file";
    s->WaitForBackground();
    EXPECT_TRUE(inDb());
    EXPECT_EQ(s->Plain().GetString("PREF_REFERRER_NOTE"), "CHECKPOINTED-VALUE");
}

}  // namespace
