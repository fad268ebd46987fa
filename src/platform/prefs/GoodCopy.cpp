#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/prefs/StorageImpl.h"

namespace pb {

using namespace prefs;

namespace {
// Past this many pages in the log (about 4 MB) the checkpoint runs at once instead of after the delay.
constexpr int kCheckpointPages = 1000;
}  // namespace

// The good copy: a whole copy of the database (SQLite's backup) taken in the background after a
// clean open and at a clean quit. It only ever holds rows that pass their checks: a row of the
// database that fails is taken from the previous good copy when that one holds it sound, and left
// out otherwise, so a damaged value never replaces a sound one. It is built under a name of its own
// (two runs may copy at once) and renamed into place whole.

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
    bool wasChanged = changedSinceCopy.exchange(false);  // writes during the copy mark it again
    bool clean = false;
    bool ok = CopyTo(source, clean, why);
    if (!ok && wasChanged) changedSinceCopy = true;
    if (ok) copyClean = clean;
    return ok;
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
                int frames = 0, copied = 0;
                int rc = sqlite3_wal_checkpoint_v2(c, nullptr, SQLITE_CHECKPOINT_PASSIVE, &frames, &copied);
                if (rc != SQLITE_OK && rc != SQLITE_BUSY)
                    LogFromWorker(std::string("prefs: background checkpoint failed (") + sqlite3_errstr(rc) +
                                  ")");
                else if (rc == SQLITE_OK && frames > 0 && copied == frames)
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
// programs keep the disk busy. Written here, a harmless change takes that sync off the game's
// thread. A game write at the same moment waits only for this one short transaction; one already
// under way wins, and then starts the log itself.
void StorageImpl::StartLogAgain(sqlite3* c) {
    if (!Exec(c, "BEGIN IMMEDIATE")) return;
    std::string ignored;
    auto version = QueryText(c, "PRAGMA user_version", ignored);
    std::string set = "PRAGMA user_version = " + version.value_or("");
    if (!version || version->empty() || !Exec(c, set.c_str()) || !Exec(c, "COMMIT")) Exec(c, "ROLLBACK");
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

}  // namespace pb
