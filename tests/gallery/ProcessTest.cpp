// The game as a player runs it: separate processes on one data folder.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "gallery/storage/BexoUtil.h"
#include "platform/codec/Png.h"
#include "platform/engine/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/prefs/Storage.h"
#include "storage/TempDir.h"

namespace {

using pbtest::ReadFile;
using pbtest::TempDir;

// Result of one finished process. The code stays -1 when the command could not be started or did
// not end with a normal exit.
struct ProcessRun {
    int code = -1;
    std::string output;
};

// Blocks until the process has ended, so a caller may open the same data folder afterwards. The
// arguments pass through a shell, which is why callers quote their paths. Error output is merged
// into the text, and the dummy driver keeps SDL off the sound hardware.
ProcessRun Printbook(const std::string& args) {
    std::string command = "SDL_AUDIODRIVER=dummy '" PB_PRINTBOOK "' " + args + " 2>&1";
    ProcessRun run;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return run;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) run.output.append(buf, n);
    int status = ::pclose(p);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

struct StageLine {
    int stage, earned, wallet, spent;  // spent: the price of a color bought on the stage, or 0
    int gift;                          // money from the stage's gift, or 0
};

// Collects the stage reports from a run's output, in the order printed, and skips any other text.
std::vector<StageLine> StageLines(const std::string& output) {
    std::vector<StageLine> lines;
    size_t at = 0;
    while ((at = output.find("autoplay: stage ", at)) != std::string::npos) {
        size_t end = output.find('\n', at);
        // If the last line has no newline, end is npos: substr then takes the rest of the text,
        // and the next find fails and ends the loop.
        std::string line = output.substr(at, end - at);
        at = end;
        // Zeroed first, because a stage without a purchase or a money gift has no such words in
        // its line and must read as 0.
        StageLine l{};
        size_t earned = line.find("earned ");
        size_t bought = line.find("bought a color for ");
        size_t wallet = line.find("wallet ");
        if (bought != std::string::npos) std::sscanf(line.c_str() + bought, "bought a color for %d", &l.spent);
        if (size_t gift = line.find("gift "); gift != std::string::npos) std::sscanf(line.c_str() + gift, "gift %d", &l.gift);
        // Stage, earned and wallet are required. A line lacking one of them is dropped, which the
        // callers notice through the number of lines.
        if (std::sscanf(line.c_str(), "autoplay: stage %d:", &l.stage) == 1 && earned != std::string::npos &&
            wallet != std::string::npos && std::sscanf(line.c_str() + earned, "earned %d", &l.earned) == 1 &&
            std::sscanf(line.c_str() + wallet, "wallet %d", &l.wallet) == 1)
            lines.push_back(l);
    }
    return lines;
}

// Paint that is neither the page's white nor its ink, and the left half the mirror of the right.
void ExpectMirroredAndPainted(const std::string& path) {
    std::vector<uint8_t> bytes = ReadFile(path);
    pb::Png::Image image;
    ASSERT_TRUE(pb::Png::Decode(bytes, image)) << path;
    // Only the right half is searched for paint, since the left must equal it. With an odd width
    // the middle column is not looked at.
    int w = image.width, half = w / 2, painted = 0;
    bool mirrored = true;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < half; ++x) {
            // Pixels at equal distance from the two edges: in a row 8 wide, x = 1 compares columns
            // 1 and 6, all four channels included.
            const uint8_t* l = &image.rgba[size_t(y * w + x) * 4];
            const uint8_t* r = &image.rgba[size_t(y * w + w - 1 - x) * 4];
            mirrored = mirrored && std::equal(l, l + 4, r);
            int lo = std::min({r[0], r[1], r[2]}), hi = std::max({r[0], r[1], r[2]});
            // A saturated color, or a flat mid tone (grey and beige paints): the ink's soft edges
            // are mid tones too, but never three equal pixels in a row.
            bool flat = x >= 2 && std::equal(r, r + 3, r + 4) && std::equal(r, r + 3, r + 8);
            // (200, 120, 120) counts by its spread of 80. (150, 150, 140) has a spread of 10 and
            // counts only as part of a flat run. White fails the upper bound and black the lower
            // one.
            painted += hi - lo > 60 || (flat && lo > 90 && hi < 225);
        }
    EXPECT_TRUE(mirrored) << path;
    EXPECT_GT(painted, 200) << path << " has no paint";
}

