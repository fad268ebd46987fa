#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "TempDir.h"
#include "gallery/storage/BexoUtil.h"
#include "platform/engine/Log.h"
#include "platform/prefs/Prefs.h"

namespace {

// The picture of round i: its number in the first pixel, noise seeded by it elsewhere, so a torn or
// mixed-up picture shows.
std::shared_ptr<pb::RenderTexture> PictureOf(int i) {
    auto rt = std::make_shared<pb::RenderTexture>(96, 64);
    std::mt19937 rng{uint32_t(i)};
    uint8_t* p = rt->Pixels();
    for (size_t k = 0; k < rt->ByteSize(); ++k) p[k] = uint8_t(rng() % 8 == 0 ? rng() : 255);
    rt->SetPixel(0, 0, {uint8_t(i), uint8_t(i >> 8), uint8_t(i >> 16), 255});
    return rt;
}

// A 150 KB value of round i, its number in front, so a torn or mixed-up one shows.
std::string BigValueOf(int i) {
    std::mt19937 rng{uint32_t(i) * 7919u};
    std::string v = "round " + std::to_string(i) + ":";
    v.reserve(150 * 1024);
    while (v.size() < 150 * 1024) v += char('a' + rng() % 26);
    return v;
}

// Writes are numbered: round k writes money k, then stage k, then picture k, then the 150 KB value k.
struct State {
    int money = 0, stage = 0, picture = 0, big = 0;
    int Writes() const {
        int k = money;
        if (stage == k - 1 && picture == k - 1 && big == k - 1) return 4 * (k - 1) + 1;
        if (stage == k && picture == k - 1 && big == k - 1) return 4 * (k - 1) + 2;
        if (stage == k && picture == k && big == k - 1) return 4 * (k - 1) + 3;
        if (stage == k && picture == k && big == k) return 4 * k;
        return -1;  // no prefix of the write sequence
    }
};

// Reported around the open, before any count of writes.
constexpr int kOpening = -1, kOpened = -2, kStarted = -3;

// The writer reports that it is about to open and waits for the parent's go, so the parent's
// clock for a kill during the open starts with the open, however late the parent was scheduled.
[[noreturn]] void Writer(const std::string& dir, int reportFd, int goFd) {
    pb::Log::SetQuiet(true);
    auto report = [&](int writes) {
        if (::write(reportFd, &writes, sizeof writes) != sizeof writes) _exit(3);
    };
    report(kOpening);
    char go;
    if (::read(goFd, &go, 1) != 1) _exit(3);
    report(kStarted);
    pb::Storage::Open(dir);
    report(kOpened);
    int i = pb::SecurePrefs::GetInt("userdollor", 0);
    auto stage = [&](int k) {
        if (!pb::SecurePrefs::SetInt("UserStageNum", k)) _exit(2);
        report(4 * (k - 1) + 2);
    };
    auto picture = [&](int k) {
        if (!BexoUtil::SaveUserCustomTextureNow(*PictureOf(k), 0)) _exit(2);
        report(4 * (k - 1) + 3);
    };
    auto big = [&](int k) {
        if (!pb::SecurePrefs::SetString("custom1", BigValueOf(k))) _exit(2);
        report(4 * k);
    };
    // Finish the round the last run was cut off in (the same values again), then go on.
    if (i > 0) stage(i), picture(i), big(i);
    for (++i;; ++i) {
        if (!pb::SecurePrefs::SetInt("userdollor", i)) _exit(2);
        report(4 * (i - 1) + 1);
        stage(i), picture(i), big(i);
    }
}

State ReadBack(const std::string& dir, std::vector<std::string>& problems) {
    pb::StorageOptions quick;
    quick.goodCopyAtOpen = quick.goodCopyAtClose = false;
    pb::LogCapture log;
    auto outcome = pb::Storage::Open(dir, quick);
    if (outcome != pb::Storage::Outcome::Opened && outcome != pb::Storage::Outcome::Created)
        problems.push_back("storage did not open cleanly: outcome " + std::to_string(int(outcome)));
    State s;
    s.money = pb::SecurePrefs::GetInt("userdollor", 0);
    s.stage = pb::SecurePrefs::GetInt("UserStageNum", 0);
    if (pb::SecurePrefs::HasKey("custom0")) {
        pb::TexturePtr t = BexoUtil::LoadUserCustomTexture(0);
        pb::Color32 c = t->GetPixel(0, 0);
        s.picture = c.r | c.g << 8 | c.b << 16;
        auto expected = PictureOf(s.picture);
        if (t->Width() != 96 || !std::equal(t->Pixels(), t->Pixels() + t->ByteSize(), expected->Pixels()))
            problems.push_back("picture " + std::to_string(s.picture) + " is not the one written");
    }
    if (pb::SecurePrefs::HasKey("custom1")) {
        std::string v = pb::SecurePrefs::GetString("custom1");
        s.big = std::atoi(v.c_str() + std::min<size_t>(v.size(), 6));
        if (v != BigValueOf(s.big))
            problems.push_back("the 150 KB value of round " + std::to_string(s.big) + " is torn");
    }
    pb::Storage::Close();
    for (const std::string& line : log.Lines()) problems.push_back("log: " + line);
    return s;
}

// PB_CRASH_CYCLES sets the number of kills (tools/crash-soak.sh runs 1,000).
int Cycles() {
    const char* env = std::getenv("PB_CRASH_CYCLES");
    return env && std::atoi(env) > 0 ? std::atoi(env) : 100;
}

TEST(CrashSafetyTest, EveryCommittedValueSurvivesSigkillAtAnyMoment) {
    pbtest::TempDir dir;
    std::mt19937 rng(20240307);
    const int cycles = Cycles();
    // Kills that must land during the open. A kill aimed at the open can miss it on a loaded
    // machine, so the test aims again (with shorter delays) until enough landed, not a set number
    // of times.
    const int openGoal = cycles / 20 + 1;
    int committed = 0;  // writes the children reported committed, over all runs
    int killedMidRun = 0, killedInOpen = 0, aimedAtOpen = 0;
    double openSeconds = 0.002;  // how long an open took, measured as the test goes
    double openScale = 1;        // halved after each kill that missed the open
    for (int cycle = 0; cycle < cycles || (killedInOpen < openGoal && aimedAtOpen < 2 * cycles); ++cycle) {
        int fds[2], go[2];
        ASSERT_EQ(::pipe(fds), 0);
        ASSERT_EQ(::pipe(go), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            ::close(go[1]);
            Writer(dir.path, fds[1], go[0]);
        }
        ::close(fds[1]);
        ::close(go[0]);
        // Kill a third of the runs while they open (key file, checks, repairs, the background
        // copy), at a random moment within the time an open takes; the rest a random moment after a
        // random number of writes, so each kill lands mid-write however fast the machine is.
        int reported = committed;
        bool opening = false, started = false, opened = false;
        auto readReports = [&](int timeoutMs) {
            pollfd p{fds[0], POLLIN, 0};
            if (::poll(&p, 1, timeoutMs) <= 0) return false;
            int n;
            if (::read(fds[0], &n, sizeof n) != sizeof n) return false;
            if (n == kOpening)
                opening = true;
            else if (n == kStarted)
                started = true;
            else if (n == kOpened)
                opened = true;
            else
                reported = std::max(reported, n);  // a resumed round repeats lower counts
            return true;
        };
        while (!opening && readReports(20000)) {
        }
        ASSERT_TRUE(opening) << "cycle " << cycle << ": the writer never started";
        const bool aimAtOpen = cycle >= cycles || rng() % 3 == 0;
        ASSERT_EQ(::write(go[1], "g", 1), 1);
        auto start = std::chrono::steady_clock::now();
        if (aimAtOpen) {
            ++aimedAtOpen;
            ::usleep(useconds_t(std::uniform_real_distribution<double>(0, openSeconds * openScale * 1e6)(rng)));
        } else {
            while (!opened && readReports(20000)) {
            }
            openSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            int target = committed + 1 + int(rng() % 8);
            while (reported < target && readReports(20000)) {
            }
            ::usleep(useconds_t(rng() % 1500));
        }
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "writer failed with exit code " << WEXITSTATUS(status);
        while (readReports(0)) {
        }
        ::close(fds[0]);
        ::close(go[1]);
        killedMidRun += reported > committed;
        if (aimAtOpen) {
            // Too late: aim earlier next time; too early (before the open began): later.
            killedInOpen += started && !opened;
            openScale = opened ? openScale / 2 : !started ? std::min(4.0, openScale * 2) : openScale;
        }

        std::vector<std::string> problems;
        State s = ReadBack(dir.path, problems);
        int writes = s.Writes();
        for (const std::string& p : problems) ADD_FAILURE() << "cycle " << cycle << ": " << p;
        ASSERT_GE(writes, 0) << "cycle " << cycle << ": money " << s.money << ", stage " << s.stage
                             << ", picture " << s.picture << " is no state the writer passes through";
        // Everything reported is there; at most the one write in flight at the kill is there beyond it.
        ASSERT_GE(writes, reported) << "cycle " << cycle << ": a committed write was lost";
        ASSERT_LE(writes, reported + 1) << "cycle " << cycle;
        committed = writes;
    }
    EXPECT_GT(killedMidRun, cycles / 2) << "most kills should land while values are being written";
    EXPECT_GE(killedInOpen, openGoal) << "kills should land while the storage opens (" << aimedAtOpen
                                      << " aimed at it)";
    std::printf("%d cycles, %d kills mid-run, %d of %d aimed at the open landed in it, %d writes\n", cycles,
                killedMidRun, killedInOpen, aimedAtOpen, committed);
    EXPECT_GT(committed, cycles);
}

}  // namespace
