/*
 * Damages, empties or deletes the database file, and at times its good copy, then checks what the
 * next open of Storage gives back. Most tests start with state A in the good copy and the later
 * state B in the database alone, so the values read show which file they came from. Files are
 * edited only while no Storage is open. The copy at close is turned off except where that copy is
 * itself tested, because it would replace state A with the later one.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <random>

#include "TempDir.h"
#include "platform/engine/Log.h"
#include "platform/prefs/Storage.h"

namespace {

using pb::Storage;
using pbtest::TempDir;

const std::string kPictureA(20000, 'A');
const std::string kPictureB(20000, 'B');

class RecoveryTest : public ::testing::Test {
protected:
    static pb::StorageOptions NoCopyAtClose() {
        pb::StorageOptions o;
        o.goodCopyAtClose = false;
        return o;
    }

    // The good copy holds state A (money 100, stage 5); the database holds the later state B.
    void MakeGoodCopyThenMore() {
        auto s = Storage::Create(dir.path, NoCopyAtClose());
        // The copy taken after a clean open runs in the background: let it finish first, or on a
        // slow machine it could land after state B and hold that instead.
        s->WaitForBackground();
        Write(*s, 100, 5, kPictureA);
        // Has to stand between the two writes: the copy takes what is stored now, and the second
        // Write reaches the database alone. The storage closes when this method returns, so
        // callers may then edit the files.
        ASSERT_TRUE(s->RefreshGoodCopy());
        Write(*s, 200, 6, kPictureB);
    }
    static void Write(Storage& s, int money, int stage, const std::string& picture) {
        s.Secure().SetInt("userdollor", money);
        s.Secure().SetInt("UserStageNum", stage);
        s.Secure().SetString("custom0", picture);
        // The date carries the stage, "3/5/2024" for stage 5, so the plain store also shows which
        // state it holds.
        s.Plain().SetString("PREF_LAST_ACCESS_DATE", "3/" + std::to_string(stage) + "/2024");
    }
    static void ExpectState(Storage& s, int money, int stage, const std::string& picture) {
        // The defaults passed here double as the expected values of an empty store: ExpectState(s,
        // -1, -1, "none") passes when every key reads as absent.
        EXPECT_EQ(s.Secure().GetInt("userdollor", -1), money);
        EXPECT_EQ(s.Secure().GetInt("UserStageNum", -1), stage);
        EXPECT_EQ(s.Secure().GetString("custom0", "none"), picture);
        EXPECT_EQ(s.Plain().GetString("PREF_LAST_ACCESS_DATE", "new"),
                  money < 0 ? "new" : "3/" + std::to_string(stage) + "/2024");
    }
    // A file with the extension .db-wal is not counted, so a damaged database kept together with
    // its log counts once.
    int DamagedCopies() const {
        int n = 0;
        for (auto& e : std::filesystem::directory_iterator(dir.path))
            n += e.path().filename().string().starts_with("prefs.db.damaged-") &&
                 e.path().extension() != ".db-wal";
        return n;
    }
    std::string Db() const { return dir / Storage::kDatabaseFile; }

    TempDir dir;
};

std::vector<uint8_t> Garbage(size_t n, std::mt19937& rng) {
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = uint8_t(rng());
    return v;
}

TEST_F(RecoveryTest, ADamagedDatabaseComesBackFromTheLastGoodCopy) {
    struct Case {
        std::string name;
        std::function<void(std::vector<uint8_t>&, std::mt19937&)> damage;
    };
    const size_t page = 4096;
    // SQLite's file header is 100 bytes long: a cut at 60 ends inside it, and the garbage case
    // overwrites exactly that much.
    std::vector<Case> cases = {
        {"truncated to half", [](auto& f, auto&) { f.resize(f.size() / 2); }},
        {"truncated in the header", [](auto& f, auto&) { f.resize(60); }},
        {"empty", [](auto& f, auto&) { f.clear(); }},
        {"zero-filled", [](auto& f, auto&) { std::fill(f.begin(), f.end(), 0); }},
        {"garbage header",
         [](auto& f, auto& rng) {
             auto g = Garbage(100, rng);
             std::copy(g.begin(), g.end(), f.begin());
         }},
    };
    for (int seed = 1; seed <= 6; ++seed)
        cases.push_back({"random pages, seed " + std::to_string(seed), [page](auto& f, auto& rng) {
                             // Whole pages only, so p * page + page stays within the file. The
                             // size check in the loop below guarantees at least four, so the
                             // modulo never divides by zero. Both picks may fall on the same page.
                             size_t pages = f.size() / page;
                             for (int k = 0; k < 2; ++k) {
                                 size_t p = rng() % pages;
                                 auto g = Garbage(page, rng);
                                 std::copy(g.begin(), g.end(), f.begin() + long(p * page));
                             }
                         }});

    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        MakeGoodCopyThenMore();
        auto file = pbtest::ReadFile(Db());
        ASSERT_GT(file.size(), 4 * page);
        // Seeded by the position in the list, so a case draws the same random numbers on every
        // run; the number in a random case's name only labels it.
        std::mt19937 rng{uint32_t(i)};
        cases[i].damage(file, rng);
        pbtest::WriteFile(Db(), file);

        {
            pb::LogCapture log;
            auto s = Storage::Create(dir.path, NoCopyAtClose());
            EXPECT_EQ(s->GetOutcome(), Storage::Outcome::Restored);
            ExpectState(*s, 100, 5, kPictureA);
            ASSERT_EQ(log.Lines().size(), 1u);
            EXPECT_TRUE(log.Lines()[0].starts_with("prefs: database damaged (")) << log.Lines()[0];
            EXPECT_NE(log.Lines()[0].find("restored the last good copy"), std::string::npos);
            EXPECT_EQ(log.Lines()[0].find('\n'), std::string::npos);
            // Each round sets one damaged file aside and none is removed, so round i ends with i +
            // 1 of them.
            EXPECT_EQ(DamagedCopies(), int(i + 1));
            // 101 is in neither state, so reading it after the next open proves that the database
            // itself was used and not restored again.
            s->Secure().SetInt("userdollor", 101);
        }
        // The next start is an ordinary one: no loop of repairs.
        pb::LogCapture log;
        auto s = Storage::Create(dir.path, NoCopyAtClose());
        EXPECT_EQ(s->GetOutcome(), Storage::Outcome::Opened);
        EXPECT_EQ(s->Secure().GetInt("userdollor"), 101);
        EXPECT_TRUE(log.Lines().empty());
        s->Secure().DeleteAll();
    }
}

TEST_F(RecoveryTest, DamageAnywhereNeverCrashesAndNeverInventsAValue) {
    // Small damage can sit inside a value, where the structure check cannot see it; the row's own
    // check (authentication, or the plain row's checksum) notices it, and the value comes back from
    // the good copy (state A) or reads as absent.
    for (uint32_t seed = 0; seed < 40; ++seed) {
        SCOPED_TRACE(seed);
        MakeGoodCopyThenMore();
        auto file = pbtest::ReadFile(Db());
        std::mt19937 rng(seed);
        size_t at = rng() % file.size(), len = 1 + rng() % 64;
        for (size_t k = at; k < std::min(file.size(), at + len); ++k) file[k] = uint8_t(rng());
        pbtest::WriteFile(Db(), file);

        auto s = Storage::Create(dir.path, NoCopyAtClose());
        auto outcome = s->GetOutcome();
        EXPECT_TRUE(outcome == Storage::Outcome::Opened || outcome == Storage::Outcome::Restored);
        bool restored = outcome == Storage::Outcome::Restored;
        int money = s->Secure().GetInt("userdollor", -1);
        // State B is accepted only if the database was opened as it is; after a restore nothing
        // may come from it. State A is right in both cases, since a single damaged value can be
        // fetched from the good copy.
        EXPECT_TRUE(money == -1 || money == 100 || (!restored && money == 200)) << money;
        std::string picture = s->Secure().GetString("custom0", "none");
        EXPECT_TRUE(picture == "none" || picture == kPictureA || (!restored && picture == kPictureB));
        std::string date = s->Plain().GetString("PREF_LAST_ACCESS_DATE", "new");
        EXPECT_TRUE(date == "new" || date == "3/5/2024" || (!restored && date == "3/6/2024")) << date;
        s->Secure().SetInt("userdollor", 1);  // and it still takes writes
        EXPECT_EQ(s->Secure().GetInt("userdollor"), 1);
        // Close first, then empty the directory: the next seed must not find this one's database
        // or good copy.
        s.reset();
        for (auto& e : std::filesystem::directory_iterator(dir.path)) std::filesystem::remove(e.path());
    }
}

TEST_F(RecoveryTest, ADamagedPlainValueReadsAsAbsent) {
    {
        // A first run without a copy at close leaves no good copy, as the background refresh test
        // checks, so the damaged value below has nothing to come back from.
        auto s = Storage::Create(dir.path, NoCopyAtClose());
        s->Plain().SetString("PREF_IDCU", "0123456789abcdef0123456789abcdef");
        s->Plain().SetString("retentionStamp", "-8585000000000000000");
    }
    auto file = pbtest::ReadFile(Db());
    std::string needle = "0123456789abcdef";
    auto it = std::search(file.begin(), file.end(), needle.begin(), needle.end());
    ASSERT_NE(it, file.end());
    // Turns "0123" into "0124": length and structure stay valid, so only the row's checksum can
    // notice.
    it[3] = '4';
    pbtest::WriteFile(Db(), file);

    pb::LogCapture log;
    auto s = Storage::Create(dir.path, NoCopyAtClose());
    EXPECT_EQ(s->GetOutcome(), Storage::Outcome::Opened);
    EXPECT_EQ(s->Plain().GetString("PREF_IDCU", "absent"), "absent");
    EXPECT_FALSE(s->Plain().HasKey("PREF_IDCU"));
    EXPECT_EQ(s->Plain().GetString("retentionStamp"), "-8585000000000000000");
    EXPECT_TRUE(log.Contains("prefs: stored value \"PREF_IDCU\" is damaged; read as absent"));
}

TEST_F(RecoveryTest, WithoutAUsableGoodCopyItStartsEmpty) {
    for (bool damagedCopy : {false, true}) {
        SCOPED_TRACE(damagedCopy);
        MakeGoodCopyThenMore();
        if (damagedCopy)
            pbtest::WriteFile(dir / Storage::kGoodCopyFile, std::vector<uint8_t>(8192, 0));
        else
            std::filesystem::remove(dir / Storage::kGoodCopyFile);
        pbtest::WriteFile(Db(), std::vector<uint8_t>(8192, 0));

        pb::LogCapture log;
        auto s = Storage::Create(dir.path, NoCopyAtClose());
        EXPECT_EQ(s->GetOutcome(), Storage::Outcome::StartedEmpty);
        ExpectState(*s, -1, -1, "none");
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_NE(log.Lines()[0].find(damagedCopy ? "good copy" : "no usable good copy (none)"),
                  std::string::npos)
            << log.Lines()[0];
        s->Secure().SetInt("userdollor", 3);
        EXPECT_EQ(s->Secure().GetInt("userdollor"), 3);
    }
}

TEST_F(RecoveryTest, AMissingDatabaseComesBackFromTheGoodCopy) {
    MakeGoodCopyThenMore();
    // With a good copy present, a missing database counts as a loss and not as a first run.
    std::filesystem::remove(Db());
    pb::LogCapture log;
    auto s = Storage::Create(dir.path, NoCopyAtClose());
    EXPECT_EQ(s->GetOutcome(), Storage::Outcome::Restored);
    ExpectState(*s, 100, 5, kPictureA);
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST_F(RecoveryTest, TheGoodCopyIsRefreshedInTheBackgroundAfterACleanStartAndAtClose) {
    {
        auto s = Storage::Create(dir.path, NoCopyAtClose());
        Write(*s, 100, 5, kPictureA);
    }
    EXPECT_FALSE(std::filesystem::exists(dir / Storage::kGoodCopyFile));
    {
        auto s = Storage::Create(dir.path, NoCopyAtClose());  // a clean start: copy taken in the background
        s->WaitForBackground();
        EXPECT_TRUE(std::filesystem::exists(dir / Storage::kGoodCopyFile));
        // Written after the background copy finished, so only the database holds it. Emptying that
        // file then has to bring back 100, not 200.
        Write(*s, 200, 6, kPictureB);
    }
    pbtest::WriteFile(Db(), {});
    {
        auto s = Storage::Create(dir.path);
        EXPECT_EQ(s->GetOutcome(), Storage::Outcome::Restored);
        ExpectState(*s, 100, 5, kPictureA);
        // This storage uses the default options, so its end copies the state with money 300; the
        // next open has to give that and not the older 100.
        Write(*s, 300, 7, kPictureB);
    }  // a clean quit takes a copy
    pbtest::WriteFile(Db(), {});
    auto s = Storage::Create(dir.path);
    EXPECT_EQ(s->GetOutcome(), Storage::Outcome::Restored);
    ExpectState(*s, 300, 7, kPictureB);
}

// A crash in the middle of bringing the good copy up to date at a quit leaves the copy half
// written beside its rollback journal. The copy must still give back what it held before.
TEST_F(RecoveryTest, AGoodCopyUpdateCutShortByACrashIsRolledBack) {
    MakeGoodCopyThenMore();
    const std::string good = dir / Storage::kGoodCopyFile, journal = good + "-journal";
    {
        // The files as a crash would leave them: pages of the copy already overwritten, the
        // journal that can undo them, then the process gone.
        sqlite3* g = nullptr;
        ASSERT_EQ(sqlite3_open(good.c_str(), &g), SQLITE_OK);
        // A one-page cache makes SQLite write changed pages to the file before any commit, after
        // saving the old ones in the journal. The transaction is left open, so both files are
        // caught halfway.
        ASSERT_EQ(
            sqlite3_exec(g,
                         "PRAGMA cache_size = 1; BEGIN IMMEDIATE; UPDATE secure SET value = zeroblob(4000);"
                         "UPDATE plain SET value = 'half-written';",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
        ASSERT_TRUE(std::filesystem::exists(journal));
        std::filesystem::copy_file(good, good + ".crash");
        std::filesystem::copy_file(journal, journal + ".crash");
        // Closing rolls the transaction back and removes the journal, so the halfway files were
        // copied before it and are moved into place after it.
        sqlite3_close_v2(g);
        std::filesystem::rename(good + ".crash", good);
        std::filesystem::rename(journal + ".crash", journal);
    }
    pbtest::WriteFile(Db(), std::vector<uint8_t>(4096, 0));
    pb::LogCapture log;
    auto s = Storage::Create(dir.path, NoCopyAtClose());
    EXPECT_EQ(s->GetOutcome(), Storage::Outcome::Restored);
    // Had the journal been ignored, the zeroed values and "half-written" would show up here.
    ExpectState(*s, 100, 5, kPictureA);
}

}  // namespace
