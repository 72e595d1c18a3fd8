#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/log.h>

#include <atomic>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace testsupport {
namespace {
std::string g_root;

void TestAssertHandler(const wxString& file, int line, const wxString& func,
                       const wxString& cond, const wxString& msg)
{
    ADD_FAILURE_AT(file.utf8_str(), line) << "wxASSERT(" << cond.utf8_str() << ") in "
                                         << func.utf8_str() << ": " << msg.utf8_str();
}

// A benchmark leaves the process's own folders alone and asks only for folders to work in:
// they go below a root of its own in the system's temporary folder, not the current one.
std::string g_benchRoot;

void RemoveRoot()
{
    if (std::getenv("CANTIVO_KEEP_TEST_FILES"))
        return;
    std::error_code ec;
    for (const std::string* root : {&g_root, &g_benchRoot})
        if (!root->empty())
            fs::remove_all(*root, ec);
}

std::string MakeRoot(const char* prefix)
{
    std::string pattern = (fs::temp_directory_path() / prefix).string();
    if (!mkdtemp(pattern.data()))
        std::abort();
    return pattern;
}
} // namespace

void IsolateFolders()
{
    std::setlocale(LC_ALL, "C.UTF-8");
    if (!g_root.empty())
        return;
    g_root = MakeRoot("cantivo-test-XXXXXX");
    if (g_benchRoot.empty())
        std::atexit(RemoveRoot);
    const fs::path root(g_root);
    const std::pair<const char*, const char*> folders[] = {
        {"HOME", "home"},
        {"XDG_CONFIG_HOME", "home/.config"},
        {"XDG_DATA_HOME", "home/.local/share"},
        {"XDG_CACHE_HOME", "home/.cache"},
        {"XDG_RUNTIME_DIR", "run"},
        {"XDG_DOCUMENTS_DIR", "home/Documents"},
        {"CANTIVO_COMMON_APPDATA", "common"},
        {"CANTIVO_PUBLIC_DOCUMENTS", "public/Documents"},
    };
    for (const auto& [var, sub] : folders) {
        fs::create_directories(root / sub);
        setenv(var, (root / sub).c_str(), 1);
    }
    fs::permissions(root / "run", fs::perms::owner_all, fs::perm_options::replace);
    // Keep GStreamer's plugin cache out of the real home too, but share it between
    // test processes so the registry is scanned once per run.
    if (!std::getenv("GST_REGISTRY"))
        setenv("GST_REGISTRY", (fs::temp_directory_path() / "cantivo-test-gst-registry.bin").c_str(), 1);
    // A temporary folder of each test process's own: the program's private folder and
    // LibreOffice profile in it are per user, so test processes running side by side
    // would otherwise take turns on one profile.
    fs::create_directories(root / "tmp-dir");
    setenv("TMPDIR", (root / "tmp-dir").c_str(), 1);
    // --prepare-settings converts one short book instead of the whole Bible, so the
    // many tests that lay out a user data folder stay quick (see PrepareUserDataFolder).
    setenv("CANTIVO_PREPARE_BIBLE_BOOKS", "Jude", 1);
    // Message boxes answer themselves in tests (see platform/MessageBox.h).
    setenv("CANTIVO_TEST_MODE", "1", 1);
}

const std::string& TempRoot() { return g_root; }

std::string MakeTempDir(const std::string& hint)
{
    static std::atomic<int> counter{0};
    if (g_root.empty() && g_benchRoot.empty()) {
        g_benchRoot = MakeRoot("cantivo-bench-XXXXXX");
        std::atexit(RemoveRoot);
    }
    const std::string& root = g_root.empty() ? g_benchRoot : g_root;
    fs::path p = fs::path(root) / "tmp" / (hint + "-" + std::to_string(counter++));
    fs::create_directories(p);
    return p.string();
}

::testing::AssertionResult FindSharedTools(std::string& dir)
{
    dir.clear();
    const char* env = std::getenv("CANTIVO_SHARED_TOOLS");
    const bool overridden = env && *env;
    const fs::path folder = overridden ? fs::path(env) : fs::path(CANTIVO_SOURCE_DIR) / ".." / "shared" / "tools";
    std::error_code ec;
    if (!fs::is_regular_file(folder / "make_mdb.py", ec))
        return ::testing::AssertionFailure()
               << "make_mdb.py not found in " << folder.lexically_normal().string()
               << (overridden ? " (from CANTIVO_SHARED_TOOLS)"
                              : "; keep shared/tools beside the source tree or set CANTIVO_SHARED_TOOLS");
    dir = fs::weakly_canonical(folder, ec).string();
    if (ec)
        dir = folder.lexically_normal().string();
    return ::testing::AssertionSuccess();
}

void InstallWxTestHooks()
{
    delete wxLog::SetActiveTarget(new wxLogStderr);
    wxSetAssertHandler(TestAssertHandler);
}

} // namespace testsupport
