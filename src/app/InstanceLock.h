#pragma once
#include <memory>
#include <string>

// An advisory lock on a file in the data folder, held for the whole run, so that a second copy of
// the game on the same folder stops before it touches the store. The lock goes with the process,
// however it ends.
class InstanceLock {
  public:
    enum class Result {
        Locked,         // this process holds the folder
        HeldByAnother,  // another process holds it
        Unavailable,    // no lock file could be made (the folder cannot be written)
    };

    static constexpr const char* kFileName = "printbook.lock";

    // Tries once, without waiting; `error` says why on Unavailable.
    static Result Acquire(const std::string& dataDir, std::unique_ptr<InstanceLock>& out, std::string& error);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

  private:
    explicit InstanceLock(int fd) : fd(fd) {}
    int fd;
};
