/*
 * Writes the built-in clip to a temporary file and remembers its path in g_clipPath, deleting the
 * file recorded before, so one clip is tracked at a time.
 */
#include "tools/discprobe/TestClip.h"

#include <glib.h>

#include <cstdio>
#include <unistd.h>

extern const unsigned char kTestClip[];
extern const std::size_t kTestClipSize;

namespace {
std::string g_clipPath;
}

bool ExtractClip(const unsigned char* data, size_t size)
{
    DeleteTestClip();
    std::string pattern = std::string(g_get_tmp_dir()) + "/CVOXXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0)
        return false;
    // mkstemp has put the real name into pattern. It is recorded before the data is checked, so
    // DeleteTestClip also finds a file left empty.
    g_clipPath = pattern;
    if (!data || size == 0) {
        close(fd);
        return false;
    }
    // A short write leaves a clip the player reports as broken; the tool goes on.
    size_t done = 0;
    while (done < size) {
        const ssize_t n = write(fd, data + done, size - done);
        if (n <= 0)
            break;
        done += size_t(n);
    }
    close(fd);
    return true;
}

bool ExtractTestClip()
{
    return ExtractClip(kTestClip, kTestClipSize);
}

const std::string& TestClipPath()
{
    return g_clipPath;
}

void DeleteTestClip()
{
    if (!g_clipPath.empty())
        std::remove(g_clipPath.c_str());
    g_clipPath.clear();
}
