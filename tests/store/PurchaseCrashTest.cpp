#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <set>

#include "StoreFixture.h"
#include "gallery/storage/BexoUtil.h"
#include "storage/TempDir.h"
#include "store/BtnBuyColor.h"
#include "support/KilledChild.h"

// A player who buys colors in a loop is killed with SIGKILL at random moments; after every kill the
// stored palette, money and sold flags must tell one story: every color paid for is in the palette
// and sold, nothing is in the palette unpaid, no sold flag lacks its color.
namespace {

constexpr int kFunds = 100000;  // more than the whole store costs
#if defined(__SANITIZE_ADDRESS__)
constexpr int kCycles =
    60;  // the sanitizer build runs several times slower; tools/soak_purchases.sh runs more
#else
constexpr int kCycles = 200;
#endif

// What the buyer reports after each committed change: the round (one per emptied store) and the
// number of colors sold in it.
struct Progress {
    int round = 0, sold = 0;
    auto operator<=>(const Progress&) const = default;
};

class PurchaseCrash : public pbtest::StoreSceneTest {
  protected:
    void SetUp() override {
        StoreSceneTest::SetUp();
        Assets();  // decoded once, before any fork
        Launch();  // and the pictures every scene build shares, drawn once, not in every child
        pb::Engine::Get().Reset();
        pb::Storage::Close();
    }

    // The child: launch the game on the directory, then buy, buy, buy. Money comes in once per round
    // (together with the round's number); an emptied store is wiped (with the next round's number).
    [[noreturn]] void Buyer(const std::string& dir, int reportFd) {
        pb::Log::SetQuiet(true);
        pb::Storage::Open(dir);
        Launch();
        auto report = [&](Progress p) {
            if (::write(reportFd, &p, sizeof p) != sizeof p) _exit(3);
        };
        Store::instance->OnClickStore();
        Frames(1);
        for (;;) {
            int round = pb::Prefs::GetInt("round", 0);
            if (!pb::Prefs::HasKey("funded")) {
                pb::StoreBatch funding;
                UserDollor::instance->SetDollor(kFunds - UserDollor::instance->dollorCount);
                pb::Prefs::SetInt("funded", 1);
                if (!funding.Commit()) _exit(2);
                report({round, 0});
            }
            int sold = 0;
            BtnBuyColor* next = nullptr;
            for (BtnBuyColor* b : Store::instance->colorSellList) {
                bool isSold = pb::SecurePrefs::GetBool(Store::SoldKey(b->colorIdx));
                sold += isSold;
                if (!isSold && !next) next = b;
            }
            if (next) {
                next->OnClickBuy();
                report({round, sold + 1});
                Frames(1);
                continue;
            }
            // Everything sold: a new round on an empty store, in a fresh launch.
            {
                pb::StoreBatch wipe;
                pb::SecurePrefs::DeleteAll();
                pb::Prefs::SetInt("round", round + 1);
                if (!wipe.Commit()) _exit(2);
            }
            report({round + 1, -1});
            pb::Engine::Get().Reset();
            Launch();
            Store::instance->OnClickStore();
            Frames(1);
        }
    }

