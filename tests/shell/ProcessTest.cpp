// The printbook program as a process: signals, a second copy on one data folder, the settings at
// start, what the terminal shows.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/QuitSignals.h"
#include "gallery/storage/BexoUtil.h"
#include "platform/engine/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/Texture.h"
#include "shell/SdkKey.h"
#include "storage/TempDir.h"

namespace {

// A file that cannot be opened gives an empty string, which lets WaitForText poll for a file the
// program has not created yet.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Empty lines are dropped, so back() on the result is the last line that holds text.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream ss(text);
    for (std::string line; std::getline(ss, line);)
        if (!line.empty()) out.push_back(line);
    return out;
}

// The program started with arguments, its output kept in files of a folder.
class Program {
  public:
    // The name picks the output files, so programs that share a folder need different names if
    // their output is to stay apart.
    Program(const pbtest::TempDir& dir, std::vector<std::string> args, const std::string& name = "run",
            const char* audioDriver = "dummy")
        : outPath(dir / (name + ".out")), errPath(dir / (name + ".err")) {
        // The program's path becomes both the file to execute and its argv[0].
        args.insert(args.begin(), PB_PRINTBOOK);
        std::string config = dir / "config";
        pid = ::fork();
        if (pid == 0) {
            std::vector<char*> argv;
            // The pointers refer into args, which stays alive until execv replaces the process;
            // execv needs the null entry to find the end.
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            // The child leaves through _exit so that it does not run the test process's exit
            // handlers or flush its copied buffers. Status 120 means the output could not be
            // redirected, and 121 that execv failed.
            if (!freopen(outPath.c_str(), "w", stdout) || !freopen(errPath.c_str(), "w", stderr)) _exit(120);
            setenv("SDL_AUDIODRIVER", audioDriver, 1);
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            setenv("XDG_CONFIG_HOME", config.c_str(), 1);  // no user file of the machine's
            ::execv(argv[0], argv.data());
            _exit(121);
        }
    }
    ~Program() {
        // A test that stops early must not leave its program running. The pid check matters
        // because kill with -1 would signal every process it may reach, and a pid already waited
        // for could since belong to another process.
        if (pid > 0 && !exited) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }

    void Signal(int sig) { ::kill(pid, sig); }
    // The exit status (128 + signal when killed), or -1 when it did not end in time.
    int Wait(double seconds = 60) {
        // The steady clock keeps the limit correct even if the system time is changed meanwhile.
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                exited = true;
                // A normal exit gives its own status; death by SIGKILL, signal 9, gives 128 + 9 =
                // 137.
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // The process is still running here and exited stays false, so the destructor will kill
        // and reap it.
        return -1;
    }
    std::string Out() const { return ReadText(outPath); }
    std::string Err() const { return ReadText(errPath); }

  private:
    std::string outPath, errPath;
    pid_t pid = -1;
    bool exited = false;
};

// Waits (bounded) until a file holds a text.
bool WaitForText(const std::string& path, const std::string& text, double seconds = 60) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        if (ReadText(path).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

using pbtest::kSdkKey;

}  // namespace

