#include "platform/FilePrefetch.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <memory>
#include <thread>

namespace {

// The disk's idle class: the thread's reads wait for every other reader.
void LowerThreadPriority()
{
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);
#ifdef SYS_ioprio_set
    constexpr int kWhoProcess = 1;  // one thread, given by its id (0: the calling one)
    constexpr int kClassIdle = 3;
    constexpr int kClassShift = 13;
    syscall(SYS_ioprio_set, kWhoProcess, 0, kClassIdle << kClassShift);
#endif
}

// Reading, rather than asking the system to read ahead: the system reads ahead only a
// few megabytes of a file at a time.
void ReadThrough(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    constexpr size_t kChunk = 1 << 20;
    const auto buffer = std::make_unique<char[]>(kChunk);
    while (read(fd, buffer.get(), kChunk) > 0) {
    }
    close(fd);
}

} // namespace

std::shared_future<void> PrefetchFiles(std::vector<std::string> paths)
{
    std::promise<void> done;
    std::shared_future<void> ready = done.get_future().share();
    try {
        std::thread([paths = std::move(paths), done = std::move(done)]() mutable {
            LowerThreadPriority();
            for (const std::string& path : paths) ReadThrough(path);
            done.set_value();
        }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the files are read when first searched, as without this.
        std::promise<void> none;
        none.set_value();
        return none.get_future().share();
    }
    return ready;
}
