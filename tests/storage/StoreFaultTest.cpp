// The storage under faults that are not damage (a lock, a folder or key file that cannot be used, a
// wrong key) and under damage inside single rows: good progress is never rolled back, the secure key
// is never lost, and the log says what happened once, in printable text.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <thread>

#include "TempDir.h"
#include "platform/engine/Log.h"
#include "platform/prefs/Storage.h"

namespace {

namespace fs = std::filesystem;
using pb::Storage;
using Lines = std::vector<std::string>;

// Byte 21 of every secure value (inside the sealed value) changes.
const char* const kFlipSecureByte =
    "UPDATE secure SET value = substr(value, 1, 20) || "
    "CASE WHEN substr(value, 21, 1) = X'00' THEN X'01' ELSE X'00' END || substr(value, 22);";

class StoreFaultTest : public ::testing::Test {
  protected:
    void SetUp() override { pb::Log::SetQuiet(true); }

    // The fixture: money 250, stage 4, a picture and a plain date, with a good copy holding them.
    void MakeFixture() {
        auto s = Storage::Create(data());
        s->Secure().SetInt("userdollor", 250);
        s->Secure().SetInt("UserStageNum", 4);
        s->Secure().SetString("custom3", "picture of stage 3");
        s->Plain().SetString("PREF_LAST_ACCESS_DATE", "3/4/2024");
    }  // a clean quit takes the good copy
    static void ExpectFixture(Storage& s) {
        EXPECT_EQ(s.Secure().GetInt("userdollor", -1), 250);
        EXPECT_EQ(s.Secure().GetInt("UserStageNum", -1), 4);
        EXPECT_EQ(s.Secure().GetString("custom3", "none"), "picture of stage 3");
        EXPECT_EQ(s.Plain().GetString("PREF_LAST_ACCESS_DATE", "none"), "3/4/2024");
    }
    static pb::StorageOptions NoCopies() {
        pb::StorageOptions o;
        o.goodCopyAtOpen = o.goodCopyAtClose = false;
        return o;
    }
    std::string data() const { return dir / "data"; }
    std::string File(const char* name) const { return data() + "/" + name; }
    int MovedAside() const {
        int n = 0;
        for (auto& e : fs::directory_iterator(data()))
            n += e.path().filename().string().find(".damaged-") != std::string::npos;
        return n;
    }
    // Runs sql on the database as another program would.
    void Sql(const std::string& sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(File(Storage::kDatabaseFile).c_str(), &db), SQLITE_OK);
        char* err = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
        sqlite3_free(err);
        sqlite3_close(db);
    }
    // A byte inside every stored value changes; the rows stay where they are, so only the rows' own
    // checks can tell.
    void DamageEveryValue() {
        Sql(kFlipSecureByte + std::string("UPDATE plain SET value = 'X' || substr(value, 2)"));
    }

    pbtest::TempDir dir;
};

