/*
 * Takes the folder's lock with a non-blocking exclusive flock on a file opened there. On success
 * the returned object owns the descriptor, and closing it in the destructor releases the lock.
 */
#include "app/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

InstanceLock::Result InstanceLock::Acquire(const std::string& dataDir, std::unique_ptr<InstanceLock>& out,
                                           std::string& error) {
    out.reset();
    std::string path = dataDir + "/" + kFileName;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
        return Result::Unavailable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, because close may overwrite errno.
        int e = errno;
        ::close(fd);
        if (e == EWOULDBLOCK) return Result::HeldByAnother;
        error = path + ": " + std::strerror(e);
        return Result::Unavailable;
    }
    // The holder's process id, for whoever looks at the file.
    std::string pid = std::to_string(::getpid()) + "\n";
    // Rewritten only once the lock is held, so a copy that loses the race leaves the holder's id
    // in place.
    if (::ftruncate(fd, 0) == 0 && ::write(fd, pid.data(), pid.size()) < 0) {
        // Only informative.
    }
    out.reset(new InstanceLock(fd));
    return Result::Locked;
}

InstanceLock::~InstanceLock() {
    ::close(fd);
}
