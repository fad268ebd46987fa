#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>

#include "platform/prefs/StorageImpl.h"

namespace pb {

using namespace prefs;

// Opening, in this order: the folder; leftovers of runs that a crash cut short; the database
// (missing: restored from the good copy or made new; damaged: moved aside and restored; in use by
// another program or not writable: never moved, but read only or kept in memory); the secure key;
// a check of every row, with damaged rows restored from the good copy; then the background thread,
// which takes a good copy of a database that opened intact.

namespace {

int BusyMs(const StorageOptions& o) {
    return int(std::clamp(o.busyWaitSeconds, 0.0, 60.0) * 1000);
}

std::string UriOf(const std::string& path) {
    std::string out = "file:";
    for (char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", unsigned(static_cast<unsigned char>(c)));
            out += buf;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

bool StorageImpl::OpenFiles(std::string& why) {
    if (!MakeDirs(dir)) {
        why = "cannot create the directory (" + std::string(std::strerror(errno)) + ")";
        return false;
    }
    dbPath = dir + "/" + Storage::kDatabaseFile;
    goodPath = dir + "/" + Storage::kGoodCopyFile;
    keyPath = dir + "/" + Storage::kKeyFile;
    keyCopyPath = dir + "/" + Storage::kKeyCopyFile;
    checkedPath = dir + "/" + Storage::kCheckedFile;
    // Files a crash cut short: a good copy being taken, a database being built (older runs used
    // these fixed names).
    for (std::string stale :
         {goodPath + ".tmp", goodPath + ".tmp-journal", dbPath + ".new", dbPath + ".new-journal"})
        ::unlink(stale.c_str());
    RemoveStaleTemps(goodPath);
    RemoveStaleTemps(dbPath);
    RemoveStaleTemps(checkedPath);
    // An update of the good copy that a crash cut short is rolled back before anything reads it.
    if (Exists(goodPath + "-journal")) {
        std::string ignored;
        if (DbPtr good = OpenDb(goodPath, SQLITE_OPEN_READWRITE, ignored))
            QueryText(good.get(), "SELECT count(*) FROM sqlite_master", ignored);
    }
    trustedAtOpen = TakeCheckedNote();

    bool needSchema = false;
    if (SizeOf(dbPath) < 0) {
        std::string goodWhy;
        if (Exists(goodPath) && RestoreFromGoodCopy(goodWhy)) {
            outcome = Storage::Outcome::Restored;
            Log::Warning("prefs: no database in " + dir + "; restored the last good copy");
        } else if (BuildDatabase(nullptr, why)) {
            outcome = Storage::Outcome::Created;
        } else {
            return false;
        }
    } else if (!OpenExisting(why)) {
        return false;
    } else if (outcome == Storage::Outcome::Created) {
        needSchema = true;
    }
    if (!db) {
        db = OpenDb(dbPath, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, why, nullptr, BusyMs(options));
        if (!db) return false;
    }
    if (!readOnly) {
        int code = SQLITE_OK;
        if (!Configure(why) || (needSchema && !Exec(db.get(), kSchemaSql, &why, &code)) ||
            !Exec(db.get(), kMetaSql, &why, &code)) {
            // Readable but not writable (the folder or the file): read what is stored.
            if (!IsUnavailable(code ? code : sqlite3_extended_errcode(db.get())) || needSchema) return false;
            db.reset();
            if (!OpenReadOnly("cannot write to " + dir + " (" + why + ")", why)) return false;
        }
    }
    if (!PrepareStatements()) {
        why = ErrOf(db.get());
        return false;
    }
    LoadKey();
    if (readOnly) return true;  // nothing to repair, copy or checkpoint
    bool trusted = trustedAtOpen && outcome == Storage::Outcome::Opened;
    if (!trusted) RepairAtOpen();
    if (trusted) StartWarmer();
    StartWorker();
    // An existing database may hold more than the last copy (a run that ended without quitting);
    // one the note vouches for, beside the copy the note names, holds exactly what the copy holds.
    bool copyCurrent = trusted && goodCopyCurrent;
    copyClean = copyCurrent;
    incrementalCopy = copyCurrent;
    changedSinceCopy = outcome == Storage::Outcome::Opened && !copyCurrent;
    // No copy while the secure key cannot be used: its rows could not be checked (said at the open).
    if (outcome == Storage::Outcome::Opened && options.goodCopyAtOpen && !secureBlocked && !copyCurrent) {
        std::lock_guard lock(mutex);
        backupWanted = true;
        wake.notify_one();
    }
    return true;
}

// The database file exists: open it, tell damage from a file that cannot be used now.
bool StorageImpl::OpenExisting(std::string& why) {
    std::string damage;
    int code = SQLITE_OK;
    if (SizeOf(dbPath) == 0 && SizeOf(dbPath + "-wal") <= 0) {
        damage = "empty file";
    } else {
        db = OpenDb(dbPath, SQLITE_OPEN_READWRITE, damage, &code, BusyMs(options));
        Health health = db                    ? Check(db.get(), damage, &code, !trustedAtOpen)
                        : IsUnavailable(code) ? Health::Unavailable
                                              : Health::Damaged;
        if (health == Health::Good) {
            outcome = Storage::Outcome::Opened;
            if (sqlite3_db_readonly(db.get(), "main") != 1) return true;
            db.reset();
            return OpenReadOnly("the database file " + dbPath + " is read-only", why);
        }
        if (health == Health::Blank) {
            outcome = Storage::Outcome::Created;
            return true;
        }
        if (health == Health::Unavailable) {
            db.reset();
            int primary = code & 0xff;
            if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
                // Waited for it (the busy timeout); another program keeps it. Its values stay as
                // they are; this run keeps its own in memory.
                why = "the database is in use by another program (" + damage + ")";
                return false;
            }
            return OpenReadOnly("cannot write to " + dir + " (" + damage + ")", why);
        }
        if (damage.empty()) damage = "unreadable";
    }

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
    return true;
}

// The stored values are read; every write of this run is refused (one line). A folder that cannot
// be written holds no -shm file for a reader, so the last try opens the file as immutable.
bool StorageImpl::OpenReadOnly(const std::string& cause, std::string& why) {
    std::string err;
    for (bool immutable : {false, true}) {
        int flags = SQLITE_OPEN_READONLY | (immutable ? SQLITE_OPEN_URI : 0);
        std::string name = immutable ? UriOf(dbPath) + "?immutable=1" : dbPath;
        db = OpenDb(name, flags, err, nullptr, BusyMs(options));
        if (db && Check(db.get(), err) == Health::Good) {
            readOnly = true;
            outcome = Storage::Outcome::ReadOnly;
            notSaving = cause;
            Log::Error("prefs: " + cause + "; the stored values are read, but nothing of this run is saved");
            return true;
        }
        db.reset();
    }
    why = cause + ", and it cannot be read either (" + err + ")";
    return false;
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
        if (got) why = "cannot use WAL mode (" + Log::Printable(*got, 20) + ")";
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

// The secure key: the key file, else its copy beside the good copy, else - only when no secure value
// is stored - a new one. A key that cannot be read or does not fit the stored values is never
// replaced: the file and the values stay as they are and this run saves no secure value, so the
// values read again once the cause is gone.
void StorageImpl::LoadKey() {
    sqlite3* d = db.get();
    std::string ignored;
    auto rows = QueryText(d, "SELECT count(*) FROM secure", ignored);
    bool stored = !rows || *rows != "0";  // unknown counts as stored
    std::optional<std::vector<uint8_t>> check;
    {
        Stmt s;
        if (s.Prepare(d, "SELECT value FROM meta WHERE name = 'key_check'", false) &&
            sqlite3_step(s.Get()) == SQLITE_ROW) {
            const auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(s.Get(), 0));
            check.emplace(p, p + sqlite3_column_bytes(s.Get(), 0));
        }
    }
    auto fits = [&](const SecureBox& b) {
        if (!stored) return true;  // nothing stored that a key could fail to open
        if (check)
            return std::equal(check->begin(), check->end(), b.CheckValue().begin(), b.CheckValue().end());
        // Stored before there was a check value: the key fits when a stored value opens with it.
        Stmt s;
        if (!s.Prepare(d, "SELECT id, value FROM secure LIMIT 8", false)) return false;
        while (sqlite3_step(s.Get()) == SQLITE_ROW) {
            const auto* id = static_cast<const uint8_t*>(sqlite3_column_blob(s.Get(), 0));
            const auto* v = static_cast<const uint8_t*>(sqlite3_column_blob(s.Get(), 1));
            uint8_t type;
            std::vector<uint8_t> payload;
            if (id && v &&
                b.Open(std::span(id, size_t(sqlite3_column_bytes(s.Get(), 0))),
                       std::span(v, size_t(sqlite3_column_bytes(s.Get(), 1))), type, payload))
                return true;
        }
        return false;
    };

    SecureBox::Key key{}, copyKey{};
    std::string why, copyWhy, w;
    auto read = SecureBox::ReadKeyFile(keyPath, key, why);
    auto readCopy = SecureBox::ReadKeyFile(keyCopyPath, copyKey, copyWhy);
    std::optional<SecureBox> fromFile, fromCopy;
    if (read == SecureBox::ReadResult::Ok) fromFile.emplace(key);
    if (readCopy == SecureBox::ReadResult::Ok) fromCopy.emplace(copyKey);
    std::string fileProblem = read == SecureBox::ReadResult::Missing ? "is missing"
                              : read == SecureBox::ReadResult::Unusable
                                  ? why
                                  : "does not match the stored secure values";

    if (fromFile && fits(*fromFile)) {
        box = fromFile;
    } else if (fromCopy && (check || stored) && fits(*fromCopy)) {
        box = fromCopy;
        key = copyKey;
        if (read == SecureBox::ReadResult::Missing && !readOnly &&
            SecureBox::WriteKeyFile(keyPath, key, false, w))
            Log::Warning("prefs: the secure key file was missing; restored it from its copy");
        else
            Log::Warning("prefs: the secure key file " + fileProblem + "; using its copy (" + keyCopyPath +
                         "), the file is left as it is");
    } else if (read == SecureBox::ReadResult::Missing && !stored) {
        // The first run, or every secure value was deleted: a new key.
        bool made = false;
        if (!readOnly && SecureBox::NewKey(key)) {
            made = SecureBox::WriteKeyFile(keyPath, key, false, w) ||
                   // another run made it at the same moment: use theirs
                   (w == "exists" && SecureBox::ReadKeyFile(keyPath, key, w) == SecureBox::ReadResult::Ok);
        }
        if (made) {
            box.emplace(key);
        } else {
            box = SecureBox::Ephemeral();
            if (!readOnly) {
                secureBlocked = true;
                notSaving = "cannot create the secure key file (" + w + ")";
                Log::Error("prefs: " + notSaving + "; secure values of this run will not be kept");
            }
        }
    } else {
        box = SecureBox::Ephemeral();
        secureBlocked = true;
        std::string cause = read == SecureBox::ReadResult::Ok
                                ? "the secure key does not match the stored secure values"
                                : "the secure key file " + fileProblem;
        if (notSaving.empty()) notSaving = cause;
        Log::Error("prefs: " + cause +
                   "; secure values read as absent and none is saved this run; the key file (" + keyPath +
                   ") and the stored values are left as they are");
        return;
    }
    if (readOnly || secureBlocked) return;
    // The key's check value, and its copy beside the good copy.
    const auto& cv = box->CheckValue();
    if (!check || !std::equal(check->begin(), check->end(), cv.begin(), cv.end())) {
        Stmt s;
        if (s.Prepare(d, "INSERT OR REPLACE INTO meta(name, value) VALUES('key_check', ?1)", false)) {
            sqlite3_bind_blob(s.Get(), 1, cv.data(), int(cv.size()), SQLITE_STATIC);
            sqlite3_step(s.Get());
        }
    }
    if (readCopy != SecureBox::ReadResult::Ok || copyKey != key) {
        if (!SecureBox::WriteKeyFile(keyCopyPath, key, true, w))
            Log::Warning("prefs: cannot keep a copy of the secure key (" + w + ")");
    }
}

// The note is taken away at once: from the first write of this run on it would vouch for a file
// it never saw.
bool StorageImpl::TakeCheckedNote() {
    auto note = ReadCheckedNote(checkedPath);
    ::unlink(checkedPath.c_str());
    // A log left behind means the last run did not close the database (a crash, a kill).
    if (!note || Exists(dbPath + "-wal") || StampOf(dbPath) != note->database) return false;
    goodCopyCurrent = StampOf(goodPath) == note->goodCopy;
    return true;
}

// Every row is checked; one that fails is restored from the good copy when that holds it sound.
void StorageImpl::RepairAtOpen() {
    std::string why;
    DbPtr good;
    auto source = [&]() -> sqlite3* {
        std::string ignored;
        good = Exists(goodPath) ? OpenDb(goodPath, SQLITE_OPEN_READONLY, ignored) : nullptr;
        if (good && Check(good.get(), ignored) != Health::Good) good.reset();
        return good.get();
    };
    auto report = RepairRows(db.get(), source, secureBlocked ? nullptr : &*box, false, why);
    if (!report) {
        Log::Warning("prefs: cannot check the stored values (" + why + ")");
        return;
    }
    for (const std::string& key : report->restoredPlain)
        Log::Warning("prefs: stored value " + Quoted(key) + " was damaged; restored it from the good copy");
    for (const std::string& key : report->lostPlain) {
        LogDamaged("prefs: stored value " + Quoted(key) +
                       " is damaged; read as absent (the good copy holds no sound version)",
                   key, false);
    }
    if (report->restoredSecure)
        Log::Warning("prefs: " + std::to_string(report->restoredSecure) +
                     " damaged secure value(s) restored from the good copy");
    if (report->lostSecure)
        Log::Warning("prefs: " + std::to_string(report->lostSecure) +
                     " secure value(s) damaged and not in the good copy; they read as absent");
}

void StorageImpl::Shutdown() {
    if (warmer.joinable()) {
        {
            std::lock_guard lock(warmMutex);
            stopWarming = true;
        }
        warmWake.notify_all();
        warmer.join();
    }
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
    if (options.goodCopyAtClose && !readOnly && (changedSinceCopy || !Exists(goodPath))) {
        std::string why;
        if (!incrementalCopy || !UpdateGoodCopy(why)) {
            if (!why.empty())
                Log::Warning("prefs: could not update the good copy (" + why + "); copying it whole");
            RefreshGoodCopyNow();
        }
    }
    assert(batchDepth == 0 && "a store batch outlives its storage");
    for (Stmt* s : {&plainGet, &plainSet, &plainDel, &secureGet, &secureSet, &secureDel}) s->Finalize();
    // The last connection checkpoints and removes the log; only a close that did so may leave the note.
    if (sqlite3* raw = db.release()) {
        if (sqlite3_close(raw) == SQLITE_OK)
            LeaveCheckedNote();
        else
            sqlite3_close_v2(raw);  // closes once whatever still holds it lets go
    }
}

}  // namespace pb
