/*
 * Keeps analytics events in an SQLite table, one row per event, numbered by the database in order
 * of logging. The constructor opens the file or falls back to memory, and Open prepares four
 * statements that the other methods reuse by binding, stepping and resetting. A reader takes a
 * batch with Oldest and later passes its last number to RemoveThrough, so rows survive until they
 * are confirmed or pushed out by the cap.
 */
#include "platform/analytics/Outbox.h"

#include <sqlite3.h>

#include <nlohmann/json.hpp>

#include "platform/engine/Log.h"

namespace pb {
namespace {

// AUTOINCREMENT keeps numbers from being reused even after the table is emptied; with a plain key,
// numbering would restart and a number could mean two events.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS analytics_outbox(seq INTEGER PRIMARY KEY AUTOINCREMENT,"
    " time TEXT NOT NULL, name TEXT NOT NULL, value REAL, params TEXT NOT NULL)";

// The ordered type keeps insertion order. A repeated key keeps its first place and takes the last
// value: a=1, b=2, a=3 becomes {"a":3,"b":2}.
std::string ParamsJson(const std::vector<std::pair<std::string, int>>& params) {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    for (const auto& [k, v] : params) j[k] = v;
    return j.dump();
}

// Null or malformed text gives no parameters, and values that are not integers are skipped, so one
// damaged row does not stop a batch.
std::vector<std::pair<std::string, int>> ParseParams(const char* text) {
    std::vector<std::pair<std::string, int>> out;
    auto j = nlohmann::ordered_json::parse(text ? text : "{}", nullptr, false);
    if (!j.is_object()) return out;
    for (auto& [k, v] : j.items())
        if (v.is_number_integer()) out.emplace_back(k, v.get<int>());
    return out;
}

// Copies the text, since SQLite's pointer is valid only until the statement moves on or is reset.
std::string Text(sqlite3_stmt* s, int col) {
    const unsigned char* t = sqlite3_column_text(s, col);
    return t ? reinterpret_cast<const char*>(t) : "";
}

}  // namespace

std::string OutboxEvent::ToJson() const {
    nlohmann::ordered_json j;
    j["seq"] = seq;
    j["time"] = time;
    j["name"] = name;
    // A missing value is written as an explicit null, so the key is present either way.
    if (value)
        j["value"] = *value;
    else
        j["value"] = nullptr;
    nlohmann::ordered_json p = nlohmann::ordered_json::object();
    for (const auto& [k, v] : params) p[k] = v;
    j["params"] = p;
    return j.dump();
}

AnalyticsOutbox::AnalyticsOutbox(const std::string& databasePath, int64_t cap) : cap(cap) {
    if (databasePath.empty() || !Open(databasePath)) {
        if (!databasePath.empty())
            Log::Error("analytics: cannot keep events in " + databasePath + "; they are kept in memory");
        inMemory = true;
        Open(":memory:");
    }
}

// All or nothing: on failure the handle and the statements are null again, so the constructor can
// call this a second time for the memory database.
bool AnalyticsOutbox::Open(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite may hand back a handle even when opening fails, and it still has to be closed.
        sqlite3_close_v2(db);
        db = nullptr;
        return false;
    }
    // Set before the first statement, so that a lock held by another connection to the file is
    // waited for, up to two seconds, instead of failing at once.
    sqlite3_busy_timeout(db, 2000);
    // In WAL mode, NORMAL keeps commits through a crash of the process, though a power cut may
    // lose the latest ones. A memory database ignores the WAL request without an error.
    bool ok = sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr) == SQLITE_OK &&
              sqlite3_exec(db, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr) == SQLITE_OK &&
              sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) == SQLITE_OK;
    auto prep = [&](const char* sql, sqlite3_stmt** s) {
        return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, s, nullptr) == SQLITE_OK;
    };
    ok = ok &&
         prep("INSERT INTO analytics_outbox(time, name, value, params) VALUES(?1, ?2, ?3, ?4)", &insert) &&
         prep(
             "SELECT seq, time, name, value, params FROM analytics_outbox WHERE seq > ?2 ORDER BY seq LIMIT "
             "?1",
             &oldest) &&
         prep("DELETE FROM analytics_outbox WHERE seq <= ?1", &remove) &&
         prep("SELECT count(*) FROM analytics_outbox", &count);
    if (!ok) {
        // Statements after the first failure were not prepared and are null, which finalize
        // accepts.
        for (sqlite3_stmt* s : {insert, oldest, remove, count}) sqlite3_finalize(s);
        insert = oldest = remove = count = nullptr;
        sqlite3_close_v2(db);
        db = nullptr;
    }
    return ok;
}

