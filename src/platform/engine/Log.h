#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pb {

// The engine's log: every line goes to stderr and, once opened, to a log file.
// Tests capture lines with LogCapture.
class Log {
  public:
    static void Info(std::string_view line);
    static void Warning(std::string_view line);
    static void Error(std::string_view line);

    // Opens (appends to) a log file; lines before this go to stderr only.
    static bool OpenFile(const std::string& path);
    static void CloseFile();
    // Silences stderr (tests and benchmarks); sinks and the file still get every line.
    static void SetQuiet(bool quiet);

    // Bytes from outside (a damaged file, an exception's text) made safe for one log line: printable
    // ASCII stays, anything else becomes \xNN, and more than maxBytes are cut with "...".
    static std::string Printable(std::string_view bytes, size_t maxBytes = 160);

    using Sink = std::function<void(std::string_view)>;
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
};

// Collects every log line written while it lives.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& Lines() const { return lines; }
    bool Contains(std::string_view text) const;   // a line containing text
    int Count(std::string_view exactLine) const;  // lines equal to exactLine
    void Clear() { lines.clear(); }

  private:
    std::vector<std::string> lines;
    int sinkId;
};

}  // namespace pb
