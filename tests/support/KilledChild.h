#pragma once
// A child process that reports its progress through a pipe, for the tests that kill it with SIGKILL
// at random moments and then check what it left behind.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pbtest {

template <class Report>
class KilledChild {
  public:
    // Forks; the child runs body(reportFd), which never returns.
    template <class Body>
    explicit KilledChild(Body&& body) {
        if (::pipe(fds) != 0) return;
        pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            body(fds[1]);
            _exit(4);
        }
        ::close(fds[1]);
    }
    ~KilledChild() {
        if (pid > 0 && !reaped) Kill();
        if (fds[0] >= 0) ::close(fds[0]);
    }
    KilledChild(const KilledChild&) = delete;
    KilledChild& operator=(const KilledChild&) = delete;

    bool Started() const { return pid > 0; }
    // The next report within timeoutMs (0: only one already sent); false when none came.
    bool Read(int timeoutMs, Report& got) {
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) return false;
        return ::read(fds[0], &got, sizeof got) == sizeof got;
    }
    // SIGKILL, and the child's wait status; the reports it sent before can still be read.
    int Kill() {
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        reaped = true;
        return status;
    }

  private:
    int fds[2] = {-1, -1};
    pid_t pid = -1;
    bool reaped = false;
};

}  // namespace pbtest
