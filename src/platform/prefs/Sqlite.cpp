/*
 * Gives the preference storage its SQLite and file helpers: opening connections, running SQL,
 * checking plain rows, and handling directories and temporary files. OpenDb returns an owning
 * handle that Exec and QueryText then work on; all three can report a message and an extended
 * error code, which IsUnavailable sorts into "cannot be used now" or not. PlainFromRow rebuilds a
 * value from a row and accepts it only if PlainCrc gives the stored checksum. UniqueTemp and
 * RemoveStaleTemps share one naming pattern, so a change to it must be made in both.
 */
#include "platform/prefs/Sqlite.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "platform/engine/Log.h"

namespace pb::prefs {

// BEGIN IMMEDIATE takes the write lock at the start, so two processes creating the tables take
// turns and the second finds them present. The plain value column has no declared type, so SQLite
// stores integers, floats and text as bound.
const char* const kSchemaSql =
    "BEGIN IMMEDIATE;"
    "CREATE TABLE IF NOT EXISTS plain(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value,"
    " crc INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS secure(id BLOB PRIMARY KEY NOT NULL, value BLOB NOT NULL);"
    "CREATE TABLE IF NOT EXISTS meta(name TEXT PRIMARY KEY NOT NULL, value BLOB NOT NULL);"
    "PRAGMA user_version = 1;"
    "COMMIT;";

// Databases made before the meta table get it at their next open.
const char* const kMetaSql =
    "CREATE TABLE IF NOT EXISTS meta(name TEXT PRIMARY KEY NOT NULL, value BLOB NOT NULL)";

// A null handle is what sqlite3_open_v2 leaves when it cannot allocate one, hence the fixed text.
std::string ErrOf(sqlite3* db) {
    return db ? Log::Printable(sqlite3_errmsg(db)) : "out of memory";
}

bool Exec(sqlite3* db, const char* sql, std::string* why, int* code) {
    char* msg = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
    if (rc != SQLITE_OK && why) *why = Log::Printable(msg ? msg : sqlite3_errstr(rc));
    if (code) *code = rc == SQLITE_OK ? SQLITE_OK : sqlite3_extended_errcode(db);
    sqlite3_free(msg);
    return rc == SQLITE_OK;
}

// A NULL column also gives "", so callers cannot tell it from a missing row. The text is copied
// before the statement is finalized, because SQLite's pointer dies with it.
std::optional<std::string> QueryText(sqlite3* db, const char* sql, std::string& why, int* code) {
    sqlite3_stmt* s = nullptr;
    if (code) *code = SQLITE_OK;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) {
        why = ErrOf(db);
        if (code) *code = sqlite3_extended_errcode(db);
        return std::nullopt;
    }
    std::optional<std::string> out;
    int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(s, 0);
        out = t ? reinterpret_cast<const char*>(t) : "";
    } else if (rc == SQLITE_DONE) {
        out = "";
    } else {
        why = ErrOf(db);
        if (code) *code = sqlite3_extended_errcode(db);
    }
    sqlite3_finalize(s);
    return out;
}

namespace {

// Waits for a lock another connection holds in short steps first: the background thread holds the
// write lock for a millisecond or so, and SQLite's own waits (1, 2, 5, 10 ms ...) would make a game
// write that meets it wait several times longer than the lock is held.
int WaitForLock(void* limit, int tries) {
    // The limit in milliseconds travels inside the pointer argument itself; nothing is
    // dereferenced.
    int limitUs = int(reinterpret_cast<intptr_t>(limit)) * 1000;
    // Total microseconds slept after n tries: 50 steps of 0.1 ms, 90 of 1 ms, then 10 ms each.
    // After 140 tries that is 5 + 90 = 95 ms. The last step may pass the limit: with 2000 ms,
    // waiting ends after 331 tries at 2005 ms.
    auto waited = [](int n) {
        return std::min(n, 50) * 100 + std::clamp(n - 50, 0, 90) * 1000 + std::max(n - 140, 0) * 10000;
    };
    if (waited(tries) >= limitUs) return 0;
    ::usleep(useconds_t(waited(tries + 1) - waited(tries)));
    return 1;
}

}  // namespace

// SQLITE_OPEN_NOMUTEX means that two threads must not use the connection at the same time. With
// busyMs of 0 or less there is no handler, so a locked database is reported at once.
DbPtr OpenDb(const std::string& path, int flags, std::string& why, int* code, int busyMs) {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &raw, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    // Owned before the result is checked, because a failed open usually still returns a handle
    // that must be closed.
    DbPtr db(raw);
    if (code) *code = rc == SQLITE_OK || !raw ? rc : sqlite3_extended_errcode(raw);
    if (rc != SQLITE_OK) {
        why = ErrOf(raw);
        return nullptr;
    }
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_handler(raw, busyMs > 0 ? &WaitForLock : nullptr, reinterpret_cast<void*>(intptr_t(busyMs)));
    return db;
}

