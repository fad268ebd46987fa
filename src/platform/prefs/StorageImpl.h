#pragma once
// Inside the preference storage. Its parts, one file each:
//   StorageOpen.cpp      open: the database, read-only and in-memory fallbacks, the secure key
//   StorageCheck.cpp     check: the file's structure and every row's own check; row repair
//   StorageRecovery.cpp  recovery: moving a damaged file aside, restoring the good copy
//   GoodCopy.cpp         good copy and the background thread (checkpoints, copies)
//   Stores.cpp           the plain and secure stores and their batches
//   Storage.cpp          the Storage object and the process-wide one
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/prefs/SecureBox.h"
#include "platform/prefs/Sqlite.h"
#include "platform/prefs/Storage.h"

namespace pb {

namespace prefs {

enum class Health { Good, Blank, Damaged, Unavailable };

// The header, the schema and (deep) SQLite's structural check, which reads the whole file.
// Unavailable: the file could not be read now (locked, not readable); code holds SQLite's error then.
Health Check(sqlite3* db, std::string& why, int* code = nullptr, bool deep = true);

// What a file's metadata says of its content: a file with the same stamp later was not written in
// between (its change time moves with every write and cannot be set back by the user).
struct FileStamp {
    uint64_t device = 0, inode = 0;
    int64_t size = 0, modifiedNs = 0, changedNs = 0;
    bool operator==(const FileStamp&) const = default;
};
std::optional<FileStamp> StampOf(const std::string& path);

// The note a clean quit leaves when it found the database whole and every row sound: the stamps of
// the database and of its good copy at that moment.
struct CheckedNote {
    FileStamp database, goodCopy;
};
bool WriteCheckedNote(const std::string& path, const CheckedNote& note);
std::optional<CheckedNote> ReadCheckedNote(const std::string& path);

struct SecureValue {
    uint8_t type = 0;
    std::vector<uint8_t> payload;
};

// Whether the secure row at idCol / valueCol of s opens with box.
bool SecureRowSound(const SecureBox& box, sqlite3_stmt* s, int idCol, int valueCol);

// What a row repair did.
struct RepairReport {
    std::vector<std::string> restoredPlain, lostPlain;  // keys
    int restoredSecure = 0, lostSecure = 0;
    bool Clean() const {
        return restoredPlain.empty() && lostPlain.empty() && !restoredSecure && !lostSecure;
    }
};

// Checks every row of target (secure rows only when box is given). A row that fails is replaced by
// the same row of source when that one passes; otherwise it stays (drop: it is deleted). source is
// asked for only when a row fails (it may be costly to open and check), and may give null. nullopt
// when the rows cannot be read.
std::optional<RepairReport> RepairRows(sqlite3* target, const std::function<sqlite3*()>& source,
                                       const SecureBox* box, bool drop, std::string& why);

}  // namespace prefs

class StorageImpl {
  public:
    using SteadyClock = std::chrono::steady_clock;

    StorageImpl(std::string dir, const StorageOptions& options) : dir(std::move(dir)), options(options) {}
    ~StorageImpl() { Shutdown(); }

    // StorageOpen.cpp
    bool OpenFiles(std::string& why);
    void OpenMemory();
    void Shutdown();

    // Stores.cpp
    std::unique_ptr<SecureReader> OpenSecureReader();
    std::optional<prefs::PlainValue> ReadPlain(std::string_view key);
    bool WritePlain(std::string_view key, const prefs::PlainValue& v);
    std::optional<prefs::SecureValue> ReadSecure(std::string_view key);
    bool WriteSecure(std::string_view key, uint8_t type, std::span<const uint8_t> payload);
    bool DeletePlain(std::string_view key);
    bool DeleteSecure(std::string_view key);
    bool DeleteAll();
    // Batches: one SQLite transaction around the outermost.
    void BeginBatch();
    bool EndBatch(bool commit);
    // Every failed write or delete ends here, so an open batch knows it cannot commit.
    bool Failed() {
        if (batchDepth > 0) batchFailed = true;
        return false;
    }

    // GoodCopy.cpp
    bool RefreshGoodCopyNow();
    bool TakeGoodCopy(sqlite3* source, std::string& why);
    // The good copy brought up to date with only the rows this run wrote (main thread, at close).
    bool UpdateGoodCopy(std::string& why);
    // After a clean quit: the note that lets the next open skip the whole-file checks.
    void LeaveCheckedNote();
    void WaitForBackground();

    std::string dir, dbPath, goodPath, keyPath, keyCopyPath, checkedPath;
    StorageOptions options;
    Storage::Outcome outcome = Storage::Outcome::InMemory;
    // Why writes of this run are not kept (empty when they are); said once.
    std::string notSaving;

  private:
    // StorageOpen.cpp
    bool OpenExisting(std::string& why);
    bool OpenReadOnly(const std::string& cause, std::string& why);
    bool Configure(std::string& why);
    bool PrepareStatements();
    void LoadKey();
    void RepairAtOpen();
    // StorageRecovery.cpp
    bool RestoreFromGoodCopy(std::string& why);
    bool BuildDatabase(sqlite3* from, std::string& why);
    std::string MoveAside();
    // GoodCopy.cpp
    bool CopyTo(sqlite3* source, bool& clean, std::string& why);
    // Reads and removes the checked note; true when the database is still as the note found it.
    bool TakeCheckedNote();
    void StartWorker();
    void StartWarmer();
    void WorkerMain();
    void StartLogAgain(sqlite3* c);
    bool WritesPaused() const;
    static int WalHook(void* self, sqlite3*, const char*, int pages);
    void OnCommit(int pages);
    // Stores.cpp
    bool Refuse(std::string_view what, bool secure);
    void LogDamaged(const std::string& line, std::string_view key, bool secure);

    prefs::DbPtr db;
    std::optional<SecureBox> box;
    bool readOnly = false;       // the database is open for reading only
    bool secureBlocked = false;  // the secure key cannot be used: secure values neither read nor written
    bool refusalLogged = false;
    std::set<std::string> damagedLogged;  // keys whose damage was logged this run
    int batchDepth = 0;
    bool batchFailed = false;
    prefs::Stmt plainGet, plainSet, plainDel, secureGet, secureSet, secureDel;

    std::mutex copyMutex;  // one good copy at a time, from either thread
    std::thread worker;
    std::mutex mutex;
    std::condition_variable wake, idle;
    bool stop = false, backupWanted = false, workerBusy = false;
    std::optional<SteadyClock::time_point> checkpointDue, firstUnsynced;
    std::atomic<SteadyClock::rep> lastCommit{0};  // the game's last commit, in clock ticks
    // Something was written (or a wanted copy was not taken yet) since the last good copy began.
    std::atomic<bool> changedSinceCopy{false};
    // The last good copy found every row of the database sound (none restored or left out).
    std::atomic<bool> copyClean{false};
    // The checked note matched at open: the whole-file checks were skipped.
    bool trustedAtOpen = false, goodCopyCurrent = false;
    // Those checks also brought the whole file into the system's cache; a thread of its own now
    // does that in the background, so the game's later reads of stored pictures do not wait for
    // the disk.
    std::thread warmer;
    std::atomic<bool> stopWarming{false};
    std::mutex warmMutex;
    std::condition_variable warmWake;
    // The good copy held the database as it was at open, and no whole copy was taken since: the
    // copy at close need only take the rows written since (main thread only, as the sets).
    std::atomic<bool> incrementalCopy{false};
    std::set<std::string> writtenPlain;
    std::set<std::array<uint8_t, SecureBox::kIdBytes>> writtenSecure;
    bool deletedAll = false;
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

}  // namespace pb
