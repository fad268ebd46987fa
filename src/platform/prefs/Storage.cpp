#include "platform/prefs/Storage.h"

#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <cassert>
#include <bit>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/prefs/SecureBox.h"

namespace pb {
namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr int kPlainInt = 1, kPlainFloat = 2, kPlainString = 3;
constexpr uint8_t kSecureInt = 1, kSecureBool = 2, kSecureString = 3;
// Past this many pages in the log (about 4 MB) the checkpoint runs at once instead of after the delay.
constexpr int kCheckpointPages = 1000;

constexpr const char* kSchemaSql =
    "BEGIN IMMEDIATE;"
    "CREATE TABLE IF NOT EXISTS plain(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value,"
    " crc INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS secure(id BLOB PRIMARY KEY NOT NULL, value BLOB NOT NULL);"
    "PRAGMA user_version = 1;"
    "COMMIT;";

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
    bool Prepare(sqlite3* db, const char* sql) {
        sqlite3_finalize(s);
        s = nullptr;
        return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) == SQLITE_OK;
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

std::string ErrOf(sqlite3* db) {
    return db ? sqlite3_errmsg(db) : "out of memory";
}

bool Exec(sqlite3* db, const char* sql, std::string* why = nullptr) {
    char* msg = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
    if (rc != SQLITE_OK && why) *why = msg ? msg : sqlite3_errstr(rc);
    sqlite3_free(msg);
    return rc == SQLITE_OK;
}

// The first column of the first row as text ("" when there is no row); nullopt on error.
std::optional<std::string> QueryText(sqlite3* db, const char* sql, std::string& why) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) {
        why = ErrOf(db);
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
    }
    sqlite3_finalize(s);
    return out;
}

DbPtr OpenDb(const std::string& path, int flags, std::string& why, int* code = nullptr) {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &raw, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    DbPtr db(raw);
    if (code) *code = rc;
    if (rc != SQLITE_OK) {
        why = ErrOf(raw);
        return nullptr;
    }
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, 2000);
    return db;
}

enum class Health { Good, Blank, Damaged };

// Reads the header and schema and runs SQLite's structural check.
Health Check(sqlite3* db, std::string& why) {
    auto objects = QueryText(db, "SELECT count(*) FROM sqlite_master", why);
    if (!objects) return Health::Damaged;
    auto quick = QueryText(db, "PRAGMA quick_check", why);
    if (!quick) return Health::Damaged;
    if (*quick != "ok") {
        std::string first = quick->substr(0, 160);
        for (char& c : first)
            if (c == '\n' || c == '\r') c = ' ';
        why = "failed the check: " + first;
        return Health::Damaged;
    }
    auto version = QueryText(db, "PRAGMA user_version", why);
    auto tables = QueryText(
        db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN ('plain', 'secure')", why);
    if (!version || !tables) return Health::Damaged;
    if (*version == "0" && *objects == "0") return Health::Blank;  // created, cut off before its tables
    if (*version != "1" || *tables != "2") {
        why = "unknown layout (version " + *version + ", " + *tables + " of 2 tables)";
        return Health::Damaged;
    }
    return Health::Good;
}

int64_t SizeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? int64_t(st.st_size) : -1;
}

bool Exists(const std::string& path) {
    return SizeOf(path) >= 0;
}

