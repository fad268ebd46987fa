#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace pb {

// One analytics event as it waits to be sent.
struct OutboxEvent {
    int64_t seq = 0;   // order of logging, never reused
    std::string time;  // UTC, "2024-03-07T12:00:00.0000000Z"
    std::string name;
    std::optional<double> value;
    std::vector<std::pair<std::string, int>> params;  // in the order they were given

    // One JSON object: {"seq":..,"time":..,"name":..,"value":..,"params":{..}} (params in order).
    std::string ToJson() const;
};

// The durable queue of analytics events: a table in the game's SQLite storage, written through its
// own connection. Append commits before it returns, so a crash of the process right after it loses
// nothing; the oldest events are dropped past the cap.
class AnalyticsOutbox {
  public:
    static constexpr int64_t kDefaultCap = 10000;

    // A database file (the storage's), or "" for one in memory. Never fails: a file that cannot be
    // used logs one line and the outbox lives in memory.
    explicit AnalyticsOutbox(const std::string& databasePath, int64_t cap = kDefaultCap);
    ~AnalyticsOutbox();
    AnalyticsOutbox(const AnalyticsOutbox&) = delete;
    AnalyticsOutbox& operator=(const AnalyticsOutbox&) = delete;

    // The sequence number given to it, 0 when it could not be stored (logged).
    int64_t Append(const OutboxEvent& event);
    // The oldest events after sequence number `after` first, at most `limit`.
    std::vector<OutboxEvent> Oldest(int limit, int64_t after = 0);
    // Removes every event up to and including seq (they were delivered).
    void RemoveThrough(int64_t seq);
    int64_t Count();
    bool InMemory() const { return inMemory; }

  private:
    bool Open(const std::string& path);
    sqlite3* db = nullptr;
    sqlite3_stmt *insert = nullptr, *oldest = nullptr, *remove = nullptr, *count = nullptr;
    int64_t cap;
    bool inMemory = false;
};

}  // namespace pb
