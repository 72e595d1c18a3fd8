#include "platform/FilePrefetch.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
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

// Touches the pages of every mapping of the file (device and inode) in this process.
void PopulateMappings(dev_t device, ino_t inode)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        unsigned long begin = 0, end = 0, offset = 0, inodeNumber = 0;
        unsigned major = 0, minor = 0;
        char permissions[8] = {};
        if (std::sscanf(line.c_str(), "%lx-%lx %7s %lx %x:%x %lu", &begin, &end, permissions, &offset, &major, &minor,
                        &inodeNumber) != 7)
            continue;
        if (inodeNumber != inode || makedev(major, minor) != device || permissions[0] != 'r')
            continue;
        void* start = reinterpret_cast<void*>(begin);
#ifdef MADV_POPULATE_READ
        // Gone meanwhile (the database closed): the call fails and nothing happens.
        if (madvise(start, end - begin, MADV_POPULATE_READ) == 0)
            continue;
#endif
        // Older systems: touching the pages here is unsafe once the mapping may be gone,
        // so only the file's reading is asked for.
        madvise(start, end - begin, MADV_WILLNEED);
    }
}

// Runs the work on a thread of its own at the lowest priorities; the future is ready when
// it is done, or at once when there is no work or no thread to spare (the work left out).
std::shared_future<void> RunAtLowPriority(std::function<void()> work)
{
    std::promise<void> done;
    std::shared_future<void> ready = done.get_future().share();
    if (!work) {
        done.set_value();
        return ready;
    }
    try {
        std::thread([work = std::move(work), done = std::move(done)]() mutable {
            LowerThreadPriority();
            work();
            done.set_value();
        }).detach();
    } catch (const std::system_error&) {
        std::promise<void> none;
        none.set_value();
        return none.get_future().share();
    }
    return ready;
}

} // namespace

std::shared_future<void> PrefetchFiles(std::vector<std::string> paths)
{
    // No thread to spare: the files are read when first searched, as without this.
    return RunAtLowPriority([paths = std::move(paths)] {
        for (const std::string& path : paths) ReadThrough(path);
    });
}

std::shared_future<void> WarmFileMappings(const std::string& path)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return RunAtLowPriority({});
    return RunAtLowPriority([device = info.st_dev, inode = info.st_ino] { PopulateMappings(device, inode); });
}