bool MakeDirs(const std::string& dir) {
    for (size_t pos = 1; pos <= dir.size(); ++pos) {
        if (pos != dir.size() && dir[pos] != '/') continue;
        std::string part = dir.substr(0, pos);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat st {};
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void Fsync(const std::string& path, bool dir) {
    int fd = ::open(path.c_str(), (dir ? O_RDONLY | O_DIRECTORY : O_RDWR) | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::string UtcStamp() {
    time_t now = std::time(nullptr);
    tm utc{};
    gmtime_r(&now, &utc);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &utc);
    return buf;
}

std::string Quoted(std::string_view key) {
    std::string out;
    out.reserve(key.size() + 2);
    out += '"';
    out.append(key.substr(0, 80));
    out += '"';
    return out;
}

// A plain row's checksum covers its key, type and value, so damage inside a row is noticed too.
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

struct PlainValue {
    int type = 0;
    int64_t i = 0;
    float f = 0;
    std::string s;
};

struct SecureValue {
    uint8_t type = 0;
    std::vector<uint8_t> payload;
};

}  // namespace

class StorageImpl {
public:
    StorageImpl(std::string dir, const StorageOptions& options) : dir(std::move(dir)), options(options) {}
    ~StorageImpl() { Shutdown(); }

    bool OpenFiles(std::string& why);
    void OpenMemory();
    void Shutdown();

    std::optional<PlainValue> ReadPlain(std::string_view key);
    bool WritePlain(std::string_view key, const PlainValue& v);
    std::optional<SecureValue> ReadSecure(std::string_view key);
    bool WriteSecure(std::string_view key, uint8_t type, std::span<const uint8_t> payload);
    bool DeletePlain(std::string_view key);
    bool DeleteSecure(std::string_view key);
    bool DeleteAll();
    bool RefreshGoodCopyNow();

    // Batches: one SQLite transaction around the outermost.
    void BeginBatch();
    bool EndBatch(bool commit);
    // Every failed write or delete ends here, so an open batch knows it cannot commit.
    bool Failed() {
        if (batchDepth > 0) batchFailed = true;
        return false;
    }

    bool TakeGoodCopy(sqlite3* source, std::string& why);
    bool CopyTo(sqlite3* source, std::string& why);
    void WaitForBackground();

    std::string dir, dbPath, goodPath;
    StorageOptions options;
    Storage::Outcome outcome = Storage::Outcome::InMemory;

private:
    bool Configure(std::string& why);
    bool PrepareStatements();
    bool RestoreFromGoodCopy(std::string& why);
    bool BuildDatabase(sqlite3* from, std::string& why);
    std::string MoveAside();
    void StartWorker();
    void WorkerMain();
    static int WalHook(void* self, sqlite3*, const char*, int pages);
    void OnCommit(int pages);

    DbPtr db;
    std::optional<SecureBox> box;
    int batchDepth = 0;
    bool batchFailed = false;
    Stmt plainGet, plainSet, plainDel, secureGet, secureSet, secureDel;

    std::mutex copyMutex;  // one good copy at a time, from either thread
    std::thread worker;
    std::mutex mutex;
    std::condition_variable wake, idle;
    bool stop = false, backupWanted = false, workerBusy = false;
    std::optional<SteadyClock::time_point> checkpointDue;
    // Something was written (or a wanted copy was not taken yet) since the last good copy began.
    std::atomic<bool> changedSinceCopy{false};
    // The log belongs to the main thread: the worker's lines wait here for the next store call.
    std::vector<std::string> workerLines;
    std::atomic<bool> hasWorkerLines{false};

public:
    void LogFromWorker(std::string line) {
        std::lock_guard lock(mutex);
        workerLines.push_back(std::move(line));
        hasWorkerLines = true;
    }
    void FlushWorkerLog() {
        if (!hasWorkerLines) return;
        std::vector<std::string> lines;
        {
            std::lock_guard lock(mutex);
            lines.swap(workerLines);
            hasWorkerLines = false;
        }
        for (const std::string& line : lines) Log::Warning(line);
    }
};

bool StorageImpl::OpenFiles(std::string& why) {
    if (!MakeDirs(dir)) {
        why = "cannot create the directory (" + std::string(std::strerror(errno)) + ")";
        return false;
    }
    dbPath = dir + "/" + Storage::kDatabaseFile;
    goodPath = dir + "/" + Storage::kGoodCopyFile;
    // Files a crash cut short: a good copy being taken, a database being built.
    for (std::string stale :
         {goodPath + ".tmp", goodPath + ".tmp-journal", dbPath + ".new", dbPath + ".new-journal"})
        ::unlink(stale.c_str());

    bool needSchema = false;
    int64_t size = SizeOf(dbPath);
    if (size < 0) {
        std::string goodWhy;
        if (Exists(goodPath) && RestoreFromGoodCopy(goodWhy)) {
            outcome = Storage::Outcome::Restored;
            Log::Warning("prefs: no database in " + dir + "; restored the last good copy");
        } else if (BuildDatabase(nullptr, why)) {
            outcome = Storage::Outcome::Created;
        } else {
            return false;
        }
    } else {
        std::string damage;
        if (size == 0 && SizeOf(dbPath + "-wal") <= 0) {
            damage = "empty file";
        } else {
            int code = SQLITE_OK;
            db = OpenDb(dbPath, SQLITE_OPEN_READWRITE, damage, &code);
            if (!db && (code & 0xff) == SQLITE_CANTOPEN) {
                why = "cannot open " + dbPath + " (" + damage + ")";
                return false;
            }
            if (db) {
                Health health = Check(db.get(), damage);
                if (health == Health::Good) outcome = Storage::Outcome::Opened;
                if (health == Health::Blank) outcome = Storage::Outcome::Created, needSchema = true;
                if (health != Health::Damaged)
                    damage.clear();
                else if (damage.empty())
                    damage = "unreadable";
            }
        }
        if (!damage.empty()) {
            db.reset();
            std::string aside = MoveAside();
            if (aside.empty()) {
                why = "the database is damaged (" + damage + ") and cannot be moved aside";
                return false;
            }
            std::string goodWhy = "none";
            bool restored = Exists(goodPath) && RestoreFromGoodCopy(goodWhy);
            if (!restored && !BuildDatabase(nullptr, why)) return false;
            outcome = restored ? Storage::Outcome::Restored : Storage::Outcome::StartedEmpty;
            Log::Error("prefs: database damaged (" + damage + "); moved it to " + aside + "; " +
                       (restored ? std::string("restored the last good copy")
                                 : "no usable good copy (" + goodWhy + "), starting empty"));
        }
    }
    if (!db) {
        db = OpenDb(dbPath, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, why);
        if (!db) return false;
    }
    if (!Configure(why)) return false;
    if (needSchema && !Exec(db.get(), kSchemaSql, &why)) return false;
    if (!PrepareStatements()) {
        why = ErrOf(db.get());
        return false;
    }

    box = SecureBox::FromKeyFile(dir + "/" + Storage::kKeyFile);
    if (box->Source() != SecureBox::KeySource::Loaded) {
        std::string ignored;
        auto rows = QueryText(db.get(), "SELECT count(*) FROM secure", ignored);
        if (rows && *rows != "0")
            Log::Error("prefs: the secure key is new but " + *rows +
                       " secure values are stored; they cannot be read with it");
    }
    StartWorker();
    // An existing database may hold more than the last copy (a run that ended without quitting).
    changedSinceCopy = outcome == Storage::Outcome::Opened;
    if (outcome == Storage::Outcome::Opened && options.goodCopyAtOpen) {
        std::lock_guard lock(mutex);
        backupWanted = true;
        wake.notify_one();
    }
    return true;
}

bool StorageImpl::PrepareStatements() {
    sqlite3* d = db.get();
    return plainGet.Prepare(d, "SELECT type, value, crc FROM plain WHERE key = ?1") &&
           plainSet.Prepare(
               d,
               "INSERT INTO plain(key, type, value, crc) VALUES(?1, ?2, ?3, ?4) ON CONFLICT(key) DO "
               "UPDATE SET type = excluded.type, value = excluded.value, crc = excluded.crc") &&
           plainDel.Prepare(d, "DELETE FROM plain WHERE key = ?1") &&
           secureGet.Prepare(d, "SELECT value FROM secure WHERE id = ?1") &&
           secureSet.Prepare(
               d,
               "INSERT INTO secure(id, value) VALUES(?1, ?2) ON CONFLICT(id) DO UPDATE SET value = "
               "excluded.value") &&
           secureDel.Prepare(d, "DELETE FROM secure WHERE id = ?1");
}

bool StorageImpl::Configure(std::string& why) {
    auto got = QueryText(db.get(), "PRAGMA journal_mode = WAL", why);
    if (!got || *got != "wal") {
        if (got) why = "cannot use WAL mode (" + *got + ")";
        return false;
    }
    if (!Exec(db.get(), options.syncEveryWrite ? "PRAGMA synchronous = FULL" : "PRAGMA synchronous = NORMAL",
              &why))
        return false;
    // Checkpoints run on the background thread; the hook replaces SQLite's own automatic ones.
    sqlite3_wal_hook(db.get(), &StorageImpl::WalHook, this);
    Exec(db.get(), "PRAGMA journal_size_limit = 8388608");
    return true;
}

void StorageImpl::OpenMemory() {
    outcome = Storage::Outcome::InMemory;
    std::string why;
    db = OpenDb(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, why);
    if (!db) return;
    Exec(db.get(), kSchemaSql);
    PrepareStatements();
    box = SecureBox::Ephemeral();
}

std::string StorageImpl::MoveAside() {
    std::string base = dbPath + ".damaged-" + UtcStamp();
    std::string aside = base;
    for (int n = 2; Exists(aside); ++n) aside = base + "-" + std::to_string(n);
    if (::rename(dbPath.c_str(), aside.c_str()) != 0) return "";
    for (const char* suffix : {"-wal", "-shm"}) {
        std::string from = dbPath + suffix;
        if (Exists(from) && ::rename(from.c_str(), (aside + suffix).c_str()) != 0) ::unlink(from.c_str());
    }
    Fsync(dir, true);
    return aside;
}

bool StorageImpl::RestoreFromGoodCopy(std::string& why) {
    DbPtr good = OpenDb(goodPath, SQLITE_OPEN_READWRITE, why);
    Health health = good ? Check(good.get(), why) : Health::Damaged;
    if (health != Health::Good) {
        good.reset();
        std::string aside = goodPath + ".damaged-" + UtcStamp();
        ::rename(goodPath.c_str(), aside.c_str());
        if (why.empty()) why = "unusable";
        why = "good copy " + why;
        return false;
    }
    return BuildDatabase(good.get(), why);
}

// Builds the database under a temporary name, from a copy or empty, and only then gives it its
// name: a crash part way leaves no half-made database behind.
bool StorageImpl::BuildDatabase(sqlite3* from, std::string& why) {
    std::string tmp = dbPath + ".new";
    {
        DbPtr fresh = OpenDb(tmp, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, why);
        if (!fresh) return false;
        bool ok;
        if (from) {
            sqlite3_backup* backup = sqlite3_backup_init(fresh.get(), "main", from, "main");
            int rc = backup ? sqlite3_backup_step(backup, -1) : SQLITE_ERROR;
            sqlite3_backup_finish(backup);
            ok = rc == SQLITE_DONE;
            if (!ok) why = "copying the good copy failed (" + ErrOf(fresh.get()) + ")";
        } else {
            ok = Exec(fresh.get(), kSchemaSql, &why);
        }
        if (!ok) {
            fresh.reset();
            ::unlink(tmp.c_str());
            return false;
        }
    }
    Fsync(tmp, false);
    if (::rename(tmp.c_str(), dbPath.c_str()) != 0) {
        why = "cannot name the new database (" + std::string(std::strerror(errno)) + ")";
        ::unlink(tmp.c_str());
        return false;
    }
    Fsync(dir, true);
    return true;
}

bool StorageImpl::TakeGoodCopy(sqlite3* source, std::string& why) {
    std::lock_guard lock(copyMutex);
    bool wasChanged = changedSinceCopy.exchange(false);  // writes during the copy mark it again
    bool ok = CopyTo(source, why);
    if (!ok && wasChanged) changedSinceCopy = true;
    return ok;
}

bool StorageImpl::CopyTo(sqlite3* source, std::string& why) {
    std::string tmp = goodPath + ".tmp";
    ::unlink(tmp.c_str());
    {
        DbPtr copy = OpenDb(tmp, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, why);
        if (!copy) return false;
        sqlite3_backup* backup = sqlite3_backup_init(copy.get(), "main", source, "main");
        if (!backup) {
            why = ErrOf(copy.get());
            return false;
        }
        int rc;
        for (int attempt = 0; (rc = sqlite3_backup_step(backup, -1)) == SQLITE_BUSY || rc == SQLITE_LOCKED;) {
            if (++attempt > 100) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        sqlite3_backup_finish(backup);
        Health health = rc == SQLITE_DONE ? Check(copy.get(), why) : Health::Damaged;
        if (rc != SQLITE_DONE) why = sqlite3_errstr(rc);
        if (health != Health::Good || !Exec(copy.get(), "PRAGMA journal_mode = DELETE", &why)) {
            copy.reset();
            ::unlink(tmp.c_str());
            return false;
        }
    }
    Fsync(tmp, false);
    if (::rename(tmp.c_str(), goodPath.c_str()) != 0) {
        why = std::strerror(errno);
        ::unlink(tmp.c_str());
        return false;
    }
    Fsync(dir, true);
    return true;
}

void StorageImpl::StartWorker() {
    worker = std::thread([this] { WorkerMain(); });
}

void StorageImpl::WorkerMain() {
    DbPtr own;
    auto connection = [&]() -> sqlite3* {
        std::string why;
        if (!own) {
            own = OpenDb(dbPath, SQLITE_OPEN_READWRITE, why);
            // A connection finds the log only on its first read; until then a checkpoint does nothing.
            if (own && !QueryText(own.get(), "SELECT count(*) FROM sqlite_master", why)) own.reset();
        }
        return own.get();
    };
    std::unique_lock lock(mutex);
    while (!stop) {
        if (backupWanted) {
            backupWanted = false;
            workerBusy = true;
            lock.unlock();
            std::string why;
            sqlite3* c = connection();
            if (!c || !TakeGoodCopy(c, why))
                LogFromWorker("prefs: could not refresh the good copy (" + why + ")");
            lock.lock();
            workerBusy = false;
            idle.notify_all();
            continue;
        }
        if (checkpointDue && SteadyClock::now() >= *checkpointDue) {
            checkpointDue.reset();
            workerBusy = true;
            lock.unlock();
            if (sqlite3* c = connection()) {
                int rc = sqlite3_wal_checkpoint_v2(c, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
                if (rc != SQLITE_OK && rc != SQLITE_BUSY)
                    LogFromWorker(std::string("prefs: background checkpoint failed (") + sqlite3_errstr(rc) +
                                  ")");
            }
            lock.lock();
            workerBusy = false;
            idle.notify_all();
            continue;
        }
        idle.notify_all();
        if (checkpointDue)
            wake.wait_until(lock, *checkpointDue);
        else
            wake.wait(lock);
    }
    lock.unlock();
}

int StorageImpl::WalHook(void* self, sqlite3*, const char*, int pages) {
    static_cast<StorageImpl*>(self)->OnCommit(pages);
    return SQLITE_OK;
}

void StorageImpl::OnCommit(int pages) {
    changedSinceCopy = true;
    if (!worker.joinable()) return;
    auto delay = pages >= kCheckpointPages
                     ? SteadyClock::duration::zero()
                     : std::chrono::duration_cast<SteadyClock::duration>(
                           std::chrono::duration<double>(options.checkpointDelaySeconds));
    auto due = SteadyClock::now() + delay;
    std::lock_guard lock(mutex);
    // The first unsynced write sets the deadline; later ones do not push it back.
    if (!checkpointDue || due < *checkpointDue) {
        checkpointDue = due;
        wake.notify_one();
    }
}

void StorageImpl::WaitForBackground() {
    if (!worker.joinable()) return;
    std::unique_lock lock(mutex);
    if (checkpointDue) checkpointDue = SteadyClock::now();
    wake.notify_one();
    idle.wait(lock, [&] { return stop || (!backupWanted && !checkpointDue && !workerBusy); });
    lock.unlock();
    FlushWorkerLog();
}

void StorageImpl::Shutdown() {
    if (worker.joinable()) {
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        wake.notify_one();
        worker.join();
        FlushWorkerLog();
    }
    // A clean quit: refresh the copy unless it already holds everything.
    if (options.goodCopyAtClose && (changedSinceCopy || !Exists(goodPath))) RefreshGoodCopyNow();
    assert(batchDepth == 0 && "a store batch outlives its storage");
    for (Stmt* s : {&plainGet, &plainSet, &plainDel, &secureGet, &secureSet, &secureDel}) s->Finalize();
    db.reset();  // the last connection checkpoints and removes the log
}

std::optional<PlainValue> StorageImpl::ReadPlain(std::string_view key) {
    FlushWorkerLog();
    if (!plainGet.Get()) return std::nullopt;
    Use use(plainGet.Get());
    sqlite3_stmt* s = use.s;
    sqlite3_bind_text(s, 1, key.data(), int(key.size()), SQLITE_STATIC);
    int rc = sqlite3_step(s);
    if (rc == SQLITE_DONE) return std::nullopt;
    if (rc != SQLITE_ROW) {
        Log::Error("prefs: cannot read " + Quoted(key) + " (" + ErrOf(db.get()) + ")");
        return std::nullopt;
    }
    PlainValue v;
    v.type = sqlite3_column_int(s, 0);
    if (v.type == kPlainInt) v.i = sqlite3_column_int64(s, 1);
    if (v.type == kPlainFloat) v.f = float(sqlite3_column_double(s, 1));
    if (v.type == kPlainString) {
        const void* text = sqlite3_column_blob(s, 1);
        v.s.assign(static_cast<const char*>(text ? text : ""), size_t(sqlite3_column_bytes(s, 1)));
    }
    if (uint32_t(sqlite3_column_int64(s, 2)) != PlainCrc(key, v.type, v.i, v.f, v.s)) {
        Log::Warning("prefs: stored value " + Quoted(key) + " is damaged; read as absent");
        return std::nullopt;
    }
    return v;
}

bool StorageImpl::WritePlain(std::string_view key, const PlainValue& v) {
    FlushWorkerLog();
    if (batchFailed || !plainSet.Get()) return Failed();
    Use use(plainSet.Get());
    sqlite3_stmt* s = use.s;
    sqlite3_bind_text(s, 1, key.data(), int(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(s, 2, v.type);
    if (v.type == kPlainInt) sqlite3_bind_int64(s, 3, v.i);
    if (v.type == kPlainFloat) sqlite3_bind_double(s, 3, double(v.f));
    if (v.type == kPlainString) sqlite3_bind_text(s, 3, v.s.data(), int(v.s.size()), SQLITE_STATIC);
    sqlite3_bind_int64(s, 4, int64_t(PlainCrc(key, v.type, v.i, v.f, v.s)));
    if (sqlite3_step(s) != SQLITE_DONE) {
        Log::Error("prefs: cannot store " + Quoted(key) + " (" + ErrOf(db.get()) + ")");
        return Failed();
    }
    return true;
}

std::optional<SecureValue> StorageImpl::ReadSecure(std::string_view key) {
    FlushWorkerLog();
    if (!secureGet.Get()) return std::nullopt;
    auto id = box->LookupId(key);
    Use use(secureGet.Get());
    sqlite3_stmt* s = use.s;
    sqlite3_bind_blob(s, 1, id.data(), int(id.size()), SQLITE_STATIC);
    int rc = sqlite3_step(s);
    if (rc == SQLITE_DONE) return std::nullopt;
    if (rc != SQLITE_ROW) {
        Log::Error("prefs: cannot read secure value " + Quoted(key) + " (" + ErrOf(db.get()) + ")");
        return std::nullopt;
    }
    const auto* sealed = static_cast<const uint8_t*>(sqlite3_column_blob(s, 0));
    size_t sealedLen = size_t(sqlite3_column_bytes(s, 0));
    SecureValue v;
    if (!box->Open(id, std::span(sealed ? sealed : id.data(), sealed ? sealedLen : 0), v.type, v.payload)) {
        Log::Warning("prefs: secure value " + Quoted(key) + " failed authentication; read as absent");
        return std::nullopt;
    }
    return v;
}

bool StorageImpl::WriteSecure(std::string_view key, uint8_t type, std::span<const uint8_t> payload) {
    FlushWorkerLog();
    if (batchFailed || !secureSet.Get()) return Failed();
    auto id = box->LookupId(key);
    std::vector<uint8_t> sealed = box->Seal(id, type, payload);
    if (sealed.empty()) {
        Log::Error("prefs: cannot encrypt secure value " + Quoted(key));
        return Failed();
    }
    Use use(secureSet.Get());
    sqlite3_stmt* s = use.s;
    sqlite3_bind_blob(s, 1, id.data(), int(id.size()), SQLITE_STATIC);
    sqlite3_bind_blob(s, 2, sealed.data(), int(sealed.size()), SQLITE_STATIC);
    if (sqlite3_step(s) != SQLITE_DONE) {
        Log::Error("prefs: cannot store secure value " + Quoted(key) + " (" + ErrOf(db.get()) + ")");
        return Failed();
    }
    return true;
}

bool StorageImpl::DeletePlain(std::string_view key) {
    FlushWorkerLog();
    if (batchFailed || !plainDel.Get()) return Failed();
    Use use(plainDel.Get());
    sqlite3_bind_text(use.s, 1, key.data(), int(key.size()), SQLITE_STATIC);
    if (sqlite3_step(use.s) != SQLITE_DONE) {
        Log::Error("prefs: cannot delete " + Quoted(key) + " (" + ErrOf(db.get()) + ")");
        return Failed();
    }
    return true;
}

bool StorageImpl::DeleteSecure(std::string_view key) {
    FlushWorkerLog();
    if (batchFailed || !secureDel.Get()) return Failed();
    auto id = box->LookupId(key);
    Use use(secureDel.Get());
    sqlite3_bind_blob(use.s, 1, id.data(), int(id.size()), SQLITE_STATIC);
    if (sqlite3_step(use.s) != SQLITE_DONE) {
        Log::Error("prefs: cannot delete secure value " + Quoted(key) + " (" + ErrOf(db.get()) + ")");
        return Failed();
    }
    return true;
}

bool StorageImpl::RefreshGoodCopyNow() {
    if (!db || outcome == Storage::Outcome::InMemory) return false;
    std::string why;
    if (TakeGoodCopy(db.get(), why)) return true;
    Log::Warning("prefs: could not refresh the good copy (" + why + ")");
    return false;
}

bool StorageImpl::DeleteAll() {
    FlushWorkerLog();
    if (!db) return Failed();
    std::string why;
    if (batchDepth > 0) {  // inside a batch: its transaction holds the deletes
        if (Exec(db.get(), "DELETE FROM plain; DELETE FROM secure;", &why)) return true;
        Log::Error("prefs: cannot delete all values (" + why + ")");
        return Failed();
    }
    if (!Exec(db.get(), "BEGIN IMMEDIATE; DELETE FROM plain; DELETE FROM secure; COMMIT;", &why)) {
        Exec(db.get(), "ROLLBACK");
        Log::Error("prefs: cannot delete all values (" + why + ")");
        return false;
    }
    return true;
}

void StorageImpl::BeginBatch() {
    FlushWorkerLog();
    if (batchDepth++ > 0) return;
    batchFailed = false;
    std::string why;
    if (!db || !Exec(db.get(), "BEGIN IMMEDIATE", &why)) {
        Log::Error("prefs: cannot start a batch (" + (db ? why : std::string("no database")) + ")");
        batchFailed = true;
    }
}

bool StorageImpl::EndBatch(bool commit) {
    if (!commit) batchFailed = true;  // an inner batch given up dooms the outer one
    if (--batchDepth > 0) return !batchFailed;
    std::string why;
    bool began = db && sqlite3_get_autocommit(db.get()) == 0;
    if (!batchFailed && began && Exec(db.get(), "COMMIT", &why)) return true;
    if (began) Exec(db.get(), "ROLLBACK");
    if (commit) Log::Error("prefs: a batch of writes was not stored" + (why.empty() ? "" : " (" + why + ")"));
    batchFailed = false;
    return false;
}

// ---- the stores ----

namespace {
std::span<const uint8_t> AsBytes(std::string_view s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}
}  // namespace

int PlainStore::GetInt(std::string_view key, int defaultValue) {
    auto v = impl.ReadPlain(key);
    return v && v->type == kPlainInt ? int(v->i) : defaultValue;
}

float PlainStore::GetFloat(std::string_view key, float defaultValue) {
    auto v = impl.ReadPlain(key);
    return v && v->type == kPlainFloat ? v->f : defaultValue;
}

std::string PlainStore::GetString(std::string_view key, std::string_view defaultValue) {
    auto v = impl.ReadPlain(key);
    return v && v->type == kPlainString ? std::move(v->s) : std::string(defaultValue);
}

bool PlainStore::SetInt(std::string_view key, int value) {
    PlainValue v;
    v.type = kPlainInt;
    v.i = value;
    return impl.WritePlain(key, v);
}

bool PlainStore::SetFloat(std::string_view key, float value) {
    PlainValue v;
    v.type = kPlainFloat;
    v.f = value;
    return impl.WritePlain(key, v);
}

bool PlainStore::SetString(std::string_view key, std::string_view value) {
    PlainValue v;
    v.type = kPlainString;
    v.s = value;
    return impl.WritePlain(key, v);
}

bool PlainStore::HasKey(std::string_view key) {
    return impl.ReadPlain(key).has_value();
}
bool PlainStore::DeleteKey(std::string_view key) {
    return impl.DeletePlain(key);
}
bool PlainStore::DeleteAll() {
    return impl.DeleteAll();
}

int SecureStore::GetInt(std::string_view key, int defaultValue) {
    auto v = impl.ReadSecure(key);
    if (!v || v->type != kSecureInt || v->payload.size() != 4) return defaultValue;
    uint32_t u = 0;
    for (int k = 0; k < 4; ++k) u |= uint32_t(v->payload[k]) << (8 * k);
    return int(u);
}

bool SecureStore::GetBool(std::string_view key, bool defaultValue) {
    auto v = impl.ReadSecure(key);
    if (!v || v->type != kSecureBool || v->payload.size() != 1) return defaultValue;
    return v->payload[0] != 0;
}

std::string SecureStore::GetString(std::string_view key, std::string_view defaultValue) {
    auto v = impl.ReadSecure(key);
    if (!v || v->type != kSecureString) return std::string(defaultValue);
    return std::string(v->payload.begin(), v->payload.end());
}

bool SecureStore::SetInt(std::string_view key, int value) {
    uint8_t b[4];
    for (int k = 0; k < 4; ++k) b[k] = uint8_t(uint32_t(value) >> (8 * k));
    return impl.WriteSecure(key, kSecureInt, b);
}

bool SecureStore::SetBool(std::string_view key, bool value) {
    uint8_t b = value ? 1 : 0;
    return impl.WriteSecure(key, kSecureBool, std::span(&b, 1));
}

bool SecureStore::SetString(std::string_view key, std::string_view value) {
    return impl.WriteSecure(key, kSecureString, AsBytes(value));
}

bool SecureStore::HasKey(std::string_view key) {
    return impl.ReadSecure(key).has_value();
}
bool SecureStore::DeleteKey(std::string_view key) {
    return impl.DeleteSecure(key);
}
bool SecureStore::DeleteAll() {
    return impl.DeleteAll();
}

// ---- batches ----

StoreBatch::StoreBatch() : StoreBatch(Storage::Global()) {}
StoreBatch::StoreBatch(Storage& storage) : impl(storage.impl.get()) {
    impl->BeginBatch();
}
StoreBatch::~StoreBatch() {
    if (open) impl->EndBatch(false);
}
bool StoreBatch::Commit() {
    if (!open) return false;
    open = false;
    return impl->EndBatch(true);
}

// ---- the storage ----

Storage::Storage(std::unique_ptr<StorageImpl> impl)
    : impl(std::move(impl)), plain(*this->impl), secure(*this->impl) {}
Storage::~Storage() = default;

std::unique_ptr<Storage> Storage::Create(const std::string& dir, const StorageOptions& options) {
    auto impl = std::make_unique<StorageImpl>(dir, options);
    std::string why;
    if (!impl->OpenFiles(why)) {
        impl->options.goodCopyAtClose = false;  // whatever it opened is not known to be good
        Log::Error("prefs: cannot use " + dir + " (" + why + "); values of this run will not be kept");
        impl = std::make_unique<StorageImpl>(dir, options);
        impl->OpenMemory();
    }
    return std::unique_ptr<Storage>(new Storage(std::move(impl)));
}

std::unique_ptr<Storage> Storage::CreateInMemory() {
    auto impl = std::make_unique<StorageImpl>("", StorageOptions{});
    impl->OpenMemory();
    return std::unique_ptr<Storage>(new Storage(std::move(impl)));
}

Storage::Outcome Storage::GetOutcome() const {
    return impl->outcome;
}
const std::string& Storage::Directory() const {
    return impl->dir;
}

bool Storage::RefreshGoodCopy() {
    return impl->RefreshGoodCopyNow();
}
void Storage::WaitForBackground() {
    impl->WaitForBackground();
}

namespace {
std::unique_ptr<Storage>& GlobalSlot() {
    static std::unique_ptr<Storage> slot;
    return slot;
}
}  // namespace

Storage::Outcome Storage::Open(const std::string& dataDir, const StorageOptions& options) {
    GlobalSlot().reset();
    GlobalSlot() = Create(dataDir, options);
    return GlobalSlot()->GetOutcome();
}

void Storage::OpenInMemory() {
    GlobalSlot().reset();
    GlobalSlot() = CreateInMemory();
}

void Storage::Close() {
    GlobalSlot().reset();
}
bool Storage::IsOpen() {
    return GlobalSlot() != nullptr;
}

Storage& Storage::Global() {
    if (!GlobalSlot()) {
        Log::Warning("prefs: no storage was opened; using a temporary one in memory");
        GlobalSlot() = CreateInMemory();
    }
    return *GlobalSlot();
}

std::string Storage::DefaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/printbook";
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        if (const passwd* pw = getpwuid(getuid())) home = pw->pw_dir;
    }
    return std::string(home && *home ? home : ".") + "/.local/share/printbook";
}

}  // namespace pb