TEST(Process, SigtermMidStageQuitsCleanlyAndKeepsTheStore) {
    pb::Log::SetQuiet(true);
    pbtest::TempDir dir;
    std::string data = dir / "data";
    // A player who is on stage 1 with one finished picture.
    auto picture = std::make_shared<pb::RenderTexture>(8, 8);
    // Index 10 lands at x 2, y 1 with red 30. Red reaches 63 * 3 = 189 at most, so it fits a byte
    // and differs in every pixel, which would expose swapped or lost pixels.
    for (int i = 0; i < 64; ++i) picture->SetPixel(i % 8, i / 8, {uint8_t(i * 3), 40, 200, 255});
    pb::Storage::Open(data);
    ASSERT_TRUE(pb::SecurePrefs::SetInt("UserStageNum", 1));
    ASSERT_TRUE(BexoUtil::SaveUserCustomTexture(picture, 0));
    // Closed before the game starts, since the other process opens the same folder.
    pb::Storage::Close();

    Program game(dir, {"--headless", "--no-splash", "--autoplay", "50", "--seed", "4", "--data-dir", data});
    // A report for stage 2 means at least one stage is finished, while most of the 50 requested
    // are still ahead, so the signal arrives in the middle of play.
    ASSERT_TRUE(WaitForText(data + "/printbook.log", "autoplay: stage 2: ")) << game.Err();
    game.Signal(SIGTERM);
    EXPECT_EQ(game.Wait(), 0) << game.Err();

    auto log = Lines(ReadText(data + "/printbook.log"));
    ASSERT_FALSE(log.empty());
    // A quit line that is both last and single shows that the shutdown ran once and nothing was
    // logged after it.
    EXPECT_EQ(log.back(), "==quit");
    EXPECT_EQ(std::count(log.begin(), log.end(), "==quit"), 1);

    // What the run reported it stored: the wallet after each claim, one stage further after each.
    std::string out = game.Out();
    int played = 0, wallet = -1;
    for (const std::string& line : Lines(out)) {
        size_t at = line.find(", wallet ");
        // rfind from position 0 works as a prefix test; lines that lack either part are not claim
        // reports.
        if (line.rfind("autoplay: stage ", 0) != 0 || at == std::string::npos) continue;
        ++played;
        // The marker is nine characters long, so the number begins at + 9; the last report's
        // wallet wins.
        wallet = std::stoi(line.substr(at + 9));
    }
    ASSERT_GE(played, 1) << out;

    auto store = pb::Storage::Create(data);
    EXPECT_EQ(store->GetOutcome(), pb::Storage::Outcome::Opened);
    EXPECT_EQ(store->Secure().GetInt("userdollor", -1), wallet);
    int stage = store->Secure().GetInt("UserStageNum", -1);
    // Play began at stage 1, so three reported claims lead to stage 4; stage 3 is also accepted,
    // because the signal may come after the third report but before the step forward.
    EXPECT_TRUE(stage == played || stage == played + 1) << stage << " after " << played << " stages";
    EXPECT_TRUE(store->Secure().GetBool("ISSECOND", false));
    // Lets go of the directly created store before the same folder is opened again as the current
    // one.
    store.reset();
    pb::Storage::Open(data);
    auto back = BexoUtil::LoadUserCustomTexture(0);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(back->Pixels(), back->Pixels() + back->ByteSize()),
              std::vector<uint8_t>(picture->Pixels(), picture->Pixels() + picture->ByteSize()));
    // Picture 0 was saved by this test, so the run's own pictures begin at index 1, one for each
    // reported stage.
    for (int i = 1; i <= played; ++i) EXPECT_TRUE(pb::SecurePrefs::HasKey(BexoUtil::CustomTextureKey(i))) << i;
    pb::Storage::Close();
}

TEST(Process, ASecondCopyOnTheSameDataFolderStopsBeforeTheStore) {
    pbtest::TempDir dir;
    std::string data = dir / "data";
    // The frame count is far too high to run out, so this copy holds the folder until it is
    // signalled. Waiting for its start line makes sure it came first.
    Program first(dir, {"--headless", "--no-splash", "--frames", "100000000", "--data-dir", data}, "first");
    ASSERT_TRUE(WaitForText(data + "/printbook.log", "start: scene Game")) << first.Err();

    Program second(dir, {"--headless", "--no-splash", "--frames", "10", "--data-dir", data}, "second");
    EXPECT_EQ(second.Wait(), 1);
    EXPECT_EQ(second.Err(), "printbook: the game is already running with the data folder " + data + "\n");
    std::string log = ReadText(data + "/printbook.log");
    // The first and last match being the same position means there is just one start line.
    EXPECT_EQ(log.find("start: "), log.rfind("start: ")) << "the second copy wrote nothing";

    // Another folder is no problem.
    Program other(dir, {"--headless", "--no-splash", "--frames", "10", "--data-dir", dir / "other"}, "other");
    EXPECT_EQ(other.Wait(), 0) << other.Err();

    first.Signal(SIGINT);
    EXPECT_EQ(first.Wait(), 0) << first.Err();
    EXPECT_EQ(Lines(ReadText(data + "/printbook.log")).back(), "==quit");
    // The lock goes with the process.
    Program again(dir, {"--headless", "--no-splash", "--frames", "10", "--data-dir", data}, "again");
    EXPECT_EQ(again.Wait(), 0) << again.Err();
}