    // Reads the stored state and checks that it hangs together.
    Progress Check(const std::string& dir, const std::string& where) {
        pb::StorageOptions quick;
        quick.goodCopyAtOpen = quick.goodCopyAtClose = false;
        pb::Storage::Open(dir, quick);
        const auto& items = Assets().data.store.items;
        Progress p;
        p.round = pb::Prefs::GetInt("round", 0);
        bool funded = pb::Prefs::HasKey("funded");
        int count = pb::SecurePrefs::GetInt("BUY_COLOR_COUNT", 0);
        int money = pb::SecurePrefs::GetInt("userdollor", 0);
        std::set<size_t> soldItems, paletteItems;
        int spent = 0;
        for (size_t i = 0; i < items.size(); ++i) {
            if (!pb::SecurePrefs::GetBool(Store::SoldKey(int(i)))) continue;
            soldItems.insert(i);
            spent += items[i].price;
        }
        for (int k = 0; k < count; ++k) {
            std::string text = pb::SecurePrefs::GetString(Pallete::ColorKey(k));
            EXPECT_FALSE(text.empty()) << where << ": palette color " << k << " is counted but missing";
            pb::Color c = BexoUtil::DeserializeColor(text);
            bool matched = false;
            for (size_t i = 0; i < items.size() && !matched; ++i) {
                pb::Color s = items[i].color;
                if (std::abs(c.r - s.r) < 1e-6f && std::abs(c.g - s.g) < 1e-6f &&
                    std::abs(c.b - s.b) < 1e-6f) {
                    matched = true;
                    EXPECT_TRUE(soldItems.count(i))
                        << where << ": palette color " << k << " was never paid for";
                    EXPECT_TRUE(paletteItems.insert(i).second) << where << ": color " << i << " twice";
                }
            }
            EXPECT_TRUE(matched) << where << ": palette color " << k << " is not one of the store's";
        }
        EXPECT_FALSE(pb::SecurePrefs::HasKey(Pallete::ColorKey(count)))
            << where << ": a color beyond the count";
        EXPECT_EQ(paletteItems, soldItems) << where << ": a sold flag without its color";
        EXPECT_EQ(money, funded ? kFunds - spent : 0) << where << ": money does not match the purchases";
        pb::Storage::Close();
        p.sold = int(soldItems.size());
        return p;
    }
};

TEST_F(PurchaseCrash, EveryKillLeavesPaletteMoneyAndSoldFlagsConsistent) {
    // Distinct colors, so the palette's entries name the sale they came from.
    const auto& items = Assets().data.store.items;
    for (size_t i = 0; i < items.size(); ++i)
        for (size_t j = i + 1; j < items.size(); ++j)
            ASSERT_FALSE(items[i].color == items[j].color) << i << " " << j;

    const char* env = std::getenv("PB_PURCHASE_CRASH_CYCLES");
    const int cycles = env ? std::max(1, std::atoi(env)) : kCycles;
    pbtest::TempDir dir;
    std::mt19937 rng(20261223);
    Progress committed;
    int killedWhileBuying = 0;
    for (int cycle = 0; cycle < cycles; ++cycle) {
        pbtest::KilledChild<Progress> child([&](int reportFd) { Buyer(dir.path, reportFd); });
        ASSERT_TRUE(child.Started());
        Progress reported = committed;
        int reports = 0;
        auto readReport = [&](int timeoutMs) {
            Progress got;
            if (!child.Read(timeoutMs, got)) return false;
            if (got.sold >= 0)
                reported = got;  // a wipe's report (-1) is checked by its round only
            else
                reported = {got.round, 0};
            ++reports;
            return true;
        };
        // A fifth of the kills land while the game starts, the rest after a few purchases, a random
        // moment into the next one.
        if (rng() % 5 == 0) {
            ::usleep(useconds_t(rng() % 20000));
        } else {
            int target = 1 + int(rng() % 4);
            while (reports < target && readReport(20000)) {
            }
            ::usleep(useconds_t(rng() % 2000));
        }
        int status = child.Kill();
        ASSERT_TRUE(WIFSIGNALED(status)) << "the buyer failed with exit code " << WEXITSTATUS(status);
        while (readReport(0)) {
        }
        killedWhileBuying += reports > 0;

        std::string where = "cycle " + std::to_string(cycle);
        Progress stored = Check(dir.path, where);
        if (HasFailure()) return;
        // Nothing reported committed is lost; at most the one change in flight is there beyond it.
        ASSERT_GE(stored, reported) << where << ": a committed purchase was lost";
        ASSERT_LE(stored.round, reported.round + 1) << where;
        if (stored.round == reported.round) {
            ASSERT_LE(stored.sold, reported.sold + 1) << where;
        }
        committed = stored;
    }
    EXPECT_GT(killedWhileBuying, cycles / 2) << "most kills should land while colors are bought";
    EXPECT_GT(committed.round * int(items.size()) + committed.sold, cycles / 2) << "purchases went on";
}

}  // namespace