AnalyticsOutbox::~AnalyticsOutbox() {
    for (sqlite3_stmt* s : {insert, oldest, remove, count}) sqlite3_finalize(s);
    sqlite3_close_v2(db);
}

int64_t AnalyticsOutbox::Append(const OutboxEvent& e) {
    if (!insert) return 0;
    std::string params = ParamsJson(e.params);
    // SQLITE_STATIC means SQLite does not copy the text, so the event and the local params string
    // must outlive the step. The bindings are cleared afterwards to leave no pointers behind.
    sqlite3_bind_text(insert, 1, e.time.data(), int(e.time.size()), SQLITE_STATIC);
    sqlite3_bind_text(insert, 2, e.name.data(), int(e.name.size()), SQLITE_STATIC);
    if (e.value)
        sqlite3_bind_double(insert, 3, *e.value);
    else
        sqlite3_bind_null(insert, 3);
    sqlite3_bind_text(insert, 4, params.data(), int(params.size()), SQLITE_STATIC);
    int rc = sqlite3_step(insert);
    sqlite3_reset(insert);
    sqlite3_clear_bindings(insert);
    if (rc != SQLITE_DONE) {
        Log::Error(std::string("analytics: cannot store an event (") + sqlite3_errmsg(db) + ")");
        return 0;
    }
    int64_t seq = sqlite3_last_insert_rowid(db);
    if (seq > cap) {  // sequence numbers have no gaps but at the front, so this keeps the newest `cap`
        // With a cap of 10000, storing number 10001 deletes up to 1 and leaves 2 to 10001. A
        // failed delete is made up by the next append, whose bound covers the same rows.
        sqlite3_bind_int64(remove, 1, seq - cap);
        sqlite3_step(remove);
        sqlite3_reset(remove);
    }
    return seq;
}

std::vector<OutboxEvent> AnalyticsOutbox::Oldest(int limit, int64_t after) {
    std::vector<OutboxEvent> out;
    if (!oldest) return out;
    sqlite3_bind_int(oldest, 1, limit);
    sqlite3_bind_int64(oldest, 2, after);
    // An error ends the loop just as the last row does, and the rows read so far are returned.
    while (sqlite3_step(oldest) == SQLITE_ROW) {
        OutboxEvent e;
        e.seq = sqlite3_column_int64(oldest, 0);
        e.time = Text(oldest, 1);
        e.name = Text(oldest, 2);
        if (sqlite3_column_type(oldest, 3) != SQLITE_NULL) e.value = sqlite3_column_double(oldest, 3);
        e.params = ParseParams(reinterpret_cast<const char*>(sqlite3_column_text(oldest, 4)));
        out.push_back(std::move(e));
    }
    // Resetting ends the read; left open, it would hold an old snapshot and keep the WAL file from
    // being fully recycled.
    sqlite3_reset(oldest);
    return out;
}

void AnalyticsOutbox::RemoveThrough(int64_t seq) {
    if (!remove) return;
    sqlite3_bind_int64(remove, 1, seq);
    if (sqlite3_step(remove) != SQLITE_DONE)
        Log::Error(std::string("analytics: cannot remove sent events (") + sqlite3_errmsg(db) + ")");
    sqlite3_reset(remove);
}

int64_t AnalyticsOutbox::Count() {
    if (!count) return 0;
    int64_t n = sqlite3_step(count) == SQLITE_ROW ? sqlite3_column_int64(count, 0) : 0;
    sqlite3_reset(count);
    return n;
}

}  // namespace pb
