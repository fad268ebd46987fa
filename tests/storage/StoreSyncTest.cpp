// Which thread waits for the disk. A sync can take a hundred milliseconds on a busy disk, so the
// game's own writes must not sync: SQLite is watched through a file layer that notes every sync.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "TempDir.h"
#include "platform/engine/Log.h"
#include "platform/prefs/Storage.h"

namespace {

struct Sync {
    std::thread::id thread;
    std::string file;
};

// The default file layer, with every xSync noted. Made the default while it lives.
class SyncWatch {
  public:
    SyncWatch() {
        real = sqlite3_vfs_find(nullptr);
        vfs = *real;
        vfs.zName = "pb-sync-watch";
        vfs.szOsFile = int(sizeof(File)) + real->szOsFile;
        vfs.pAppData = this;
        vfs.xOpen = &Open;
        sqlite3_vfs_register(&vfs, 1);
    }
    ~SyncWatch() {
        sqlite3_vfs_unregister(&vfs);
        sqlite3_vfs_register(real, 1);
    }
    std::vector<Sync> Take() {
        std::lock_guard lock(mutex);
        return std::exchange(syncs, {});
    }

  private:
    struct File {
        sqlite3_file base;
        SyncWatch* watch;
        const char* name;
        sqlite3_file* Real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
    };
    static File* Of(sqlite3_file* f) { return reinterpret_cast<File*>(f); }

    static int Open(sqlite3_vfs* v, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
        auto* self = static_cast<SyncWatch*>(v->pAppData);
        File* file = Of(f);
        file->watch = self;
        file->name = name ? name : "";
        file->base.pMethods = nullptr;
        int rc = self->real->xOpen(self->real, name, file->Real(), flags, outFlags);
        if (file->Real()->pMethods) {
            std::call_once(self->methodsMade, [&] { self->MakeMethods(*file->Real()->pMethods); });
            file->base.pMethods = &self->methods;
        }
        return rc;
    }
    void MakeMethods(const sqlite3_io_methods& realMethods) {
        {
            methods = realMethods;
            methods.xClose = [](sqlite3_file* f) {
                File* file = Of(f);
                return file->Real()->pMethods->xClose(file->Real());
            };
            methods.xSync = [](sqlite3_file* f, int flags) {
                File* file = Of(f);
                {
                    std::lock_guard lock(file->watch->mutex);
                    file->watch->syncs.push_back({std::this_thread::get_id(), file->name});
                }
                return file->Real()->pMethods->xSync(file->Real(), flags);
            };
            Forward(methods);
        }
    }
    // Every other call goes straight to the real file.
    static void Forward(sqlite3_io_methods& m) {
        m.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
            return R(f)->pMethods->xRead(R(f), b, n, o);
        };
        m.xWrite = [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
            return R(f)->pMethods->xWrite(R(f), b, n, o);
        };
        m.xTruncate = [](sqlite3_file* f, sqlite3_int64 s) { return R(f)->pMethods->xTruncate(R(f), s); };
        m.xFileSize = [](sqlite3_file* f, sqlite3_int64* s) { return R(f)->pMethods->xFileSize(R(f), s); };
        m.xLock = [](sqlite3_file* f, int l) { return R(f)->pMethods->xLock(R(f), l); };
        m.xUnlock = [](sqlite3_file* f, int l) { return R(f)->pMethods->xUnlock(R(f), l); };
        m.xCheckReservedLock = [](sqlite3_file* f, int* r) {
            return R(f)->pMethods->xCheckReservedLock(R(f), r);
        };
        m.xFileControl = [](sqlite3_file* f, int op, void* a) {
            return R(f)->pMethods->xFileControl(R(f), op, a);
        };
        m.xSectorSize = [](sqlite3_file* f) { return R(f)->pMethods->xSectorSize(R(f)); };
        m.xDeviceCharacteristics = [](sqlite3_file* f) {
            return R(f)->pMethods->xDeviceCharacteristics(R(f));
        };
        if (m.iVersion < 2) return;
        m.xShmMap = [](sqlite3_file* f, int p, int s, int e, void volatile** out) {
            return R(f)->pMethods->xShmMap(R(f), p, s, e, out);
        };
        m.xShmLock = [](sqlite3_file* f, int o, int n, int fl) {
            return R(f)->pMethods->xShmLock(R(f), o, n, fl);
        };
        m.xShmBarrier = [](sqlite3_file* f) { R(f)->pMethods->xShmBarrier(R(f)); };
        m.xShmUnmap = [](sqlite3_file* f, int d) { return R(f)->pMethods->xShmUnmap(R(f), d); };
        if (m.iVersion < 3) return;
        m.xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
            return R(f)->pMethods->xFetch(R(f), o, n, p);
        };
        m.xUnfetch = [](sqlite3_file* f, sqlite3_int64 o, void* p) {
            return R(f)->pMethods->xUnfetch(R(f), o, p);
        };
    }
    static sqlite3_file* R(sqlite3_file* f) { return Of(f)->Real(); }

    sqlite3_vfs* real;
    sqlite3_vfs vfs;
    sqlite3_io_methods methods{};  // one real file layer, so one set of methods for every file
    std::once_flag methodsMade;
    std::mutex mutex;
    std::vector<Sync> syncs;
};

bool EndsWith(const std::string& s, const char* tail) {
    size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// Writes come in bursts, as the game makes them; each burst after the first comes once the background
// thread has moved the log into the database, which is when the log starts again from its
// beginning and its new header needs a sync.
TEST(StoreSyncTest, TheGamesWritesNeverWaitForTheDisk) {
    pb::Log::SetQuiet(true);
    pbtest::TempDir dir;
    SyncWatch watch;
    pb::StorageOptions o;
    o.goodCopyAtOpen = o.goodCopyAtClose = false;
    o.checkpointQuietSeconds = 0.02;
    auto s = pb::Storage::Create(dir.path, o);
    auto pause = [&] {  // longer than the quiet time, then until the background thread is done
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        s->WaitForBackground();
    };
    s->Secure().SetInt("userdollor", 1);  // the first write makes the log file, and syncs its folder
    pause();
    watch.Take();
    for (int money = 2; money < 6; ++money) {
        s->Secure().SetInt("userdollor", money);
        s->Plain().SetString("PREF_LAST_ACCESS_DATE", "3/4/2024");
        pause();
    }
    int logSyncs = 0;
    for (const Sync& sync : watch.Take()) {
        EXPECT_NE(sync.thread, std::this_thread::get_id()) << "a write synced " << sync.file;
        logSyncs += EndsWith(sync.file, "-wal");
    }
    EXPECT_GE(logSyncs, 4) << "the background thread syncs the log before each checkpoint";
    EXPECT_EQ(s->Secure().GetInt("userdollor"), 5);
}

}  // namespace
