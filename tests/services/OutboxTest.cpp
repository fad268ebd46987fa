#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <string>

#include "platform/analytics/Analytics.h"
#include "platform/analytics/Outbox.h"
#include "platform/prefs/Storage.h"
#include "services/ServicesFixture.h"
#include "storage/TempDir.h"

extern char** environ;

namespace {

using pb::AnalyticsOutbox;
using pb::DesktopAnalytics;
using pb::OutboxEvent;

class Outbox : public pbtest::ServicesTest {
  protected:
    void SetUp() override {
        ServicesTest::SetUp();
        pb::Analytics::SetCurrent(nullptr);  // the desktop SDK
    }
    void TearDown() override {
        DesktopAnalytics::Get().Close();
        ServicesTest::TearDown();
    }
    pbtest::TempDir dir;
};

TEST_F(Outbox, EventsAreKeptInOrderWithTimeAndParametersAndDumpAsJsonLines) {
    auto storage = pb::Storage::Create(dir.path);  // the outbox shares the game's database file
    std::string db = dir / pb::Storage::kDatabaseFile;
    DesktopAnalytics::Get().Open(db, {});
    pb::Analytics& sdk = pb::Analytics::Current();
    sdk.LogAppEvent("launch", 1.0f, {{"retention", 3}});
    clock.Advance(1.5);
    sdk.LogAppEvent("try", 1.0f, {{"retention", 3}, {"stage", 5}});
    sdk.LogAppEvent("ads_rv", std::nullopt, {{"stage", 4}, {"retention", 3}});
    DesktopAnalytics::Get().Close();
    storage->Plain().SetInt("still", 1);  // the store goes on beside it
    storage.reset();
    storage = pb::Storage::Create(dir.path);  // and takes the extra table for an intact database
    EXPECT_EQ(storage->GetOutcome(), pb::Storage::Outcome::Opened);

    AnalyticsOutbox reopened(db);
    auto events = reopened.Oldest(10);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(
        events[0].ToJson(),
        R"({"seq":1,"time":"2024-03-07T12:00:00.0000000Z","name":"launch","value":1.0,"params":{"retention":3}})");
    EXPECT_EQ(
        events[1].ToJson(),
        R"({"seq":2,"time":"2024-03-07T12:00:01.5000000Z","name":"try","value":1.0,"params":{"retention":3,"stage":5}})");
    EXPECT_EQ(
        events[2].ToJson(),
        R"({"seq":3,"time":"2024-03-07T12:00:01.5000000Z","name":"ads_rv","value":null,"params":{"stage":4,"retention":3}})");
    EXPECT_EQ(storage->Plain().GetInt("still"), 1);
}

TEST_F(Outbox, WithoutAnEndpointTheOldestEventsGoPastTheCap) {
    AnalyticsOutbox outbox(dir / "o.db", 5);
    for (int i = 0; i < 12; ++i) {
        OutboxEvent e;
        e.name = "try";
        e.params = {{"stage", i}};
        outbox.Append(e);
    }
    auto kept = outbox.Oldest(100);
    ASSERT_EQ(kept.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(kept[size_t(i)].params[0].second, 7 + i);
    outbox.RemoveThrough(kept[1].seq);
    EXPECT_EQ(outbox.Count(), 3);
    EXPECT_EQ(outbox.Oldest(1)[0].params[0].second, 9);
}

TEST_F(Outbox, InitialisationCompletesInALaterFrameAndTheAppLinkComesFromTheSetting) {
    pb::AnalyticsOptions options;
    options.deferredAppLink = "fb123://promo";
    DesktopAnalytics::Get().Open("", options);
    pb::Analytics& sdk = pb::Analytics::Current();
    int inits = 0;
    sdk.Init([&] { ++inits; });
    EXPECT_EQ(inits, 0);
    EXPECT_FALSE(sdk.IsInitialized());
    Frames(1);
    EXPECT_EQ(inits, 1);
    EXPECT_TRUE(sdk.IsInitialized());
    std::optional<std::string> link;
    sdk.FetchDeferredAppLink([&](const pb::AppLinkResult& r) { link = r.targetUrl.value_or(""); });
    EXPECT_FALSE(link);
    Frames(1);
    EXPECT_EQ(link, "fb123://promo");

    DesktopAnalytics::Get().Open("", {});  // no setting and no endpoint: no link
    link.reset();
    sdk.FetchDeferredAppLink([&](const pb::AppLinkResult& r) { link = r.targetUrl.value_or(""); });
    Frames(1);
    EXPECT_EQ(link, "");
}

// The child side of the crash test: logs numbered events and reports each one once it is logged.
TEST(OutboxChild, LogsUntilKilled) {
    const char* dirEnv = std::getenv("PB_OUTBOX_CHILD_DIR");
    if (!dirEnv) GTEST_SKIP() << "run by OutboxCrash";
    pb::Log::SetQuiet(true);
    pb::Storage::Open(dirEnv);
    std::string db = std::string(dirEnv) + "/" + pb::Storage::kDatabaseFile;
    pb::AnalyticsOptions options;
    options.cap = int64_t(1) << 40;  // a fast machine logs past the default cap between kills
    DesktopAnalytics::Get().Open(db, options);
    pb::AnalyticsOutbox& outbox = DesktopAnalytics::Get().Outbox();
    int next = int(outbox.Count());  // nothing is ever dropped here: the count is the next number
    for (;; ++next) {
        pb::Analytics::Current().LogAppEvent("try", 1.0f, {{"n", next}});
        std::string line = std::to_string(next) + "\n";
        if (::write(1, line.data(), line.size()) < 0) return;
    }
}

// A line of the child's output: its event number, or -1 for test framework chatter.
int Number(const std::string& line) {
    if (line.empty() || line.size() > 9 || line.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return std::stoi(line);
}

TEST_F(Outbox, EveryEventReportedAsLoggedSurvivesAKill) {
    std::mt19937 rng(20240307);
    const std::string self = "/proc/self/exe";
    std::string dirVar = "PB_OUTBOX_CHILD_DIR=" + dir.path;
    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e) envStore.push_back(*e);
    envStore.push_back(dirVar);
    std::vector<char*> envp;
    for (auto& s : envStore) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string filter = "--gtest_filter=OutboxChild.LogsUntilKilled";
    char* argv[] = {const_cast<char*>(self.c_str()), filter.data(), nullptr};

    int reported = -1;  // highest number the children said they had logged
    constexpr int kKills = 100;
    for (int kill = 0; kill < kKills; ++kill) {
        int out[2];
        ASSERT_EQ(::pipe(out), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        // Let it log a random number of events (none, some or many), then kill it at a random moment.
        int wanted = int(rng() % 40);
        std::string pending;
        char buf[4096];
        int seen = 0;
        while (seen < wanted) {
            ssize_t n = ::read(out[0], buf, sizeof buf);
            if (n <= 0) break;
            pending.append(buf, size_t(n));
            for (size_t p; (p = pending.find('\n')) != std::string::npos; pending.erase(0, p + 1))
                if (int n = Number(pending.substr(0, p)); n >= 0) reported = std::max(reported, n), ++seen;
        }
        ::usleep(useconds_t(rng() % 3000));
        ::kill(pid, SIGKILL);
        // What it reported before dying counts too.
        for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) pending.append(buf, size_t(n));
        for (size_t p; (p = pending.find('\n')) != std::string::npos; pending.erase(0, p + 1))
            reported = std::max(reported, Number(pending.substr(0, p)));
        ::close(out[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended on its own";
    }
    ASSERT_GT(reported, kKills);  // the kills landed while events were being logged

    auto storage = pb::Storage::Create(dir.path);  // recovers the database as the game would
    AnalyticsOutbox outbox(dir / pb::Storage::kDatabaseFile);
    auto events = outbox.Oldest(1 << 30);
    // The children log with no cap, so nothing may be missing from the first event on.
    ASSERT_GE(int(events.size()), reported + 1);
    for (size_t i = 0; i < events.size(); ++i) {
        ASSERT_EQ(events[i].params.size(), 1u);
        ASSERT_EQ(events[i].params[0].second, int(i)) << "events lost or out of order";
        if (i) {
            ASSERT_GT(events[i].seq, events[i - 1].seq);
        }
    }
}

}  // namespace
