#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pb {

class StorageImpl;
class Storage;

struct StorageOptions {
    // Sync the log to disk on every write. Off, a write costs no disk sync on the calling thread and
    // survives any crash of the process; the background checkpoint syncs shortly after, which bounds
    // what a power cut can take.
    bool syncEveryWrite = false;
    // How soon after a write the background thread checkpoints (and so syncs) the log at the latest,
    double checkpointDelaySeconds = 0.5;
    // and sooner once writes have paused this long: between two bursts of writes the background
    // thread can start the log again before the game writes next, so no game write waits for it.
    double checkpointQuietSeconds = 0.1;
    // Refresh the good copy in the background after a clean open, and at Close.
    bool goodCopyAtOpen = true;
    bool goodCopyAtClose = true;
    // How long opening waits for a database that another program holds locked.
    double busyWaitSeconds = 2.0;
};

// Typed values under text keys.
class PlainStore {
public:
    int GetInt(std::string_view key, int defaultValue = 0);
    float GetFloat(std::string_view key, float defaultValue = 0);
    std::string GetString(std::string_view key, std::string_view defaultValue = "");
    // Each write is committed before it returns; false when it could not be stored (logged).
    bool SetInt(std::string_view key, int value);
    bool SetFloat(std::string_view key, float value);
    bool SetString(std::string_view key, std::string_view value);
    bool HasKey(std::string_view key);
    bool DeleteKey(std::string_view key);
    // Empties the whole storage, the secure values too.
    bool DeleteAll();

private:
    friend class Storage;
    explicit PlainStore(StorageImpl& impl) : impl(impl) {}
    StorageImpl& impl;
};

// Values the user cannot read or change unnoticed: key names and values are encrypted and
// authenticated. A value that fails authentication reads as absent (logged once per key and run).
class SecureStore {
public:
    int GetInt(std::string_view key, int defaultValue = 0);
    bool GetBool(std::string_view key, bool defaultValue = false);
    std::string GetString(std::string_view key, std::string_view defaultValue = "");
    bool SetInt(std::string_view key, int value);
    bool SetBool(std::string_view key, bool value);
    bool SetString(std::string_view key, std::string_view value);
    bool HasKey(std::string_view key);
    bool DeleteKey(std::string_view key);
    // Empties the whole storage, the plain values too (they share it).
    bool DeleteAll();

private:
    friend class Storage;
    explicit SecureStore(StorageImpl& impl) : impl(impl) {}
    StorageImpl& impl;
};

// Reads secure values on a thread other than the main one, through a database connection of its
// own: large values (stored pictures) are read without holding up a frame. It sees what was
// committed; calls from several threads take turns. It logs nothing: a value that is absent, of
// another type or fails its check reads as nullopt, and the caller reads it again through the
// store on the main thread, which says what is wrong with it.
class SecureReader {
  public:
    virtual ~SecureReader() = default;
    virtual std::optional<std::string> GetString(std::string_view key) = 0;
};

// The preference storage: one SQLite database (WAL) in a data directory, a good copy of it, and the
// secure store's key file next to it. The game reaches the process-wide storage through Prefs and
// SecurePrefs (Prefs.h); tests and tools make their own instances.
class Storage {
public:
    enum class Outcome {
        Opened,        // the existing database, intact
        Created,       // a new, empty database
        Restored,      // the database was damaged or missing; the last good copy replaced it
        StartedEmpty,  // the database was damaged and there was no usable good copy
        InMemory,      // nothing on disk (asked for, or the directory or database could not be used)
        ReadOnly,      // the stored values are read, but the folder or file cannot be written
    };

    // Opens the storage in dir (created if needed). Never fails: damage is repaired as far as it
    // can be (only real damage moves a file aside, never a lock or a permission), a database that
    // cannot be written is read only, and when nothing can be used the storage lives in memory.
    // One log line reports anything unusual.
    static std::unique_ptr<Storage> Create(const std::string& dir, const StorageOptions& options = {});
    static std::unique_ptr<Storage> CreateInMemory();
    ~Storage();
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;

    PlainStore& Plain() { return plain; }
    SecureStore& Secure() { return secure; }
    Outcome GetOutcome() const;
    const std::string& Directory() const;
    // Why this run's progress (or its secure part) is not being saved; empty when it is. The app
    // tells the player once.
    const std::string& NotSavingReason() const;

    // A reader for another thread; null when the values are not in a file it can read (in memory)
    // or the secure key cannot be used. Main thread, like every other call.
    std::unique_ptr<SecureReader> OpenSecureReader();

    // Takes a good copy now, on the calling thread; false when the database did not pass the check.
    bool RefreshGoodCopy();
    // Waits until the background thread has nothing left to do (tests, benchmarks).
    void WaitForBackground();

    // File names inside the directory.
    static constexpr const char* kDatabaseFile = "prefs.db";
    static constexpr const char* kGoodCopyFile = "prefs.good.db";
    static constexpr const char* kKeyFile = "secure.key";
    static constexpr const char* kKeyCopyFile = "prefs.good.key";  // the key's copy, beside the good copy
    // Left by a clean quit that found every row sound; the next open then skips reading the whole file.
    static constexpr const char* kCheckedFile = "prefs.checked";

    // The process-wide storage behind Prefs and SecurePrefs. The app opens it once at start.
    static Outcome Open(const std::string& dataDir, const StorageOptions& options = {});
    static void OpenInMemory();
    static void Close();  // takes the good copy (when enabled) and closes the database
    static bool IsOpen();
    // The open process-wide storage; if nothing was opened, an in-memory one (logged once).
    static Storage& Global();

    // $XDG_DATA_HOME/printbook, else ~/.local/share/printbook.
    static std::string DefaultDataDir();

private:
    friend class StoreBatch;
    explicit Storage(std::unique_ptr<StorageImpl> impl);
    std::unique_ptr<StorageImpl> impl;
    PlainStore plain;
    SecureStore secure;
};

// Writes made while a batch is open reach the storage together when it commits, or not at all: a
// crash before the commit, a write inside that fails, or a batch left without Commit keeps none of
// them. Batches nest; an inner one joins the outermost, which alone commits. Main thread only, as
// every store call. Reads inside see the batch's own writes.
class StoreBatch {
public:
    StoreBatch();  // on the process-wide storage
    explicit StoreBatch(Storage& storage);
    ~StoreBatch();  // without Commit: rolled back
    StoreBatch(const StoreBatch&) = delete;
    StoreBatch& operator=(const StoreBatch&) = delete;
    // False when a write inside failed or the commit did (logged): then nothing of the batch is kept.
    // An inner batch only reports whether the batch is still sound.
    bool Commit();

private:
    StorageImpl* impl;
    bool open = true;
};

}  // namespace pb
