#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <random>

#include "gallery/GallerySceneFixture.h"
#include "platform/prefs/Storage.h"
#include "rewards/GiftPannel.h"
#include "storage/TempDir.h"
#include "store/Pallete.h"
#include "support/KilledChild.h"

// A player who claims gift after gift is killed with SIGKILL at random moments; after every kill the
// stored gifts and the kind of the next one must tell one story: gifts alternate color, 500 money,
// color, ... from a fresh install, so the colors, the money and "IS_DOLLOR_TURN" agree.
namespace {

// Each cycle launches the game once; PB_GIFT_CRASH_CYCLES asks for a longer run.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kCycles = 20;  // the sanitizer build runs several times slower
#else
constexpr int kCycles = 60;
#endif

class GiftCrash : public pbtest::GallerySceneTest {
  protected:
    void SetUp() override {
        GallerySceneTest::SetUp();
        Assets();  // decoded once, before any fork
        pb::Engine::Get().Reset();
        pb::Storage::Close();
    }

    // The child: launch on the directory, then open and claim gifts for ever, reporting each
    // claim's number once its writes are in.
    [[noreturn]] void Claimer(const std::string& dir, int reportFd) {
        pb::Log::SetQuiet(true);
        pb::Storage::Open(dir);
        Launch();
        for (;;) {
            GiftPannel::instance->GiftAnim();
            GiftPannel::instance->OnClickClaim();
            int claims = Stored(nullptr);
            if (::write(reportFd, &claims, sizeof claims) != sizeof claims) _exit(3);
            Frames(1);
        }
    }

    // Claims the store holds, or -1 when its parts disagree (with why in `why`).
    static int Stored(std::string* why) {
        int colors = pb::SecurePrefs::GetInt("BUY_COLOR_COUNT", 0);
        int money = pb::SecurePrefs::GetInt("userdollor", 0);
        bool moneyNext = pb::SecurePrefs::GetBool("IS_DOLLOR_TURN", false);
        if (money % 500 != 0 || colors - money / 500 != (moneyNext ? 1 : 0)) {
            if (why)
                *why = std::to_string(colors) + " colors, " + std::to_string(money) + " money, next " +
                       (moneyNext ? "money" : "color");
            return -1;
        }
        return colors + money / 500;
    }
};

TEST_F(GiftCrash, EveryKillLeavesTheGiftsAndTheNextKindTogether) {
    const char* env = std::getenv("PB_GIFT_CRASH_CYCLES");
    const int cycles = env ? std::max(1, std::atoi(env)) : kCycles;
    pbtest::TempDir dir;
    std::mt19937 rng(20261224);
    int committed = 0, killedWhileClaiming = 0;
    for (int cycle = 0; cycle < cycles; ++cycle) {
        pbtest::KilledChild<int> child([&](int reportFd) { Claimer(dir.path, reportFd); });
        ASSERT_TRUE(child.Started());
        int reported = committed, reports = 0;
        auto readReport = [&](int timeoutMs) {
            int got = 0;
            if (!child.Read(timeoutMs, got)) return false;
            reported = got;
            ++reports;
            return true;
        };
        // Wait for a few claims, then kill a random moment into the next one.
        int target = 1 + int(rng() % 3);
        while (reports < target && readReport(20000)) {
        }
        ::usleep(useconds_t(rng() % 1500));
        int status = child.Kill();
        ASSERT_TRUE(WIFSIGNALED(status)) << "the claimer failed with exit code " << WEXITSTATUS(status);
        while (readReport(0)) {
        }
        killedWhileClaiming += reports > 0;

        pb::StorageOptions quick;
        quick.goodCopyAtOpen = quick.goodCopyAtClose = false;
        pb::Storage::Open(dir.path, quick);
        std::string why;
        int stored = Stored(&why);
        pb::Storage::Close();
        ASSERT_GE(stored, 0) << "cycle " << cycle << ": " << why;
        // Nothing reported is lost; at most the claim in flight is there beyond it.
        ASSERT_GE(stored, reported) << "cycle " << cycle << ": a claimed gift was lost";
        ASSERT_LE(stored, reported + 1) << "cycle " << cycle;
        committed = stored;
    }
    EXPECT_GT(committed, cycles) << "the claims went on across the kills";
    EXPECT_GT(killedWhileClaiming, cycles / 2);
}

}  // namespace