TEST_F(StoreFaultTest, ALockedDatabaseIsNeverMovedAsideNorRolledBack) {
    MakeFixture();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(File(Storage::kDatabaseFile).c_str(), &other), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(other, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; SELECT count(*) FROM plain;",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    {
        pb::LogCapture log;
        pb::StorageOptions quick;
        quick.busyWaitSeconds = 0.2;
        auto s = Storage::Create(data(), quick);
        EXPECT_EQ(s->GetOutcome(), Storage::Outcome::InMemory);
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_NE(log.Lines()[0].find("in use by another program (database is locked)"), std::string::npos)
            << log.Lines()[0];
        EXPECT_FALSE(s->NotSavingReason().empty());
        EXPECT_EQ(MovedAside(), 0);
    }
    sqlite3_close(other);
    pb::LogCapture log;
    auto s = Storage::Create(data());
    EXPECT_EQ(s->GetOutcome(), Storage::Outcome::Opened);
    ExpectFixture(*s);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(StoreFaultTest, ADamagedRowComesBackFromTheGoodCopyAndTheCopyKeepsIt) {
    MakeFixture();
    DamageEveryValue();
    {
        pb::LogCapture log;
        auto s = Storage::Create(data());
        EXPECT_EQ(s->GetOutcome(), Storage::Outcome::Opened);
        ExpectFixture(*s);
        EXPECT_EQ(
            log.Lines(),
            (Lines{
                "prefs: stored value \"PREF_LAST_ACCESS_DATE\" was damaged; restored it from the good copy",
                "prefs: 3 damaged secure value(s) restored from the good copy"}));
        s->WaitForBackground();  // the copy taken after this open
        s->Secure().SetInt("userdollor", 260);
    }
    // The copies taken since hold the restored rows: the database can go entirely.
    pbtest::WriteFile(File(Storage::kDatabaseFile), std::vector<uint8_t>(4096, 0));
    auto s = Storage::Create(data(), NoCopies());
    EXPECT_EQ(s->GetOutcome(), Storage::Outcome::Restored);
    EXPECT_EQ(s->Secure().GetInt("userdollor", -1), 260);
    EXPECT_EQ(s->Secure().GetString("custom3", "none"), "picture of stage 3");
    EXPECT_EQ(s->Plain().GetString("PREF_LAST_ACCESS_DATE", "none"), "3/4/2024");
}

TEST_F(StoreFaultTest, ADamagedRowTheGoodCopyLacksStaysOutOfEveryLaterCopy) {
    MakeFixture();
    {
        auto s = Storage::Create(data(), NoCopies());
        s->Secure().SetString("custom4", "picture of stage 4");  // after the last good copy
    }
    DamageEveryValue();
    {
        auto s = Storage::Create(data());
        ExpectFixture(*s);
        EXPECT_EQ(s->Secure().GetString("custom4", "none"), "none");
        s->WaitForBackground();
    }
    // The copy was taken, without the damaged row and with every sound one.
    sqlite3* copy = nullptr;
    ASSERT_EQ(sqlite3_open(File(Storage::kGoodCopyFile).c_str(), &copy), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(copy, "SELECT count(*) FROM secure", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 3);
    sqlite3_finalize(st);
    sqlite3_close(copy);
}

TEST_F(StoreFaultTest, AKeyFileThatCannotBeReadIsNeverReplacedAndItsValuesReadOnceItIsBack) {
    struct Case {
        const char* what;
        std::function<void(const std::string& key)> spoil;
        bool keepCopy;
        const char* line;  // in the one line the open logs
    };
    const Case cases[] = {
        {"a symbolic link",
         [](const std::string& key) {
             fs::rename(key, key + ".real");
             fs::create_symlink(key + ".real", key);
         },
         false,
         "the secure key file is a symbolic link; secure values read as absent and none is saved this run"},
        {"a folder",
         [](const std::string& key) {
             fs::rename(key, key + ".real");
             fs::create_directory(key);
         },
         false, "the secure key file is not a regular file"},
        {"cut short",
         [](const std::string& key) {
             fs::rename(key, key + ".real");
             pbtest::WriteFile(key, {1, 2, 3});
         },
         false, "the secure key file has 3 bytes instead of 32"},
        {"missing", [](const std::string& key) { fs::rename(key, key + ".real"); }, false,
         "the secure key file is missing"},
        {"another key",
         [](const std::string& key) {
             fs::rename(key, key + ".real");
             pbtest::WriteFile(key, std::vector<uint8_t>(32, 7));
             fs::permissions(key, fs::perms::owner_read | fs::perms::owner_write);
         },
         false, "the secure key does not match the stored secure values"},
        // With the key's copy beside the good copy the values read at once.
        {"missing, with its copy", [](const std::string& key) { fs::rename(key, key + ".real"); }, true,
         "the secure key file was missing; restored it from its copy"},
        {"cut short, with its copy",
         [](const std::string& key) {
             fs::rename(key, key + ".real");
             pbtest::WriteFile(key, {1, 2, 3});
         },
         true, "the secure key file has 3 bytes instead of 32; using its copy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(data());
        MakeFixture();
        std::string key = File(Storage::kKeyFile);
        ASSERT_TRUE(fs::exists(File(Storage::kKeyCopyFile)));
        if (!c.keepCopy) fs::remove(File(Storage::kKeyCopyFile));
        c.spoil(key);
        {
            pb::LogCapture log;
            auto s = Storage::Create(data());
            EXPECT_EQ(s->Plain().GetString("PREF_LAST_ACCESS_DATE"), "3/4/2024");
            ASSERT_EQ(log.Lines().size(), 1u);
            EXPECT_NE(log.Lines()[0].find(c.line), std::string::npos) << log.Lines()[0];
            if (c.keepCopy) {
                ExpectFixture(*s);
                EXPECT_TRUE(s->Secure().SetInt("userdollor", 251));
                EXPECT_TRUE(s->NotSavingReason().empty());
                continue;
            }
            EXPECT_EQ(s->Secure().GetInt("userdollor", -1), -1);
            EXPECT_EQ(s->Secure().GetInt("userdollor", -1), -1);
            EXPECT_FALSE(s->Secure().SetInt("userdollor", 5));
            EXPECT_FALSE(s->Secure().SetInt("UserStageNum", 5));
            EXPECT_FALSE(s->Secure().DeleteAll());
            EXPECT_FALSE(s->NotSavingReason().empty());
            EXPECT_EQ(log.Lines().size(), 2u) << "reads say nothing more; refused writes one line";
        }
        EXPECT_FALSE(fs::exists(File(Storage::kKeyCopyFile))) << "no key was made";
        // The cause goes: every secure value reads again.
        fs::remove_all(key);
        fs::rename(key + ".real", key);
        pb::LogCapture log;
        auto s = Storage::Create(data());
        ExpectFixture(*s);
        EXPECT_TRUE(log.Lines().empty()) << log.Lines()[0];
    }
}

// Root ignores permissions: the folder tests run as an ordinary user, in a child process.
void AsPlainUser(const std::string& dir, const std::function<void()>& body) {
    if (::geteuid() != 0) {
        body();
        return;
    }
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const uid_t nobody = 65534;
        for (auto& e : fs::recursive_directory_iterator(dir))
            (void)::lchown(e.path().c_str(), nobody, nobody);
        if (::lchown(dir.c_str(), nobody, nobody) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)
            _exit(3);
        body();
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
}

TEST_F(StoreFaultTest, AFolderOrFileThatCannotBeWrittenStillShowsTheProgress) {
    for (bool wholeFolder : {true, false}) {
        SCOPED_TRACE(wholeFolder ? "folder" : "database file");
        fs::remove_all(data());
        fs::create_directories(data());
        AsPlainUser(dir.path, [&] {
            MakeFixture();
            std::string target = wholeFolder ? data() : File(Storage::kDatabaseFile);
            ASSERT_EQ(::chmod(target.c_str(), wholeFolder ? 0500 : 0400), 0);
            {
                pb::LogCapture log;
                auto s = Storage::Create(data());
                EXPECT_EQ(s->GetOutcome(), Storage::Outcome::ReadOnly);
                ExpectFixture(*s);
                EXPECT_FALSE(s->NotSavingReason().empty());
                EXPECT_FALSE(s->Secure().SetInt("userdollor", 300));
                EXPECT_FALSE(s->Plain().SetString("PREF_LAST_ACCESS_DATE", "4/4/2024"));
                EXPECT_EQ(s->Secure().GetInt("userdollor"), 250);
                ASSERT_EQ(log.Lines().size(), 2u) << "the open and the first refused write";
                EXPECT_NE(log.Lines()[0].find("nothing of this run is saved"), std::string::npos)
                    << log.Lines()[0];
                EXPECT_NE(log.Lines()[1].find("not stored: the storage is read-only"), std::string::npos)
                    << log.Lines()[1];
                EXPECT_EQ(MovedAside(), 0);
            }
            ASSERT_EQ(::chmod(target.c_str(), 0700), 0);
            auto s = Storage::Create(data());
            EXPECT_EQ(s->GetOutcome(), Storage::Outcome::Opened);
            ExpectFixture(*s);
        });
    }
}

TEST_F(StoreFaultTest, LogLinesAreEscapedAndADamagedValueIsLoggedOncePerRun) {
    {
        auto s = Storage::Create(data(), NoCopies());
        s->Secure().SetInt("userdollor", 250);
    }
    // A row written by something else: a key with control bytes and a wrong checksum.
    Sql("INSERT INTO plain(key, type, value, crc) VALUES('bad\n\x1b[2Jkey', 3, 'v', 0)");
    Sql(kFlipSecureByte);
    pb::LogCapture log;
    auto s = Storage::Create(data(), NoCopies());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(s->Secure().GetInt("userdollor", -1), -1);
        EXPECT_FALSE(s->Plain().HasKey("bad\n\x1b[2Jkey"));
    }
    EXPECT_EQ(
        log.Lines(),
        (Lines{
            "prefs: stored value \"bad\\x0a\\x1b[2Jkey\" is damaged; read as absent (the good copy holds no "
            "sound version)",
            "prefs: 1 secure value(s) damaged and not in the good copy; they read as absent",
            "prefs: secure value \"userdollor\" failed authentication; read as absent"}));
}

// A clean quit that found every row sound leaves a note, and the next open reads no whole file
// (no check, no copy). Whatever writes to the database after the note brings the checks back: the
// damaged rows still come back from the good copy.
TEST_F(StoreFaultTest, TheNoteOfACleanQuitNeverVouchesForAChangedFile) {
    const fs::path note = File(Storage::kCheckedFile);
    const fs::path good = File(Storage::kGoodCopyFile);
    MakeFixture();
    ASSERT_TRUE(fs::exists(note));
    auto copyTime = fs::last_write_time(good);
    {
        auto s = Storage::Create(data());
        EXPECT_FALSE(fs::exists(note));  // gone with the open: this run's writes would outdate it
        s->WaitForBackground();
        EXPECT_EQ(fs::last_write_time(good), copyTime);  // the copy already holds everything
        ExpectFixture(*s);
    }
    EXPECT_TRUE(fs::exists(note));
    DamageEveryValue();
    pb::LogCapture log;
    auto s = Storage::Create(data(), NoCopies());
    ExpectFixture(*s);
    EXPECT_EQ(log.Lines().size(), 2u);  // one plain and one secure "restored from the good copy"
}

// After a clean quit the good copy is brought up to date in place with only the rows the run wrote
// (a whole copy would be a new file): it then holds exactly what the database holds, the table
// another part of the game keeps in the same file (as the analytics outbox does) included.
TEST_F(StoreFaultTest, AfterACleanStartTheQuitCopiesOnlyTheRowsWritten) {
    for (bool deleteAll : {false, true}) {
        SCOPED_TRACE(deleteAll ? "after deleting all" : "writes and deletes");
        fs::remove_all(data());
        MakeFixture();
        Sql("CREATE TABLE events(seq INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT); "
            "INSERT INTO events(name) VALUES('first')");
        Storage::Create(data()).reset();  // a changed file: checked, copied whole, noted
        struct stat before {};
        ASSERT_EQ(::stat(File(Storage::kGoodCopyFile).c_str(), &before), 0);
        {
            auto s = Storage::Create(data());
            if (deleteAll) s->Secure().DeleteAll();
            s->Secure().SetInt("userdollor", 300);
            s->Secure().DeleteKey("custom3");
            s->Plain().SetString("PREF_LAST_ACCESS_DATE", "3/5/2024");
            s->Plain().SetInt("PREF_DAY", 2);
            Sql("INSERT INTO events(name) VALUES('second')");
        }
        struct stat after {};
        ASSERT_EQ(::stat(File(Storage::kGoodCopyFile).c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_TRUE(fs::exists(File(Storage::kCheckedFile)));
        pbtest::WriteFile(File(Storage::kDatabaseFile), std::vector<uint8_t>(4096, 0));
        auto s = Storage::Create(data(), NoCopies());
        EXPECT_EQ(s->GetOutcome(), Storage::Outcome::Restored);
        EXPECT_EQ(s->Secure().GetInt("userdollor", -1), 300);
        EXPECT_EQ(s->Secure().GetInt("UserStageNum", -1), deleteAll ? -1 : 4);
        EXPECT_FALSE(s->Secure().HasKey("custom3"));
        EXPECT_EQ(s->Plain().GetString("PREF_LAST_ACCESS_DATE", "none"), "3/5/2024");
        EXPECT_EQ(s->Plain().GetInt("PREF_DAY", -1), 2);
        s.reset();
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(File(Storage::kDatabaseFile).c_str(), &db), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT group_concat(seq || name, ' ') FROM events", -1, &st, nullptr);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "1first 2second");
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
}

TEST_F(StoreFaultTest, TwoRunsRefreshingTheGoodCopyAtOnceBothSucceed) {
    MakeFixture();
    auto a = Storage::Create(data(), NoCopies());
    auto b = Storage::Create(data(), NoCopies());
    int failures = 0;
    std::thread other([&] {
        for (int i = 0; i < 30; ++i) failures += !b->RefreshGoodCopy();
    });
    for (int i = 0; i < 30; ++i) failures += !a->RefreshGoodCopy();
    other.join();
    EXPECT_EQ(failures, 0);
    a.reset();
    b.reset();
    pbtest::WriteFile(File(Storage::kDatabaseFile), {});
    auto s = Storage::Create(data(), NoCopies());
    EXPECT_EQ(s->GetOutcome(), Storage::Outcome::Restored);
    ExpectFixture(*s);
}

}  // namespace
