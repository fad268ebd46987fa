/*
 * Builds a storage in files or in memory and keeps one process-wide instance. Both factories open
 * a StorageImpl first and then wrap it in a Storage, whose plain and secure stores refer to that
 * same impl. The process-wide calls share one slot, so a reference from Global ends with the next
 * Open, OpenInMemory or Close.
 */
#include "platform/prefs/Storage.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/prefs/StorageImpl.h"

namespace pb {

// ---- the storage ----

Storage::Storage(std::unique_ptr<StorageImpl> impl)
    : impl(std::move(impl)), plain(*this->impl), secure(*this->impl) {}
// Defined here, where StorageImpl is complete: unique_ptr cannot delete a type that is only
// declared.
Storage::~Storage() = default;

std::unique_ptr<Storage> Storage::Create(const std::string& dir, const StorageOptions& options) {
    auto impl = std::make_unique<StorageImpl>(dir, options);
    std::string why;
    if (!impl->OpenFiles(why)) {
        // The assignment below destroys this impl, and its Shutdown would otherwise refresh the
        // good copy from it.
        impl->options.goodCopyAtClose = false;  // whatever it opened is not known to be good
        Log::Error("prefs: cannot use " + dir + " (" + why + "); values of this run will not be kept");
        impl = std::make_unique<StorageImpl>(dir, options);
        impl->OpenMemory();
        impl->notSaving = why;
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
const std::string& Storage::NotSavingReason() const {
    return impl->notSaving;
}

std::unique_ptr<SecureReader> Storage::OpenSecureReader() {
    return impl->OpenSecureReader();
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
    // Closed first: the assignment alone would destroy the old storage only after Create had
    // opened the new one, perhaps on the same database.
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
    // Only an absolute path counts: /data gives /data/printbook, while data falls through to HOME.
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/printbook";
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        if (const passwd* pw = getpwuid(getuid())) home = pw->pw_dir;
    }
    return std::string(home && *home ? home : ".") + "/.local/share/printbook";
}

}  // namespace pb
