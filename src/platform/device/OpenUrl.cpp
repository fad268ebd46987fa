/*
 * Checks a web link and hands it to an installed handler or, with none set, to a child xdg-open
 * process. OpenURL runs IsOpenableUrl first, so both routes receive links that passed it. The
 * child is waited for on a detached thread.
 */
#include "platform/device/OpenUrl.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <thread>

#include "platform/engine/Log.h"

extern char** environ;

namespace pb {

namespace {

std::function<void(const std::string&)>& Handler() {
    static std::function<void(const std::string&)> handler;
    return handler;
}

// prefix must be given in lower case, as just s is folded.
bool StartsWithNoCase(const std::string& s, const char* prefix) {
    size_t n = std::char_traits<char>::length(prefix);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

void Spawn(const std::string& url) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The handler's chatter stays out of the game's terminal.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string program = "xdg-open";
    char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    // Searches PATH for the program and reports failure through the return value, not errno.
    int rc = posix_spawnp(&pid, "xdg-open", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        Log::Warning("open url: cannot start xdg-open");
        return;
    }
    // Reap it without holding up the frame.
    std::thread([pid] {
        int status = 0;
        // An ended child stays a zombie until it is waited for.
        waitpid(pid, &status, 0);
    }).detach();
}

}  // namespace

bool IsOpenableUrl(const std::string& url) {
    size_t rest;
    if (StartsWithNoCase(url, "https://"))
        rest = 8;
    else if (StartsWithNoCase(url, "http://"))
        rest = 7;
    else
        return false;
    if (url.size() <= rest || url[rest] == '/') return false;
    // unsigned keeps UTF-8 bytes from 0x80 up above the 0x20 limit; as negative chars they would
    // be refused.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    return true;
}

void SetUrlHandler(std::function<void(const std::string&)> handler) {
    Handler() = std::move(handler);
}

bool OpenURL(const std::string& url) {
    if (!IsOpenableUrl(url)) {
        Log::Warning("open url: refused a link that is not http or https");
        return false;
    }
    if (Handler())
        Handler()(url);
    else
        Spawn(url);
    return true;
}

}  // namespace pb
