/*
 * Sends each log line to the terminal, the log file and the registered sinks through one function,
 * Write. Until a file opens, lines collect in a bounded queue that OpenFile writes out first,
 * which keeps them in order. The state is one shared object whose mutex is recursive, so functions
 * that hold it can call each other. StderrToLogFile works below this, on file descriptor 2 itself,
 * and LogCapture is a sink with a lifetime.
 */
#include "platform/engine/Log.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>

namespace pb {
namespace {

struct LogState {
    // Lines may come from loading threads; recursive so a sink may log.
    std::recursive_mutex mutex;
    FILE* file = nullptr;
    bool quiet = false;
    bool verbose = false;
    std::deque<std::string> waiting;  // lines before the file opened
    int nextSink = 1;
    std::map<int, Log::Sink> sinks;
};

LogState& State() {
    static LogState state;
    return state;
}

// Lines kept for a log file that has not opened yet; a process that never opens one keeps no more.
constexpr size_t kMaxWaiting = 2000;

void Write(std::string_view prefix, std::string_view line, bool terminal) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    if (!s.quiet && (terminal || s.verbose))
        std::fprintf(stderr, "%.*s%.*s\n", int(prefix.size()), prefix.data(), int(line.size()), line.data());
    if (s.file) {
        std::fprintf(s.file, "%.*s%.*s\n", int(prefix.size()), prefix.data(), int(line.size()), line.data());
        // Flushed line by line, so what was logged before a crash has already left the process.
        std::fflush(s.file);
    } else if (s.waiting.size() < kMaxWaiting) {
        // Once the queue is full, newer lines are dropped and the earliest ones stay.
        s.waiting.push_back(std::string(prefix) + std::string(line));
    }
    // Sinks may remove themselves while called: iterate over a copy.
    auto sinks = s.sinks;
    // Sinks get the bare line without its "warning: " or "error: " prefix, and run while the mutex
    // is held.
    for (auto& [id, sink] : sinks) sink(line);
}

}  // namespace

void Log::Info(std::string_view line) {
    Write("", line, false);
}
void Log::Warning(std::string_view line) {
    Write("warning: ", line, true);
}
void Log::Error(std::string_view line) {
    Write("error: ", line, true);
}

std::string Log::Printable(std::string_view bytes, size_t maxBytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(std::min(bytes.size(), maxBytes) + 8);
    for (size_t i = 0; i < bytes.size() && i < maxBytes; ++i) {
        auto c = static_cast<unsigned char>(bytes[i]);
        // The backslash is escaped as well, so a \x0a in the result can only stand for a newline
        // byte, not for those four characters in the input. The limit counts input bytes, so the
        // result can be up to four times as long.
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            out += char(c);
        } else {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    if (bytes.size() > maxBytes) out += "...";
    return out;
}

bool Log::OpenFile(const std::string& path) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    CloseFile();
    s.file = std::fopen(path.c_str(), "ae");
    // On failure the waiting lines stay queued for a later attempt, but the previous file is
    // already closed.
    if (!s.file) return false;
    for (const std::string& line : s.waiting) std::fprintf(s.file, "%s\n", line.c_str());
    s.waiting.clear();
    std::fflush(s.file);
    return true;
}

int Log::FileDescriptor() {
    std::lock_guard lock(State().mutex);
    return State().file ? fileno(State().file) : -1;
}

void Log::SetVerbose(bool verbose) {
    State().verbose = verbose;
}

bool Log::Verbose() {
    return State().verbose;
}

StderrToLogFile::StderrToLogFile() {
    // Text already buffered must go to the old target before descriptor 2 changes.
    std::fflush(stderr);
    int target = Log::FileDescriptor();
    int devNull = target < 0 ? ::open("/dev/null", O_WRONLY | O_CLOEXEC) : -1;
    if (target < 0) target = devNull;
    if (target < 0) return;
    // Keeps the real stderr on a descriptor of 3 or above, clear of the standard ones. If this
    // fails, nothing is redirected.
    saved = ::fcntl(2, F_DUPFD_CLOEXEC, 3);
    if (saved >= 0 && ::dup2(target, 2) < 0) {
        ::close(saved);
        saved = -1;
    }
    // Descriptor 2 now holds its own reference to the null device. The log's descriptor is not
    // closed here, since the log still owns it.
    if (devNull >= 0) ::close(devNull);
}

StderrToLogFile::~StderrToLogFile() {
    if (saved < 0) return;
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
}

void Log::CloseFile() {
    std::lock_guard lock(State().mutex);
    if (State().file) std::fclose(State().file);
    State().file = nullptr;
}

void Log::SetQuiet(bool quiet) {
    State().quiet = quiet;
}

int Log::AddSink(Sink sink) {
    std::lock_guard lock(State().mutex);
    int id = State().nextSink++;
    State().sinks.emplace(id, std::move(sink));
    return id;
}

void Log::RemoveSink(int id) {
    std::lock_guard lock(State().mutex);
    State().sinks.erase(id);
}

LogCapture::LogCapture() {
    sinkId = Log::AddSink([this](std::string_view line) { lines.emplace_back(line); });
}

LogCapture::~LogCapture() {
    Log::RemoveSink(sinkId);
}

bool LogCapture::Contains(std::string_view text) const {
    for (auto& l : lines)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

int LogCapture::Count(std::string_view exactLine) const {
    int n = 0;
    for (auto& l : lines) n += (l == exactLine);
    return n;
}

}  // namespace pb
