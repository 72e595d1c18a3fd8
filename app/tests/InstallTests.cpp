// `cmake --install` into a scratch prefix: the program, its modules and the desktop's
// files land where a desktop finds them, and a file manager knows a script as ours.
#include "app/tests/ChildProcess.h"

#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {
testchild::Result RunTool(const std::string& tool, const std::vector<std::string>& args,
                          const std::vector<std::string>& env = testchild::Environment({}))
{
    testchild::Child child = testchild::Start(args, env, tool);
    return testchild::Finish(child, std::chrono::seconds(60));
}

class Install : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_prefix = testsupport::MakeTempDir("prefix");
        const auto r = RunTool("/usr/bin/cmake", {"--install", CANTIVO_BINARY_DIR, "--prefix", s_prefix});
        s_installed = r.exitCode == 0;
        s_log = r.out + r.err;
    }
    void SetUp() override { ASSERT_TRUE(s_installed) << s_log; }
    static inline std::string s_prefix, s_log;
    static inline bool s_installed = false;
};
} // namespace

TEST_F(Install, ProgramAndModulesLandTogetherWithALinkOnThePath)
{
    const fs::path folder = fs::path(s_prefix) / "lib" / "cantivo";
    for (const char* name :
         {"cantivo", "libstagevid.so", "libloquela.so", "libcantivo_webview.so", "libcantivo_pdf.so", "sword2bible",
          "libcantivo_zip.so", "libcantivo_crypto.so", "libcantivo_server.so", "libcantivo_dvddrives.so",
          "sslshim/libssl.so", "Cantivo 4.htb", "Cantivo 4 - Spanish.htb"})
        EXPECT_TRUE(fs::exists(folder / name)) << name;
    const fs::path link = fs::path(s_prefix) / "bin" / "cantivo";
    ASSERT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(fs::equivalent(link, folder / "cantivo"));
    // The installed program finds its own libraries without the build tree.
    const auto r = RunTool("/usr/bin/ldd", {(folder / "cantivo").string()});
    EXPECT_EQ(r.out.find("not found"), std::string::npos) << r.out;
    // The browser engine comes with the web view module and the PDF renderer with the PDF
    // module, on first use, not at start; the HTTP client library on the first transfer;
    // the zip, crypto and web server libraries with their modules.
    for (const char* engine : {"libwebkit2gtk", "libjavascriptcoregtk", "webview", "libpoppler", "cantivo_pdf",
                               "libcurl", "libzip", "libcrypto", "libssl", "libcivetweb"})
        EXPECT_EQ(r.out.find(engine), std::string::npos) << engine << "\n" << r.out;
    // The installed server module finds the TLS compatibility library beside it.
    const auto server = RunTool("/usr/bin/ldd", {(folder / "libcantivo_server.so").string()});
    EXPECT_EQ(server.out.find("not found"), std::string::npos) << server.out;
    EXPECT_NE(server.out.find((folder / "sslshim" / "libssl.so").string()), std::string::npos) << server.out;
}

// The program in the build tree takes its libraries from its own folders and the system's,
// never from the folder it happens to be started in (an empty run path entry means that one).
TEST(ProgramRunPath, NamesNoEmptyOrRelativeFolder)
{
    const auto r = RunTool("/usr/bin/readelf", {"-d", std::string(CANTIVO_BINARY_DIR) + "/bin/cantivo"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto at = r.out.find("runpath: [");
    ASSERT_NE(at, std::string::npos) << r.out;
    const std::string path = r.out.substr(at + 10, r.out.find(']', at) - at - 10);
    std::size_t begin = 0;
    for (;;) {
        const std::size_t end = std::min(path.find(':', begin), path.size());
        const std::string entry = path.substr(begin, end - begin);
        EXPECT_TRUE(entry.starts_with('/') || entry.starts_with("$ORIGIN")) << "'" << entry << "' in " << path;
        if (end == path.size())
            break;
        begin = end + 1;
    }
    EXPECT_NE(path.find("$ORIGIN/sslshim"), std::string::npos) << path;
}

TEST_F(Install, DesktopEntryIsValidAndNamesTheScriptType)
{
    const fs::path entry = fs::path(s_prefix) / "share" / "applications" / "cantivo.desktop";
    ASSERT_TRUE(fs::exists(entry));
    const auto r = RunTool("/usr/bin/desktop-file-validate", {entry.string()});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    std::ifstream in(entry);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("MimeType=application/x-cantivo-script;"), std::string::npos);
    EXPECT_NE(text.find("Icon=cantivo"), std::string::npos);
    for (const char* size : {"16x16", "32x32", "48x48", "256x256"})
        EXPECT_TRUE(fs::exists(fs::path(s_prefix) / "share/icons/hicolor" / size / "apps/cantivo.png")) << size;
    EXPECT_TRUE(fs::exists(fs::path(s_prefix) / "share/icons/hicolor/scalable/apps/cantivo.svg"));
}

TEST_F(Install, ScriptFilesAreOfTheProgramsType)
{
    const fs::path mime = fs::path(s_prefix) / "share" / "mime";
    ASSERT_TRUE(fs::exists(mime / "packages" / "cantivo.xml"));
    ASSERT_EQ(RunTool("/usr/bin/update-mime-database", {mime.string()}).exitCode, 0);
    const fs::path files = testsupport::MakeTempDir("scripts");
    const std::string dataDirs = (fs::path(s_prefix) / "share").string() + ":/usr/share";
    const auto env = testchild::Environment({{"XDG_DATA_DIRS", dataDirs.c_str()}, {"XDG_CURRENT_DESKTOP", "GNOME"}});
    for (const char* name : {"service.cvk", "old.cvm", "songs.box", "UPPER.CVK"}) {
        std::ofstream(files / name) << "<?xml version=\"1.0\"?><Script/>";
        const auto r = RunTool("/usr/bin/xdg-mime", {"query", "filetype", (files / name).string()}, env);
        EXPECT_EQ(r.out, "application/x-cantivo-script\n") << name << ": " << r.err;
    }
}
