// How the options load and save reach the settings file: one replacement of the file
// per load or save, and a file that refuses writing left as it is, with the message.
#include "app/AppOptions.h"
#include "app/AppSettings.h"
#include "app/OptionsStorage.h"
#include "app/ProfileAccess.h"
#include "platform/AtomicFile.h"
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <wx/filefn.h>

#include <filesystem>
#include <sys/inotify.h>
#include <unistd.h>

namespace {
namespace fs = std::filesystem;

// Counts the times a file of the folder is renamed into place (each atomic save of it).
class ReplacementCounter {
public:
    explicit ReplacementCounter(const fs::path& file) : m_name(file.filename().string())
    {
        m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd >= 0)
            // The temporary names' move-from events keep equal move-to events from
            // being merged into one.
            inotify_add_watch(m_fd, file.parent_path().c_str(), IN_MOVED_FROM | IN_MOVED_TO);
    }
    ~ReplacementCounter()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    ReplacementCounter(const ReplacementCounter&) = delete;
    ReplacementCounter& operator=(const ReplacementCounter&) = delete;
    bool IsWatching() const { return m_fd >= 0; }
    int Count()
    {
        alignas(inotify_event) char buffer[65536];
        for (;;) {
            const ssize_t n = read(m_fd, buffer, sizeof buffer);
            if (n <= 0)
                return m_count;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if ((event->mask & IN_MOVED_TO) && event->len && m_name == event->name)
                    ++m_count;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    std::string m_name;
    int m_fd = -1;
    int m_count = 0;
};

class SettingsSaveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GetAppProfile().UseIniProfile();
        path = GetSettingsIniPath();
        wxRemoveFile(path);
        ASSERT_TRUE(PrepareSettingsFile());
        GetOptionsStorageHooks() = COptionsStorageHooks();
        MessageBoxTestMode::Enable(true);
        MessageBoxTestMode::Clear();
    }
    void TearDown() override
    {
        fs::permissions(path.utf8_string(), fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
        GetAppProfile().UseIniProfile();
    }
    std::string Bytes() const
    {
        std::string bytes;
        EXPECT_TRUE(ReadWholeFile(path, bytes));
        return bytes;
    }
    wxString path;
};
} // namespace

// The start-up load and the exit save rewrote and flushed the whole file once per key,
// about two hundred times, and a crash between two of them left a mix of old and new.
TEST_F(SettingsSaveTest, LoadAndExitSaveEachReplaceTheFileOnce)
{
    ReplacementCounter replacements{fs::path(path.utf8_string())};
    ASSERT_TRUE(replacements.IsWatching());

    CAppOptions& options = GetAppOptions();
    ASSERT_TRUE(GetAppProfile().WriteProfileInt("Options", "Probe", 1));
    ASSERT_EQ(replacements.Count(), 1);   // the counter sees single writes
    options.Save(OPTGROUP_ALL);
    EXPECT_EQ(replacements.Count(), 2);

    CAppSettings settings;
    LoadAppSettings(settings);
    EXPECT_LE(replacements.Count(), 2);   // the load writes back a value or none

    const int before = replacements.Count();
    settings.PrintType = 3;
    options.CueSkip[0] = 1;
    SaveAppSettingsOnExit(settings, [] { GetAppProfile().WriteProfileString("Recent", "Value0", "x"); });
    EXPECT_EQ(replacements.Count(), before + 1);

    CProfileFile reread(path);
    EXPECT_EQ(reread.GetInt("Options", "PrintType", 0), 3);
    EXPECT_EQ(reread.GetInt("Scripts", "TextCueSkip", 0), 1);
    EXPECT_EQ(reread.GetString("Recent", "Value0"), "x");
    EXPECT_TRUE(MessageBoxTestMode::Shown().empty());
}

// A read-only settings file was replaced and the save reported success.
TEST_F(SettingsSaveTest, AReadOnlySettingsFileIsKeptAndTheUserTold)
{
    GetAppOptions().Save(OPTGROUP_ALL);
    const std::string before = Bytes();
    fs::permissions(path.utf8_string(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                    fs::perm_options::replace);

    CAppOptions& options = GetAppOptions();
    options.OpenType = options.OpenType + 1;
    options.CueSkip[0] = options.CueSkip[0] ? 0 : 1;
    options.Save(OPTGROUP_ALL);

    EXPECT_EQ(Bytes(), before);
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].text, "Unable to write to " + path);
    EXPECT_FALSE(GetAppProfile().WriteProfileInt("Options", "PrintType", 2));
    EXPECT_EQ(Bytes(), before);
}
