// Reading files into the system's file cache in the background: every page of the files
// is in memory once the reading is done, and a missing file is passed over.
#include "platform/FilePrefetch.h"

#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The share of the file's pages that the system holds in memory.
double CachedShare(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    const off_t size = lseek(fd, 0, SEEK_END);
    void* map = mmap(nullptr, size_t(size), PROT_READ, MAP_SHARED, fd, 0);
    close(fd);
    if (map == MAP_FAILED) return -1;
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> resident((size_t(size) + page - 1) / page);
    const bool known = mincore(map, size_t(size), resident.data()) == 0;
    munmap(map, size_t(size));
    if (!known) return -1;
    size_t held = 0;
    for (const unsigned char r : resident) held += r & 1;
    return double(held) / double(resident.size());
}

TEST(FilePrefetch, ReadsEveryPageOfTheFilesAndPassesOverMissingOnes)
{
    const std::string dir = testsupport::MakeTempDir("prefetch");
    const std::string first = dir + "/first.db", second = dir + "/second.msb";
    for (const std::string& path : {first, second}) {
        std::ofstream(path, std::ios::binary) << std::string(3 << 20, 'x');
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        fdatasync(fd);
        posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        close(fd);
    }
    std::shared_future<void> done = PrefetchFiles({dir + "/missing.db", first, second});
    ASSERT_EQ(done.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(CachedShare(first), 1.0);
    EXPECT_EQ(CachedShare(second), 1.0);
}

} // namespace