TEST(Process, ASecondSignalWhileQuittingEndsAtOnce) {
    // In a child process: the handlers are the process's.
    pid_t pid = ::fork();
    if (pid == 0) {
        QuitSignals::Install();
        ::raise(SIGTERM);
        // Status 3 means the first signal was not recorded, and 4 that the second one returned
        // instead of ending the process.
        if (!QuitSignals::Requested() || QuitSignals::Signal() != SIGTERM) _exit(3);
        ::raise(SIGINT);  // ends here
        _exit(4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // The second signal must end the process through an exit with 128 + 2 = 130, not by the
    // signal's default action, which WIFEXITED would report as false.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGINT);
}

TEST(Process, SettingsAtStart) {
    pbtest::TempDir dir;
    std::string data = dir / "data";
    std::filesystem::create_directories(dir / "config/printbook");
    // Program points XDG_CONFIG_HOME at this config folder, so this becomes the user's settings
    // file and supplies the valid key.
    std::ofstream(dir / "config/printbook/settings.toml") << "[ads]\nsdk_key = \"" << kSdkKey << "\"\n";
    // An invalid key too: its warning names the key, never a value.
    std::ofstream(dir / "more.toml") << "[window]\nwidth = 720\n[ads]\nsdk_key = \"" << kSdkKey.substr(0, 85)
                                     << "\"\n";
    std::ofstream(dir / "bad.toml") << "[window]\nwidth = 720\nheight = = 3\n";

    Program print(dir, {"--print-settings", "--settings", dir / "more.toml"}, "print");
    EXPECT_EQ(print.Wait(), 0);
    std::string shown = print.Out();
    // The length of 86 shows that the 85-character key from the second file was turned down and
    // the user file's key stayed, while the width from that same second file was taken.
    EXPECT_NE(shown.find("ads.sdk_key = ******** (secret, 86 characters)"), std::string::npos) << shown;
    EXPECT_NE(shown.find("window.width = 720"), std::string::npos) << shown;
    // Both keys share these first ten characters, so one search catches either of them.
    EXPECT_EQ(shown.find(kSdkKey.substr(0, 10)), std::string::npos);

    Program run(dir, {"--headless", "--frames", "5", "--data-dir", data, "--settings", dir / "more.toml"});
    EXPECT_EQ(run.Wait(), 0) << run.Err();
    std::string log = ReadText(data + "/printbook.log");
    // The key is on the fourth line of that file, after two section headers and the width.
    EXPECT_NE(log.find(dir / "more.toml" + ":4: ads.sdk_key needs 86"), std::string::npos) << log;
    EXPECT_EQ(log.find(kSdkKey.substr(0, 10)), std::string::npos) << "the secret is never logged";
    EXPECT_EQ(run.Err().find(kSdkKey.substr(0, 10)), std::string::npos);

    Program bad(dir, {"--headless", "--frames", "5", "--data-dir", data, "--settings", dir / "bad.toml"}, "bad");
    EXPECT_EQ(bad.Wait(), 2);
    EXPECT_EQ(bad.Err().rfind("printbook: " + dir / "bad.toml" + ":3: ", 0), 0u) << bad.Err();
}

TEST(Process, TheTerminalShowsWarningsOnly) {
    pbtest::TempDir dir;
    std::string data = dir / "data";
    Program quiet(dir, {"--headless", "--no-splash", "--frames", "30", "--data-dir", data}, "quiet");
    EXPECT_EQ(quiet.Wait(), 0);
    EXPECT_EQ(quiet.Err(), "");
    EXPECT_NE(ReadText(data + "/printbook.log").find("start: scene Game"), std::string::npos) << "the log keeps all";

    Program verbose(dir, {"--headless", "--no-splash", "--autoplay", "1", "--data-dir", data, "--verbose"},
                    "verbose");
    EXPECT_EQ(verbose.Wait(), 0);
    EXPECT_NE(verbose.Err().find("start: scene Game"), std::string::npos);
    // The player's report comes once, not once more as its log line.
    std::string both = verbose.Out() + verbose.Err();
    size_t first = both.find("autoplay: stage 1:");
    ASSERT_NE(first, std::string::npos) << both;
    EXPECT_EQ(both.find("autoplay: stage 1:", first + 1), std::string::npos) << both;

    // Without a sound card: one line, and the sound library's own messages in the log file only.
    std::string silentData = dir / "silent";
    // Asks for the real ALSA driver in place of the dummy one, so that opening the audio device
    // can fail.
    Program silent(dir, {"--headless", "--no-splash", "--frames", "30", "--data-dir", silentData}, "silent", "alsa");
    EXPECT_EQ(silent.Wait(), 0);
    auto lines = Lines(silent.Err());
    if (!lines.empty()) {  // a machine with a sound card plays
        ASSERT_EQ(lines.size(), 1u) << silent.Err();
        EXPECT_EQ(lines[0].rfind("warning: no audio device, the game runs silent", 0), 0u) << lines[0];
        EXPECT_NE(ReadText(silentData + "/printbook.log").find("runs silent"), std::string::npos);
    }
}

TEST(Process, AScreenshotThatCannotBeWrittenIsRefusedAtStart) {
    pbtest::TempDir dir;
    std::ofstream(dir / "file") << "x";
    struct Case {
        std::string path, why;
    };
    // The cases differ in what blocks the file: its folder is missing, its parent is an ordinary
    // file, or the target is itself a folder.
    const Case cases[] = {
        {dir / "missing/shot.png", "the folder " + dir / "missing" + " does not exist"},
        {dir / "file/shot.png", dir / "file" + " is not a folder"},
        {dir.path, "that is a folder, not a file"},
    };
    for (const Case& c : cases) {
        // With 100000 frames to run, ending within the short wait with status 2 shows that the
        // path was checked before play. The runs reuse one output name, and each start empties
        // those files, so the error text belongs to the current case alone.
        Program run(dir, {"--headless", "--frames", "100000", "--data-dir", dir / "data", "--screenshot", c.path});
        EXPECT_EQ(run.Wait(10), 2) << c.path;
        EXPECT_EQ(run.Err(), "printbook: --screenshot " + c.path + ": " + c.why + "\n");
    }
}
