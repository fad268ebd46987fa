#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pb {

// The engine's log. The log file keeps every line (lines written before it opens wait for it, up
// to a bound); the terminal (stderr) shows warnings and errors only, unless verbose.
// Tests capture lines with LogCapture.
class Log {
  public:
    static void Info(std::string_view line);
    static void Warning(std::string_view line);
    static void Error(std::string_view line);

    // Opens (appends to) a log file and writes the lines that waited for it.
    static bool OpenFile(const std::string& path);
    static void CloseFile();
    // The open log file's descriptor, -1 when none: libraries that print on their own are pointed
    // at it for a while (see StderrToLogFile).
    static int FileDescriptor();
    // Silences stderr (tests and benchmarks); sinks and the file still get every line.
    static void SetQuiet(bool quiet);
    // Info lines on the terminal too.
    static void SetVerbose(bool verbose);
    static bool Verbose();

    // Bytes from outside (a damaged file, an exception's text) made safe for one log line: printable
    // ASCII stays, anything else becomes \xNN, and more than maxBytes are cut with "...".
    static std::string Printable(std::string_view bytes, size_t maxBytes = 160);

    using Sink = std::function<void(std::string_view)>;
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
};

// While it lives, whatever libraries print to stderr goes to the log file (or nowhere when no
// file is open), so a library's flood never reaches the terminal.
class StderrToLogFile {
  public:
    StderrToLogFile();
    ~StderrToLogFile();
    StderrToLogFile(const StderrToLogFile&) = delete;
    StderrToLogFile& operator=(const StderrToLogFile&) = delete;

  private:
    int saved = -1;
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
