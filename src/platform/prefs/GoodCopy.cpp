#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/prefs/StorageImpl.h"

namespace pb {

using namespace prefs;

namespace {

std::string QuotedName(const std::string& name) {
    std::string out = "\"";
    for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// A table the store does not own (the analytics outbox shares the file) is copied whole; false with
// why empty when the copy lacks it or lays it out otherwise, which only a whole copy mends.
bool CopyTable(sqlite3* from, sqlite3* to, const std::string& name, std::string& why) {
    std::string table = QuotedName(name);
    Stmt read, write;
    if (!read.Prepare(from, ("SELECT * FROM " + table).c_str(), false)) {
        why = ErrOf(from);
        return false;
    }
    int columns = sqlite3_column_count(read.Get());
    std::string insert = "INSERT INTO " + table + " VALUES(";
    for (int c = 0; c < columns; ++c) insert += c ? ",?" : "?";
    if (!Exec(to, ("DELETE FROM " + table).c_str()) || !write.Prepare(to, (insert + ")").c_str(), false))
        return false;
    int rc;
    while ((rc = sqlite3_step(read.Get())) == SQLITE_ROW) {
        Use done(write.Get());
        for (int c = 0; c < columns; ++c)
            sqlite3_bind_value(write.Get(), c + 1, sqlite3_column_value(read.Get(), c));
        if (sqlite3_step(write.Get()) != SQLITE_DONE) {
            why = ErrOf(to);
            return false;
        }
    }
    if (rc != SQLITE_DONE) why = ErrOf(from);
    return rc == SQLITE_DONE;
}

// Past this many pages in the log (about 4 MB) the checkpoint runs at once instead of after the delay.
constexpr int kCheckpointPages = 1000;
}  // namespace

// The good copy: a whole copy of the database (SQLite's backup) taken in the background after a
// clean open and at a clean quit. It only ever holds rows that pass their checks: a row of the
// database that fails is taken from the previous good copy when that one holds it sound, and left
// out otherwise, so a damaged value never replaces a sound one. It is built under a name of its own
// (two runs may copy at once) and renamed into place whole. A run that started from a checked note
// (the copy held the database as it was) instead brings the copy up to date in place at its quit,
// with only the rows it wrote: a whole copy of a large database would hold up every quit.

bool StorageImpl::RefreshGoodCopyNow() {
    if (!db || outcome == Storage::Outcome::InMemory || readOnly || secureBlocked) return false;
    std::string why;
    if (TakeGoodCopy(db.get(), why)) return true;
    Log::Warning("prefs: could not refresh the good copy (" + why + ")");
    return false;
}

bool StorageImpl::TakeGoodCopy(sqlite3* source, std::string& why) {
    if (secureBlocked) {
        // Its secure rows could not be checked, and a copy must never lose a sound one.
        why = "the secure key cannot be used";
        return false;
    }
    std::lock_guard lock(copyMutex);
    incrementalCopy = false;  // the copy no longer matches the database as it was at open
    bool wasChanged = changedSinceCopy.exchange(false);  // writes during the copy mark it again
    bool clean = false;
    bool ok = CopyTo(source, clean, why);
    if (!ok && wasChanged) changedSinceCopy = true;
    if (ok) copyClean = clean;
    return ok;
}

namespace {

// The written rows of one table brought over to the copy, keyed by its first column: a row the
// database no longer holds is deleted, one that passes its check is copied, one that fails keeps
// the copy's version and clears clean. False when a statement fails (why says which).
template <class Keys, class BindKey, class Sound>
bool BringRows(sqlite3* from, sqlite3* to, const std::string& table, const std::string& columns, int count,
               const Keys& keys, BindKey bindKey, Sound sound, bool& clean, std::string& why) {
    std::string key = columns.substr(0, columns.find(','));
    std::string params;
    for (int c = 1; c <= count; ++c) params += (c > 1 ? ", ?" : "?") + std::to_string(c);
    Stmt get, put, del;
    if (!get.Prepare(from, ("SELECT " + columns + " FROM " + table + " WHERE " + key + " = ?1").c_str(),
                     false)) {
        why = ErrOf(from);
        return false;
    }
    if (!put.Prepare(to,
                     ("INSERT OR REPLACE INTO " + table + "(" + columns + ") VALUES(" + params + ")").c_str(),
                     false) ||
        !del.Prepare(to, ("DELETE FROM " + table + " WHERE " + key + " = ?1").c_str(), false)) {
        why = ErrOf(to);
        return false;
    }
    for (const auto& k : keys) {
        Use use(get.Get());
        bindKey(get.Get(), k);
        int rc = sqlite3_step(get.Get());
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            why = ErrOf(from);
            return false;
        }
        if (rc == SQLITE_ROW && !sound(get.Get(), k)) {
            clean = false;
            continue;
        }
        sqlite3_stmt* change = rc == SQLITE_ROW ? put.Get() : del.Get();
        Use done(change);
        if (rc == SQLITE_ROW)
            for (int c = 0; c < count; ++c)
                sqlite3_bind_value(change, c + 1, sqlite3_column_value(get.Get(), c));
        else
            bindKey(change, k);
        if (sqlite3_step(change) != SQLITE_DONE) {
            why = ErrOf(to);
            return false;
        }
    }
    return true;
}

}  // namespace

// Each written row is read back and checked; one that fails leaves the copy's own version in place
// (and no note), as a whole copy would. Tables the store does not own, and meta, are copied whole.
// One transaction of the copy's own: a crash part way leaves the copy as it was (its journal is
// rolled back at the next open).
bool StorageImpl::UpdateGoodCopy(std::string& why) {
    if (!db || !box || secureBlocked) return false;
    std::lock_guard lock(copyMutex);
    DbPtr good = OpenDb(goodPath, SQLITE_OPEN_READWRITE, why);
    if (!good) return false;
    sqlite3* g = good.get();
    if (!Exec(g, "BEGIN IMMEDIATE", &why)) return false;
    bool clean = copyClean;
    auto plainKey = [](sqlite3_stmt* s, const std::string& key) {
        sqlite3_bind_text(s, 1, key.data(), int(key.size()), SQLITE_STATIC);
    };
    auto plainSound = [](sqlite3_stmt* s, const std::string& key) {
        return PlainFromRow(s, 1, key).has_value();
    };
    auto secureId = [](sqlite3_stmt* s, const auto& id) {
        sqlite3_bind_blob(s, 1, id.data(), int(id.size()), SQLITE_STATIC);
    };
    auto secureSound = [&](sqlite3_stmt* s, const auto&) { return SecureRowSound(*box, s, 0, 1); };
    bool ok =
        Exec(g, kMetaSql, &why) && (!deletedAll || Exec(g, "DELETE FROM plain; DELETE FROM secure;", &why)) &&
        BringRows(db.get(), g, "plain", "key, type, value, crc", 4, writtenPlain, plainKey, plainSound, clean,
                  why) &&
        BringRows(db.get(), g, "secure", "id, value", 2, writtenSecure, secureId, secureSound, clean, why);
    Stmt others;
    ok = ok && others.Prepare(db.get(),
                              "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT IN ('plain', "
                              "'secure') AND name NOT LIKE 'sqlite_%'",
                              false);
    int rc = SQLITE_DONE;
    while (ok && (rc = sqlite3_step(others.Get())) == SQLITE_ROW)
        ok = CopyTable(db.get(), g, reinterpret_cast<const char*>(sqlite3_column_text(others.Get(), 0)), why);
    if (!ok || rc != SQLITE_DONE || !Exec(g, "COMMIT", &why)) {
        if (why.empty() && rc != SQLITE_DONE && rc != SQLITE_ROW) why = ErrOf(db.get());
        Exec(g, "ROLLBACK");
        return false;
    }
    writtenPlain.clear();
    writtenSecure.clear();
    deletedAll = false;
    copyClean = clean;
    changedSinceCopy = false;
    return true;
}

void StorageImpl::LeaveCheckedNote() {
    if (outcome == Storage::Outcome::InMemory || readOnly || secureBlocked) return;
    // Only a database the last copy found sound, unchanged since, and closed with its log folded in.
    if (!copyClean || changedSinceCopy || Exists(dbPath + "-wal")) return;
    auto database = StampOf(dbPath);
    auto good = StampOf(goodPath);
    if (database && good) WriteCheckedNote(checkedPath, {*database, *good});
}

bool StorageImpl::CopyTo(sqlite3* source, bool& clean, std::string& why) {
    std::string tmp = UniqueTemp(goodPath);
    auto discard = [&](DbPtr& copy) {
        copy.reset();
        ::unlink(tmp.c_str());
        ::unlink((tmp + "-journal").c_str());
        return false;
    };
    DbPtr copy = OpenDb(tmp, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, why);
    if (!copy) return false;
    sqlite3_backup* backup = sqlite3_backup_init(copy.get(), "main", source, "main");
    if (!backup) {
        why = ErrOf(copy.get());
        return discard(copy);
    }
    int rc;
    for (int attempt = 0; (rc = sqlite3_backup_step(backup, -1)) == SQLITE_BUSY || rc == SQLITE_LOCKED;) {
        if (++attempt > 100) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) {
        why = sqlite3_errstr(rc);
        return discard(copy);
    }
    if (Check(copy.get(), why) != Health::Good || !Exec(copy.get(), "PRAGMA journal_mode = DELETE", &why))
        return discard(copy);
    {
        std::string ignored;
        DbPtr previous = Exists(goodPath) ? OpenDb(goodPath, SQLITE_OPEN_READONLY, ignored) : nullptr;
        auto report = RepairRows(
            copy.get(), [&] { return previous.get(); }, box ? &*box : nullptr, true, why);
        if (!report) return discard(copy);
        clean = report->Clean();
    }
    copy.reset();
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

void StorageImpl::StartWarmer() {
    warmer = std::thread([this] {
        // After the start-up's own reads (assets, the pictures near the view), not competing with them.
        {
            std::unique_lock lock(warmMutex);
            if (warmWake.wait_for(lock, std::chrono::milliseconds(1500), [&] { return stopWarming.load(); }))
                return;
        }
        int fd = ::open(dbPath.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return;
        // Into the system's cache, a piece at a time, so a quit need not wait for the rest.
        constexpr off_t kPiece = 8 << 20;
        for (off_t at = 0; !stopWarming && ::readahead(fd, at, size_t(kPiece)) == 0; at += kPiece) {
            struct stat st {};
            if (::fstat(fd, &st) != 0 || at + kPiece >= st.st_size) break;
        }
        ::close(fd);
    });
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
            firstUnsynced.reset();
            workerBusy = true;
            lock.unlock();
            if (sqlite3* c = connection()) {
                int frames = 0, copied = 0;
                int rc = sqlite3_wal_checkpoint_v2(c, nullptr, SQLITE_CHECKPOINT_PASSIVE, &frames, &copied);
                if (rc != SQLITE_OK && rc != SQLITE_BUSY)
                    LogFromWorker(std::string("prefs: background checkpoint failed (") + sqlite3_errstr(rc) +
                                  ")");
                else if (rc == SQLITE_OK && frames > 0 && copied == frames && WritesPaused())
                    StartLogAgain(c);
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

// A log that was copied whole starts again from its beginning with the next write, and that write
// syncs the new log header to disk: a sync that can take a hundred milliseconds when other
// programs keep the disk busy. Written here, between the game's bursts of writes, a harmless change
// takes that sync off the game's thread. In a steady stream of writes (the checkpoint came at its
// latest, not in a pause) the game's next write would only wait for this transaction's sync
// instead of making its own, so it is left to that write, as SQLite does it.
void StorageImpl::StartLogAgain(sqlite3* c) {
    if (!Exec(c, "BEGIN IMMEDIATE")) return;
    std::string ignored;
    auto version = QueryText(c, "PRAGMA user_version", ignored);
    std::string set = "PRAGMA user_version = " + version.value_or("");
    if (!version || version->empty() || !Exec(c, set.c_str()) || !Exec(c, "COMMIT")) Exec(c, "ROLLBACK");
}

bool StorageImpl::WritesPaused() const {
    auto quiet = std::chrono::duration_cast<SteadyClock::duration>(
        std::chrono::duration<double>(options.checkpointQuietSeconds));
    return SteadyClock::now() - SteadyClock::time_point(SteadyClock::duration(lastCommit.load())) >= quiet;
}

int StorageImpl::WalHook(void* self, sqlite3*, const char*, int pages) {
    static_cast<StorageImpl*>(self)->OnCommit(pages);
    return SQLITE_OK;
}

void StorageImpl::OnCommit(int pages) {
    changedSinceCopy = true;
    if (!worker.joinable()) return;
    auto seconds = [](double s) {
        return std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(s));
    };
    auto now = SteadyClock::now();
    lastCommit = now.time_since_epoch().count();
    std::lock_guard lock(mutex);
    if (!firstUnsynced) firstUnsynced = now;
    // Once writes pause, but never later than the delay after the first unsynced one.
    auto due = pages >= kCheckpointPages ? now
                                         : std::min(*firstUnsynced + seconds(options.checkpointDelaySeconds),
                                                    now + seconds(options.checkpointQuietSeconds));
    checkpointDue = due;
    wake.notify_one();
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

}  // namespace pb
