#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/prefs/StorageImpl.h"

namespace pb {

using namespace prefs;

// Only damage comes here (see Check): a file that is merely locked or unreadable stays in place.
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
    int code = SQLITE_OK;
    DbPtr good = OpenDb(goodPath, SQLITE_OPEN_READONLY, why, &code);
    Health health = good ? Check(good.get(), why, &code) : Health::Damaged;
    if (health != Health::Good) {
        good.reset();
        // An unreadable copy stays where it is; only a damaged one is moved aside.
        if (!IsUnavailable(code)) {
            std::string aside = goodPath + ".damaged-" + UtcStamp();
            ::rename(goodPath.c_str(), aside.c_str());
        }
        if (why.empty()) why = "unusable";
        why = "good copy " + why;
        return false;
    }
    return BuildDatabase(good.get(), why);
}

// Builds the database under a temporary name, from a copy or empty, and only then gives it its
// name: a crash part way leaves no half-made database behind, and a database another run made in
// the meantime is kept.
bool StorageImpl::BuildDatabase(sqlite3* from, std::string& why) {
    std::string tmp = UniqueTemp(dbPath);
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
            ::unlink((tmp + "-journal").c_str());
            return false;
        }
    }
    Fsync(tmp, false);
    int rc = ::link(tmp.c_str(), dbPath.c_str());
    int err = errno;
    ::unlink(tmp.c_str());
    if (rc != 0 && err != EEXIST) {
        why = "cannot name the new database (" + std::string(std::strerror(err)) + ")";
        return false;
    }
    Fsync(dir, true);
    return true;
}

}  // namespace pb
