/*
 * Decides whether a database file and its rows can be relied on, and repairs rows that cannot.
 * Check judges the file's structure and layout; RepairRows then tests the rows one by one and
 * replaces failing ones from a second database. The checked note ties a finding to file stamps, so
 * that a later open can compare the stamps instead of reading everything again. The row copies
 * apply the same tests to the source row before they write it, so damage does not spread from one
 * database to the other.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/prefs/StorageImpl.h"

namespace pb::prefs {

// Runs from the cheapest query to the verdict on the layout, and stops at the first failure. code
// is written only when a query fails, so a caller must set it beforehand; a failed quick_check or
// an unknown layout leaves it alone and explains itself in why.
Health Check(sqlite3* db, std::string& why, int* code, bool deep) {
    int rc = SQLITE_OK;
    // A file that cannot be read now is not damaged: the caller waits, reads only, or runs without
    // saving, but never moves it aside.
    auto failed = [&] {
        if (code) *code = rc;
        return IsUnavailable(rc) ? Health::Unavailable : Health::Damaged;
    };
    auto objects = QueryText(db, "SELECT count(*) FROM sqlite_master", why, &rc);
    if (!objects) return failed();
    if (deep) {
        auto quick = QueryText(db, "PRAGMA quick_check", why, &rc);
        if (!quick) return failed();
        if (*quick != "ok") {
            why = "failed the check: " + Log::Printable(*quick, 160);
            return Health::Damaged;
        }
    }
    // The layout is known by user_version 1 together with both tables. Version 1 with only one of
    // them gives "unknown layout (version 1, 1 of 2 tables)" and counts as damage, and so does
    // version 0 in a file that already holds objects.
    auto version = QueryText(db, "PRAGMA user_version", why, &rc);
    if (!version) return failed();
    auto tables = QueryText(
        db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN ('plain', 'secure')", why,
        &rc);
    if (!tables) return failed();
    if (*version == "0" && *objects == "0") return Health::Blank;  // created, cut off before its tables
    if (*version != "1" || *tables != "2") {
        why = "unknown layout (version " + Log::Printable(*version, 20) + ", " + *tables + " of 2 tables)";
        return Health::Damaged;
    }
    return Health::Good;
}

// Gives nullopt when stat fails. An empty optional equals no stamp, so a missing file cannot match
// a note.
std::optional<FileStamp> StampOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    // Seconds are widened to 64 bits before the multiplication: 5 s and 20 ns become 5000000020.
    auto ns = [](const timespec& t) { return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec; };
    return FileStamp{uint64_t(st.st_dev), uint64_t(st.st_ino), int64_t(st.st_size), ns(st.st_mtim),
                     ns(st.st_ctim)};
}

namespace {

constexpr const char* kNoteHeader = "printbook prefs checked 1";

void PutStamp(std::ostream& out, const char* name, const FileStamp& s) {
    out << name << ' ' << s.device << ' ' << s.inode << ' ' << s.size << ' ' << s.modifiedNs << ' '
        << s.changedNs << '\n';
}

// Reads the fields in the order PutStamp writes them; the two must change together. A wrong name
// fails just as a missing number does.
bool GetStamp(std::istream& in, const char* name, FileStamp& s) {
    std::string word;
    return in >> word >> s.device >> s.inode >> s.size >> s.modifiedNs >> s.changedNs && word == name;
}

}  // namespace

bool WriteCheckedNote(const std::string& path, const CheckedNote& note) {
    std::ostringstream text;
    text << kNoteHeader << '\n';
    PutStamp(text, "database", note.database);
    PutStamp(text, "good", note.goodCopy);
    // Whole or not at all: a torn note must not read as a valid one.
    std::string tmp = UniqueTemp(path);
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text.str();
        // Flushed by hand because the destructor would hide a write error, such as a full disk,
        // and the rename would then publish a short note.
        if (!out.flush()) {
            out.close();
            ::unlink(tmp.c_str());
            return false;
        }
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

std::optional<CheckedNote> ReadCheckedNote(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string header;
    if (!std::getline(in, header) || header != kNoteHeader) return std::nullopt;
    CheckedNote note;
    if (!GetStamp(in, "database", note.database) || !GetStamp(in, "good", note.goodCopy)) return std::nullopt;
    std::string rest;
    // Only white space may follow the second stamp; more text means this is not a note
    // WriteCheckedNote made.
    if (in >> rest) return std::nullopt;
    return note;
}

// A row is sound when its value opens under its own id, so a value moved to another row's id
// should fail too. The decrypted payload is dropped; only the result counts.
bool SecureRowSound(const SecureBox& box, sqlite3_stmt* s, int idCol, int valueCol) {
    const auto* id = static_cast<const uint8_t*>(sqlite3_column_blob(s, idCol));
    const auto* sealed = static_cast<const uint8_t*>(sqlite3_column_blob(s, valueCol));
    if (!id || !sealed) return false;
    uint8_t type;
    std::vector<uint8_t> payload;
    return box.Open(std::span(id, size_t(sqlite3_column_bytes(s, idCol))),
                    std::span(sealed, size_t(sqlite3_column_bytes(s, valueCol))), type, payload);
}

namespace {

// The same row in another database, when it passes its own check.
bool CopyPlainRow(sqlite3* from, sqlite3* to, const std::string& key) {
    Stmt get, put;
    if (!from || !get.Prepare(from, "SELECT type, value, crc FROM plain WHERE key = ?1", false)) return false;
    sqlite3_bind_text(get.Get(), 1, key.data(), int(key.size()), SQLITE_STATIC);
    if (sqlite3_step(get.Get()) != SQLITE_ROW || !PlainFromRow(get.Get(), 0, key)) return false;
    if (!put.Prepare(to, "INSERT OR REPLACE INTO plain(key, type, value, crc) VALUES(?1, ?2, ?3, ?4)", false))
        return false;
    sqlite3_bind_text(put.Get(), 1, key.data(), int(key.size()), SQLITE_STATIC);
    // Columns 0 to 2 go to parameters 2 to 4, as parameter 1 is the key. The stored crc is copied,
    // not computed anew, so the new row carries the very check that just passed.
    for (int c = 0; c < 3; ++c) sqlite3_bind_value(put.Get(), c + 2, sqlite3_column_value(get.Get(), c));
    return sqlite3_step(put.Get()) == SQLITE_DONE;
}

bool CopySecureRow(sqlite3* from, sqlite3* to, const std::vector<uint8_t>& id, const SecureBox& box) {
    Stmt get, put;
    if (!from || !get.Prepare(from, "SELECT id, value FROM secure WHERE id = ?1", false)) return false;
    sqlite3_bind_blob(get.Get(), 1, id.data(), int(id.size()), SQLITE_STATIC);
    if (sqlite3_step(get.Get()) != SQLITE_ROW || !SecureRowSound(box, get.Get(), 0, 1)) return false;
    if (!put.Prepare(to, "INSERT OR REPLACE INTO secure(id, value) VALUES(?1, ?2)", false)) return false;
    sqlite3_bind_blob(put.Get(), 1, id.data(), int(id.size()), SQLITE_STATIC);
    sqlite3_bind_value(put.Get(), 2, sqlite3_column_value(get.Get(), 1));
    return sqlite3_step(put.Get()) == SQLITE_DONE;
}

}  // namespace

// Works in two passes: the scans only collect the keys of failing rows, and the writes start once
// the scanning statements are gone, since changing a table while a SELECT walks it makes the rows
// it returns unpredictable.
std::optional<RepairReport> RepairRows(sqlite3* target, const std::function<sqlite3*()>& sourceOf,
                                       const SecureBox* box, bool drop, std::string& why) {
    std::vector<std::string> badPlain;
    std::vector<std::vector<uint8_t>> badSecure;
    {
        Stmt s;
        if (!s.Prepare(target, "SELECT key, type, value, crc FROM plain", false)) {
            why = ErrOf(target);
            return std::nullopt;
        }
        int rc;
        while ((rc = sqlite3_step(s.Get())) == SQLITE_ROW) {
            const auto* k = static_cast<const char*>(sqlite3_column_blob(s.Get(), 0));
            // SQLite returns a null pointer for an empty blob, hence the "" for a key of length 0.
            std::string key(k ? k : "", size_t(sqlite3_column_bytes(s.Get(), 0)));
            if (!PlainFromRow(s.Get(), 1, key)) badPlain.push_back(std::move(key));
        }
        // The loop also ends on a read error. Without this test the rows not reached would pass as
        // sound.
        if (rc != SQLITE_DONE) {
            why = ErrOf(target);
            return std::nullopt;
        }
    }
    // Without a box badSecure stays empty, so the repair loop below never dereferences the null
    // pointer.
    if (box) {
        Stmt s;
        if (!s.Prepare(target, "SELECT id, value FROM secure", false)) {
            why = ErrOf(target);
            return std::nullopt;
        }
        int rc;
        while ((rc = sqlite3_step(s.Get())) == SQLITE_ROW) {
            if (SecureRowSound(*box, s.Get(), 0, 1)) continue;
            const auto* id = static_cast<const uint8_t*>(sqlite3_column_blob(s.Get(), 0));
            badSecure.emplace_back(id, id + sqlite3_column_bytes(s.Get(), 0));
        }
        if (rc != SQLITE_DONE) {
            why = ErrOf(target);
            return std::nullopt;
        }
    }

    RepairReport report;
    if (badPlain.empty() && badSecure.empty()) return report;
    // A null source makes both copy functions return false, so each bad row is then counted as
    // lost.
    sqlite3* source = sourceOf ? sourceOf() : nullptr;
    // One transaction holds all repairs, and IMMEDIATE takes the write lock now, so a busy
    // database shows here and not halfway through the rows.
    if (!Exec(target, "BEGIN IMMEDIATE", &why)) return std::nullopt;
    for (const std::string& key : badPlain) {
        if (CopyPlainRow(source, target, key)) {
            report.restoredPlain.push_back(key);
            continue;
        }
        report.lostPlain.push_back(key);
        if (!drop) continue;
        Stmt del;
        if (del.Prepare(target, "DELETE FROM plain WHERE key = ?1", false)) {
            sqlite3_bind_text(del.Get(), 1, key.data(), int(key.size()), SQLITE_STATIC);
            sqlite3_step(del.Get());
        }
    }
    for (const auto& id : badSecure) {
        if (CopySecureRow(source, target, id, *box)) {
            ++report.restoredSecure;
            continue;
        }
        ++report.lostSecure;
        if (!drop) continue;
        Stmt del;
        if (del.Prepare(target, "DELETE FROM secure WHERE id = ?1", false)) {
            sqlite3_bind_blob(del.Get(), 1, id.data(), int(id.size()), SQLITE_STATIC);
            sqlite3_step(del.Get());
        }
    }
    // A COMMIT that fails can leave the transaction open, so it is rolled back, and the report is
    // withheld because its repairs were not kept.
    if (!Exec(target, "COMMIT", &why)) {
        Exec(target, "ROLLBACK");
        return std::nullopt;
    }
    return report;
}

}  // namespace pb::prefs