bool IsUnavailable(int code) {
    // The low byte of an extended code is its primary code: SQLITE_IOERR_READ is 266, and 266 &
    // 0xff is 10, SQLITE_IOERR.
    switch (code & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_CANTOPEN:
        case SQLITE_IOERR:
        case SQLITE_FULL:
        case SQLITE_NOMEM:
        case SQLITE_AUTH:
        case SQLITE_NOLFS:
            return true;
        default:
            return false;
    }
}

// Hashes the type, the key, a zero byte and then the value. The zero byte separates key from text,
// so "ab" with "c" differs from "a" with "bc". Numbers go in lowest byte first, whatever the
// machine's byte order. Changing any of this makes stored rows fail their check.
uint32_t PlainCrc(std::string_view key, int type, int64_t i, float f, std::string_view s) {
    uLong crc = crc32(0, nullptr, 0);
    uint8_t t = uint8_t(type);
    crc = crc32(crc, &t, 1);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(key.data()), uInt(key.size()));
    crc = crc32(crc, reinterpret_cast<const Bytef*>("\0"), 1);
    uint8_t buf[8];
    if (type == kPlainInt) {
        for (int k = 0; k < 8; ++k) buf[k] = uint8_t(uint64_t(i) >> (8 * k));
        crc = crc32(crc, buf, 8);
    } else if (type == kPlainFloat) {
        uint32_t bits = std::bit_cast<uint32_t>(f);
        for (int k = 0; k < 4; ++k) buf[k] = uint8_t(bits >> (8 * k));
        crc = crc32(crc, buf, 4);
    } else {
        crc = crc32(crc, reinterpret_cast<const Bytef*>(s.data()), uInt(s.size()));
    }
    return uint32_t(crc);
}

std::optional<PlainValue> PlainFromRow(sqlite3_stmt* s, int first, std::string_view key) {
    PlainValue v;
    v.type = sqlite3_column_int(s, first);
    if (v.type == kPlainInt) v.i = sqlite3_column_int64(s, first + 1);
    if (v.type == kPlainFloat) v.f = float(sqlite3_column_double(s, first + 1));
    if (v.type == kPlainString) {
        const void* text = sqlite3_column_blob(s, first + 1);
        // SQLite returns a null pointer for an empty value, so "" stands in for it.
        v.s.assign(static_cast<const char*>(text ? text : ""), size_t(sqlite3_column_bytes(s, first + 1)));
    }
    // Read as 64 bits because a checksum can reach 4294967295, beyond a signed 32-bit int.
    if (uint32_t(sqlite3_column_int64(s, first + 2)) != PlainCrc(key, v.type, v.i, v.f, v.s))
        return std::nullopt;
    return v;
}

int64_t SizeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? int64_t(st.st_size) : -1;
}

// Creates each parent in turn: "/a/b" makes "/a", then "/a/b". Starting at 1 skips a leading
// slash. EEXIST is also reported for a plain file, so the final stat confirms a directory.
bool MakeDirs(const std::string& dir) {
    for (size_t pos = 1; pos <= dir.size(); ++pos) {
        if (pos != dir.size() && dir[pos] != '/') continue;
        std::string part = dir.substr(0, pos);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat st {};
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Best effort: neither a failed open nor a failed sync is reported.
void Fsync(const std::string& path, bool dir) {
    int fd = ::open(path.c_str(), (dir ? O_RDONLY | O_DIRECTORY : O_RDWR) | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Fields run from year to second at fixed width, so stamps sort as text in time order.
std::string UtcStamp() {
    time_t now = std::time(nullptr);
    tm utc{};
    gmtime_r(&now, &utc);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &utc);
    return buf;
}

std::string UniqueTemp(const std::string& path) {
    // The process id separates running processes; the atomic counter separates calls and threads
    // within one.
    static std::atomic<unsigned> counter{0};
    return path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
}

void RemoveStaleTemps(const std::string& path) {
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
    // Without a slash, npos + 1 wraps to 0 and the whole path is the name. Journals match too,
    // since their names only add a suffix.
    std::string prefix = path.substr(slash + 1) + ".tmp-";
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        // strtol stops at the next dash, so "123-4" gives 123. Signal 0 below only tests whether
        // that process exists; EPERM means it does but belongs to another user.
        long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
        // A temporary of a run that still goes on (this one included) is its business.
        if (pid == ::getpid() || (pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM))) continue;
        ::unlink((dir + "/" + name).c_str());
    }
    ::closedir(d);
}

std::string Quoted(std::string_view key) {
    std::string out(1, '"');  // appended, not "\"" + ...: GCC 12 warns falsely about that at -O3
    out += Log::Printable(key, 80);
    out += '"';
    return out;
}

}  // namespace pb::prefs