// Two processes play on the same folder one after the other. The first leaves its picture and
// money behind but not an advanced stage number, so the second plays stage 1 again with a filled
// wallet.
TEST(GameProcess, AQuitBeforeTheNewStageButtonKeepsTheStagePictureAndMoney) {
    TempDir data;
    // Plays stage 1 to the claim, takes the money and quits with the gallery on screen.
    ProcessRun first = Printbook("--headless --autoplay 1 --seed 7 --data-dir '" + data.path + "'");
    ASSERT_EQ(first.code, 0) << first.output;
    auto one = StageLines(first.output);
    ASSERT_EQ(one.size(), 1u) << first.output;
    EXPECT_EQ(one[0].stage, 1);
    // The wallet started empty and nothing was spent, so it equals the earnings.
    EXPECT_EQ(one[0].wallet, one[0].earned);

    ProcessRun second = Printbook("--headless --autoplay 1 --seed 8 --data-dir '" + data.path + "'");
    ASSERT_EQ(second.code, 0) << second.output;
    auto two = StageLines(second.output);
    ASSERT_EQ(two.size(), 1u) << second.output;
    EXPECT_EQ(two[0].stage, 1) << "the same stage again";
    EXPECT_EQ(two[0].wallet, one[0].wallet - two[0].spent + two[0].earned) << "the money was there";

    pb::Log::SetQuiet(true);
    pb::Storage::Open(data.path);
    EXPECT_EQ(pb::SecurePrefs::GetInt("UserStageNum", 0), 0) << "the stage number did not advance";
    EXPECT_TRUE(pb::SecurePrefs::HasKey(BexoUtil::CustomTextureKey(0)));
    // The default of -1 tells a missing wallet from an empty one.
    EXPECT_EQ(pb::SecurePrefs::GetInt("userdollor", -1), two[0].wallet);
    // Closed here so that the export process is the next to open the folder.
    pb::Storage::Close();

    TempDir out;
    ProcessRun exported = Printbook("--export-gallery '" + out.path + "' --data-dir '" + data.path + "'");
    ASSERT_EQ(exported.code, 0) << exported.output;
    // Exported files are numbered from 1, so the picture stored under index 0 becomes 1.png.
    ExpectMirroredAndPainted(out / "1.png");
}

TEST(GameProcess, TwentyStagesHangTwentyPaintedPicturesAndPayTheSumOfTheirEarnings) {
    TempDir data;
    ProcessRun run = Printbook("--headless --autoplay 20 --seed 11 --data-dir '" + data.path + "'");
    ASSERT_EQ(run.code, 0) << run.output;
    auto lines = StageLines(run.output);
    ASSERT_EQ(lines.size(), 20u) << run.output;
    int sum = 0, bought = 0;
    std::vector<int> gifts;
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(lines[i].stage, i + 1);
        sum += lines[i].earned - lines[i].spent + lines[i].gift;
        // Color gifts are reported as 0 money, so stages 4, 12 and 20 do not enter this list.
        if (lines[i].gift) gifts.push_back(i + 1);
        bought += lines[i].spent > 0;
        // Checked after each stage rather than once at the end, so a wrong amount is reported at
        // the stage where it first appears.
        EXPECT_EQ(lines[i].wallet, sum) << "stage " << i + 1;
    }
    EXPECT_GT(bought, 5) << "the player buys colors as the money comes in";
    // Gifts every fourth stage: a color, then 500, in turn.
    EXPECT_EQ(gifts, (std::vector<int>{8, 16}));

    TempDir out;
    ProcessRun exported = Printbook("--export-gallery '" + out.path + "' --data-dir '" + data.path + "'");
    ASSERT_EQ(exported.code, 0) << exported.output;
    EXPECT_NE(exported.output.find("20 pictures written"), std::string::npos) << exported.output;
    for (int n = 1; n <= 20; ++n) ExpectMirroredAndPainted(out / (std::to_string(n) + ".png"));
}

}  // namespace
