/*
 * Reads, writes and deletes plain and secure values in one SQLite database through prepared
 * statements. The store classes turn ints, floats, bools and strings into typed values and back,
 * and StorageImpl runs the statements. Secure values also pass through a SecureBox, which derives
 * the row id from the key and seals the payload. A read that yields no usable value gives the
 * caller its default. Batches nest by a depth count around a single transaction, so one batch
 * given up rolls back the whole nest.
 */
#include "platform/prefs/StorageImpl.h"

namespace pb {

using namespace prefs;

// Writes refused for the whole run (the database is read-only, or the secure key cannot be used):
// one line for the run, not one per write.
bool StorageImpl::Refuse(std::string_view what, bool secure) {
    // Plain and secure refusals share this flag, so the log names only the first value refused.
    if (!refusalLogged) {
        refusalLogged = true;
        // When both causes hold, read-only is the one named, since it stops plain writes as well.
        Log::Error("prefs: " + std::string(what) + " not stored: " +
                   (secure && secureBlocked && !readOnly ? std::string("the secure key cannot be used")
                                                         : std::string("the storage is read-only")) +
                   "; this run's progress is not saved");
    }
    return Failed();
}

// A damaged value is logged once per key and run, however often it is read.
void StorageImpl::LogDamaged(const std::string& line, std::string_view key, bool secure) {
    // The prefix keeps a plain and a secure value of the same name apart: "p:level" and "s:level"
    // are each logged once.
    std::string id = (secure ? "s:" : "p:") + std::string(key);
    if (damagedLogged.insert(id).second) Log::Warning(line);
}

// Gives nullopt alike for no statement, no row, a failed step and a damaged value; only the last
// two are logged.
std::optional<PlainValue> StorageImpl::ReadPlain(std::string_view key) {
    FlushWorkerLog();
    if (!plainGet.Get()) return std::nullopt;
    Use use(plainGet.Get());
    sqlite3_stmt* s = use.s;
    // SQLITE_STATIC makes SQLite use the caller's bytes without a copy, so they must stay put
    // while the statement runs. The length is passed because a string_view need not end in a null.
    sqlite3_bind_text(s, 1, key.data(), int(key.size()), SQLITE_STATIC);
    int rc = sqlite3_step(s);
    if (rc == SQLITE_DONE) return std::nullopt;
    if (rc != SQLITE_ROW) {
        Log::Error("prefs: cannot read " + Quoted(key) + " (" + ErrOf(db.get()) + ")");
        return std::nullopt;
    }
    auto v = PlainFromRow(s, 0, key);
    if (!v) LogDamaged("prefs: stored value " + Quoted(key) + " is damaged; read as absent", key, false);
    return v;
}

bool StorageImpl::WritePlain(std::string_view key, const PlainValue& v) {
    FlushWorkerLog();
    // Tested before batchFailed: on a read-only database BeginBatch has already set that flag, and
    // the refusal would go unlogged.
    if (readOnly) return Refuse(Quoted(key), false);
    if (batchFailed || !plainSet.Get()) return Failed();
    // Recorded before the step, so the key is in the set even when the step then fails.
    writtenPlain.emplace(key);
    Use use(plainSet.Get());
    sqlite3_stmt* s = use.s;
    sqlite3_bind_text(s, 1, key.data(), int(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(s, 2, v.type);
    // The type picks which bind fills parameter 3. A finite float widens to double without loss.
    if (v.type == kPlainInt) sqlite3_bind_int64(s, 3, v.i);
    if (v.type == kPlainFloat) sqlite3_bind_double(s, 3, double(v.f));
    if (v.type == kPlainString) sqlite3_bind_text(s, 3, v.s.data(), int(v.s.size()), SQLITE_STATIC);
    // The checksum is computed from the key and type as well as the value, not from the value
    // alone.
    sqlite3_bind_int64(s, 4, int64_t(PlainCrc(key, v.type, v.i, v.f, v.s)));
    if (sqlite3_step(s) != SQLITE_DONE) {
        Log::Error("prefs: cannot store " + Quoted(key) + " (" + ErrOf(db.get()) + ")");
        return Failed();
    }
    return true;
}

namespace {

// Kept apart because ReadSecure logs them differently: Failed is an SQLite error, Damaged is a row
// the box would not open, and Absent is silent.
enum class SealedRead { Absent, Value, Failed, Damaged };

// One secure row through get (SELECT value ... WHERE id = ?1), opened with box.
SealedRead ReadSealed(sqlite3_stmt* get, const SecureBox& box, std::string_view key, SecureValue& out) {
    auto id = box.LookupId(key);
    Use use(get);  // the read ends with the call, so it never holds up a checkpoint
    sqlite3_bind_blob(get, 1, id.data(), int(id.size()), SQLITE_STATIC);
    int rc = sqlite3_step(get);
    if (rc == SQLITE_DONE) return SealedRead::Absent;
    if (rc != SQLITE_ROW) return SealedRead::Failed;
    const auto* sealed = static_cast<const uint8_t*>(sqlite3_column_blob(get, 0));
    size_t sealedLen = size_t(sqlite3_column_bytes(get, 0));
    // SQLite returns a null pointer for a NULL or zero-length blob. The id's address then stands
    // in with length 0, so the box gets an empty span and no bytes of the id are read as data.
    return box.Open(id, std::span(sealed ? sealed : id.data(), sealed ? sealedLen : 0), out.type, out.payload)
               ? SealedRead::Value
               : SealedRead::Damaged;
}

// Has its own connection, statement and copy of the box, so it shares none of these with
// StorageImpl. The mutex is held through bind, step and opening, because all callers use the one
// statement.
class FileSecureReader final : public SecureReader {
  public:
    FileSecureReader(DbPtr db, const SecureBox& box) : db(std::move(db)), box(box) {}
    // Must succeed before the first GetString; OpenSecureReader drops the reader otherwise.
    bool Prepare() { return get.Prepare(db.get(), "SELECT value FROM secure WHERE id = ?1"); }
    std::optional<std::string> GetString(std::string_view key) override {
        std::lock_guard lock(mutex);
        SecureValue v;
        if (ReadSealed(get.Get(), box, key, v) != SealedRead::Value || v.type != kSecureString)
            return std::nullopt;
        return std::string(v.payload.begin(), v.payload.end());
    }

  private:
    DbPtr db;
    SecureBox box;
    Stmt get;  // finalized before the connection closes: declared after it
    std::mutex mutex;
};

}  // namespace

// The reader opens the database file a second time, so a database in memory or without a path
// gives nullptr. As a separate connection, it sees a batch's writes only once they are committed.
std::unique_ptr<SecureReader> StorageImpl::OpenSecureReader() {
    if (!db || !box || secureBlocked || outcome == Storage::Outcome::InMemory || dbPath.empty())
        return nullptr;
    std::string why;
    DbPtr reader = OpenDb(dbPath, SQLITE_OPEN_READONLY, why);
    if (!reader) return nullptr;
    auto out = std::make_unique<FileSecureReader>(std::move(reader), *box);
    if (!out->Prepare()) return nullptr;
    return out;
}

std::optional<SecureValue> StorageImpl::ReadSecure(std::string_view key) {
    FlushWorkerLog();
    if (!secureGet.Get() || secureBlocked) return std::nullopt;
    SecureValue v;
    switch (ReadSealed(secureGet.Get(), *box, key, v)) {
        case SealedRead::Value:
            return v;
        case SealedRead::Absent:
            return std::nullopt;
        case SealedRead::Failed:
            Log::Error("prefs: cannot read secure value " + Quoted(key) + " (" + ErrOf(db.get()) + ")");
            return std::nullopt;
        case SealedRead::Damaged:
            LogDamaged("prefs: secure value " + Quoted(key) + " failed authentication; read as absent", key,
                       true);
            return std::nullopt;
    }
    return std::nullopt;
}

bool StorageImpl::WriteSecure(std::string_view key, uint8_t type, std::span<const uint8_t> payload) {
    FlushWorkerLog();
    if (readOnly || secureBlocked) return Refuse("secure value " + Quoted(key), true);
    if (batchFailed || !secureSet.Get()) return Failed();
    auto id = box->LookupId(key);
    std::vector<uint8_t> sealed = box->Seal(id, type, payload);
    // An empty result means sealing failed. Stopping here leaves the stored row untouched and the
    // id unrecorded.
    if (sealed.empty()) {
        Log::Error("prefs: cannot encrypt secure value " + Quoted(key));
        return Failed();
    }
    writtenSecure.insert(id);
    // Declared after id and sealed, so it is destroyed before them: both are bound without a copy.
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
    if (readOnly) return Refuse("deleting " + Quoted(key), false);
    if (batchFailed || !plainDel.Get()) return Failed();
    writtenPlain.emplace(key);
    Use use(plainDel.Get());
    sqlite3_bind_text(use.s, 1, key.data(), int(key.size()), SQLITE_STATIC);
    if (sqlite3_step(use.s) != SQLITE_DONE) {
        Log::Error("prefs: cannot delete " + Quoted(key) + " (" + ErrOf(db.get()) + ")");
        return Failed();
    }
    return true;
}

// Needs a usable key although nothing is decrypted, because the row is found only by the id the
// box derives.
bool StorageImpl::DeleteSecure(std::string_view key) {
    FlushWorkerLog();
    if (readOnly || secureBlocked) return Refuse("deleting secure value " + Quoted(key), true);
    if (batchFailed || !secureDel.Get()) return Failed();
    auto id = box->LookupId(key);
    writtenSecure.insert(id);
    Use use(secureDel.Get());
    sqlite3_bind_blob(use.s, 1, id.data(), int(id.size()), SQLITE_STATIC);
    if (sqlite3_step(use.s) != SQLITE_DONE) {
        Log::Error("prefs: cannot delete secure value " + Quoted(key) + " (" + ErrOf(db.get()) + ")");
        return Failed();
    }
    return true;
}

bool StorageImpl::DeleteAll() {
    FlushWorkerLog();
    if (!db) return Failed();
    // Secure values that cannot be read now stay as they are, for when the key is back.
    if (readOnly || secureBlocked) return Refuse("deleting all values", true);
    std::string why;
    // Set before the deletes run, so it stays set even if they fail.
    deletedAll = true;
    if (batchDepth > 0) {  // inside a batch: its transaction holds the deletes
        if (Exec(db.get(), "DELETE FROM plain; DELETE FROM secure;", &why)) return true;
        Log::Error("prefs: cannot delete all values (" + why + ")");
        return Failed();
    }
    // Outside a batch the deletes get their own transaction, so both tables are emptied or neither
    // is. If BEGIN itself fails, the ROLLBACK below has nothing to undo and its error is ignored.
    if (!Exec(db.get(), "BEGIN IMMEDIATE; DELETE FROM plain; DELETE FROM secure; COMMIT;", &why)) {
        Exec(db.get(), "ROLLBACK");
        Log::Error("prefs: cannot delete all values (" + why + ")");
        return false;
    }
    return true;
}

void StorageImpl::BeginBatch() {
    FlushWorkerLog();
    // SQLite does not nest BEGIN, so only the outermost call opens a transaction. The depth rises
    // even if that fails, so every BeginBatch needs its EndBatch.
    if (batchDepth++ > 0) return;
    batchFailed = false;
    if (readOnly) {
        batchFailed = true;  // its writes are refused one by one
        return;
    }
    std::string why;
    if (!db || !Exec(db.get(), "BEGIN IMMEDIATE", &why)) {
        Log::Error("prefs: cannot start a batch (" + (db ? why : std::string("no database")) + ")");
        batchFailed = true;
    }
}

bool StorageImpl::EndBatch(bool commit) {
    if (!commit) batchFailed = true;  // an inner batch given up dooms the outer one
    // Example: at depth 2 an inner EndBatch(false) sets batchFailed and returns false at depth 1;
    // the outer EndBatch(true) reaches 0, sees the flag and rolls back. True from an inner call
    // means only that nothing has failed so far.
    if (--batchDepth > 0) return !batchFailed;
    std::string why;
    // Autocommit is off only while a transaction is open. SQLite is asked because BEGIN may have
    // failed, or an error may have rolled the transaction back already.
    bool began = db && sqlite3_get_autocommit(db.get()) == 0;
    if (!batchFailed && began && Exec(db.get(), "COMMIT", &why)) return true;
    // A failed COMMIT can leave the transaction open, which would make the next BEGIN fail.
    if (began) Exec(db.get(), "ROLLBACK");
    // When the writes were refused for the run, that line said it already.
    if (commit && !readOnly && !secureBlocked)
        Log::Error("prefs: a batch of writes was not stored" + (why.empty() ? "" : " (" + why + ")"));
    // Cleared so that single writes after the batch are not turned away by its failure.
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
    // Types are not converted: a stored float read as an int gives the default.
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

// True for a value of any type, so GetInt may still return its default. A damaged value counts as
// absent.
bool PlainStore::HasKey(std::string_view key) {
    return impl.ReadPlain(key).has_value();
}
bool PlainStore::DeleteKey(std::string_view key) {
    return impl.DeletePlain(key);
}
// Empties the secure table too, and is refused while the secure key cannot be used.
bool PlainStore::DeleteAll() {
    return impl.DeleteAll();
}

int SecureStore::GetInt(std::string_view key, int defaultValue) {
    auto v = impl.ReadSecure(key);
    if (!v || v->type != kSecureInt || v->payload.size() != 4) return defaultValue;
    uint32_t u = 0;
    // Lowest byte first, whatever the machine's byte order: 300 is stored as 2C 01 00 00 and read
    // back as 44 + (1 << 8) = 300.
    for (int k = 0; k < 4; ++k) u |= uint32_t(v->payload[k]) << (8 * k);
    return int(u);
}

bool SecureStore::GetBool(std::string_view key, bool defaultValue) {
    auto v = impl.ReadSecure(key);
    // The size check makes payload[0] valid to read.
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
    // The cast to unsigned makes the shifts well defined for negative values; -1 becomes four FF
    // bytes.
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

// Opens the sealed value to answer, so every key looks absent while the secure key is blocked.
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
// Keeps a plain pointer, so the Storage must outlive the batch.
StoreBatch::StoreBatch(Storage& storage) : impl(storage.impl.get()) {
    impl->BeginBatch();
}
// Leaving the scope without Commit, by an early return or an exception, gives the batch up.
StoreBatch::~StoreBatch() {
    if (open) impl->EndBatch(false);
}
bool StoreBatch::Commit() {
    if (!open) return false;
    // Cleared before EndBatch, so the destructor cannot lower the depth a second time, even when
    // the commit fails.
    open = false;
    return impl->EndBatch(true);
}

}  // namespace pb
