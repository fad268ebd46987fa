#pragma once
// Inside the preference storage: SQLite and file helpers shared by its parts. Not for game code.
#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pb::prefs {

constexpr int kPlainInt = 1, kPlainFloat = 2, kPlainString = 3;
constexpr uint8_t kSecureInt = 1, kSecureBool = 2, kSecureString = 3;

// The tables; meta holds the secure key's check value.
extern const char* const kSchemaSql;
extern const char* const kMetaSql;

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using DbPtr = std::unique_ptr<sqlite3, DbCloser>;

class Stmt {
  public:
    Stmt() = default;
    ~Stmt() { sqlite3_finalize(s); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    bool Prepare(sqlite3* db, const char* sql, bool persistent = true) {
        sqlite3_finalize(s);
        s = nullptr;
        return sqlite3_prepare_v3(db, sql, -1, persistent ? SQLITE_PREPARE_PERSISTENT : 0, &s, nullptr) ==
               SQLITE_OK;
    }
    sqlite3_stmt* Get() const { return s; }
    void Finalize() {
        sqlite3_finalize(s);
        s = nullptr;
    }

  private:
    sqlite3_stmt* s = nullptr;
};

// Resets a statement once a call is done with it, so no read stays open across frames.
struct Use {
    explicit Use(sqlite3_stmt* s) : s(s) {}
    ~Use() {
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }
    sqlite3_stmt* s;
};

// SQLite's message for the last error, safe for the log (it may quote names from a damaged file).
std::string ErrOf(sqlite3* db);
bool Exec(sqlite3* db, const char* sql, std::string* why = nullptr, int* code = nullptr);
// The first column of the first row as text ("" when there is no row); nullopt on error, with the
// extended error code in code.
std::optional<std::string> QueryText(sqlite3* db, const char* sql, std::string& why, int* code = nullptr);
DbPtr OpenDb(const std::string& path, int flags, std::string& why, int* code = nullptr, int busyMs = 2000);

// Errors that say the file cannot be used now (in use, not writable, not readable), as opposed to
// errors that say the file is damaged. Only damage may move a database aside.
bool IsUnavailable(int code);

// A plain row's checksum covers its key, type and value, so damage inside a row is noticed too.
uint32_t PlainCrc(std::string_view key, int type, int64_t i, float f, std::string_view s);

struct PlainValue {
    int type = 0;
    int64_t i = 0;
    float f = 0;
    std::string s;
};

// The value of a plain row from columns type, value, crc at `first`; nullopt when it fails its check.
std::optional<PlainValue> PlainFromRow(sqlite3_stmt* s, int first, std::string_view key);

int64_t SizeOf(const std::string& path);
inline bool Exists(const std::string& path) {
    return SizeOf(path) >= 0;
}
bool MakeDirs(const std::string& dir);
void Fsync(const std::string& path, bool dir);
std::string UtcStamp();
// A temporary name next to path that no other run of the program uses: path.tmp-<pid>-<n>.
std::string UniqueTemp(const std::string& path);
// Removes temporaries of path left by runs that are no longer alive (and their journals).
void RemoveStaleTemps(const std::string& path);
// "key", cut and escaped for the log.
std::string Quoted(std::string_view key);

}  // namespace pb::prefs
