#pragma once
// Another program keeping the disk busy while a benchmark runs: it writes and syncs 64 MB files in
// the given folder, as a download or a backup would, until destroyed.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace pbbench {

class DiskLoad {
  public:
    explicit DiskLoad(const std::string& dir) : path(dir + "/other-program.bin") {
        writer = std::thread([this] {
            std::vector<char> block(8 << 20, 'x');
            while (!stop) {
                int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
                if (fd < 0) return;
                for (int i = 0; i < 8 && !stop; ++i)
                    if (::write(fd, block.data(), block.size()) < 0) break;
                ::fsync(fd);
                ::close(fd);
            }
        });
    }
    ~DiskLoad() {
        stop = true;
        writer.join();
        ::unlink(path.c_str());
    }
    DiskLoad(const DiskLoad&) = delete;
    DiskLoad& operator=(const DiskLoad&) = delete;

  private:
    std::string path;
    std::atomic<bool> stop{false};
    std::thread writer;
};

}  // namespace pbbench
