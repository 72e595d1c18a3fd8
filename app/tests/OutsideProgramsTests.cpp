// Outside programs over a test desktop registry (hand-made desktop entries, MIME globs
// and mimeapps.list) and a stand-in word processor on the search path.
#include "app/AppOptions.h"
#include "app/OutsidePrograms.h"
#include "app/ProfileAccess.h"
#include "platform/ChildProcess.h"
#include "platform/Profile.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// GIO reads the XDG folders once per process: everything is laid out before its first
// call. Besides the shared fixture, the user's own folder holds an entry whose program
// the test removes later.
struct Registry {
    fs::path vanishingProgram;
};

const Registry& TestRegistry()
{
    static const Registry registry = [] {
        Registry r;
        const fs::path data = fs::path(CANTIVO_SOURCE_DIR) / "platform/tests/data/xdg";
        setenv("XDG_DATA_DIRS", data.c_str(), 1);
        const fs::path config = std::getenv("XDG_CONFIG_HOME");
        fs::create_directories(config);
        fs::copy_file(data / "mimeapps.list", config / "mimeapps.list", fs::copy_options::overwrite_existing);
        std::ofstream(config / "mimeapps.list", std::ios::app)
            << "application/pdf=alpha.desktop;\napplication/vnd.oasis.opendocument.text=beta.desktop;\n";

        const fs::path bin = testsupport::MakeTempDir("vanishing");
        r.vanishingProgram = bin / "vanishing-editor";
        std::ofstream(r.vanishingProgram) << "#!/bin/sh\n";
        ::chmod(r.vanishingProgram.c_str(), 0755);
        const fs::path apps = fs::path(std::getenv("XDG_DATA_HOME")) / "applications";
        fs::create_directories(apps);
        std::ofstream(apps / "vanishing.desktop") << "[Desktop Entry]\nType=Application\nName=Vanishing\nExec="
                                                  << r.vanishingProgram.string()
                                                  << " %f\nMimeType=application/x-cvtest;\n";
        std::ofstream(apps / "mimeinfo.cache") << "[MIME Cache]\napplication/x-cvtest=vanishing.desktop;\n";
        return r;
    }();
    return registry;
}

// Other tests of this program reach GIO too (the default editors of the options), so
// the registry is laid out before any test runs.
class RegistryEnvironment : public ::testing::Environment {
public:
    void SetUp() override { TestRegistry(); }
};
[[maybe_unused]] ::testing::Environment* const kRegistryEnvironment =
    ::testing::AddGlobalTestEnvironment(new RegistryEnvironment);

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST(OutsidePrograms, EditorCommandIsTheTextBeforeTheFirstTab)
{
    EXPECT_EQ(GetEditorCommand("eog %1\tImage Viewer\tmore"), "eog %1");
    EXPECT_EQ(GetEditorCommand("eog %1"), "eog %1");
    EXPECT_EQ(GetEditorCommand(""), "");
}

TEST(OutsidePrograms, OpenWithListAndAVanishedProgram)
{
    const Registry& registry = TestRegistry();
    std::vector<wxString> list{"stale"};
    GetOpenWithList("cvtest", list);
    const wxString vanishing = wxString::FromUTF8(registry.vanishingProgram.string()) + " %1\tVanishing";
    // The user's associations (used last first), then the others, the user's own entries
    // before the system's; once each; neither this program, nor an entry without a
    // command, nor a missing program.
    EXPECT_EQ(list, (std::vector<wxString>{"/bin/echo --edit %1\tDelta Paint", "ls --color=never %1\tBeta Viewer",
                                           vanishing, "cat %1\tAlpha Editor"}));

    wxString entry = vanishing;
    ValidateEditorPath(entry);
    EXPECT_EQ(entry, vanishing);
    fs::remove(registry.vanishingProgram);
    ValidateEditorPath(entry);
    EXPECT_EQ(entry, "");   // the settings load empties it, and the default is looked up again
    GetOpenWithList("cvtest", list);
    EXPECT_EQ(list.size(), 3u);

    GetOpenWithList("cvsolo", list);
    EXPECT_TRUE(list.empty());
}

TEST(OutsidePrograms, DefaultEditorsAreTheDesktopDefaults)
{
    TestRegistry();
    EXPECT_EQ(GetDefaultPdfEditor(), "cat %1\tAlpha Editor");
    EXPECT_EQ(GetDefaultTextEditor(), "ls --color=never %1\tBeta Viewer");
    EXPECT_EQ(GetDefaultSlideshowEditor(), "");   // no default presentation program
}

TEST(OutsidePrograms, SettingsLoadEmptiesVanishedEditorsAndLooksUpTheDefaults)
{
    TestRegistry();
    wxRemoveFile(GetSettingsIniPath());
    ASSERT_TRUE(PrepareSettingsFile());
    {
        CProfileFile ini(GetSettingsIniPath());
        ini.WriteString("SettingsPictures", "PDFEditor", "/no/such/reader %1\tGone Reader");
        ini.WriteString("SettingsPictures", "GraphicsEditor", "/no/such/paint %1\tGone Paint");
        ini.WriteString("SettingsPictures", "VideoEditor", "/bin/sh\tShell");
        ini.WriteString("Options", "CustomTextEditor", "");
    }
    CAppOptions options;
    options.Load(OPTGROUP_PICTURES);
    EXPECT_EQ(options.PDFEditor, "cat %1\tAlpha Editor");             // the desktop's default
    EXPECT_EQ(options.CustomTextEditor, "ls --color=never %1\tBeta Viewer");
    EXPECT_EQ(options.GraphicsEditor, "");                             // no default is looked up
    EXPECT_EQ(options.VideoEditor, "/bin/sh\tShell");
}

TEST(OutsidePrograms, WordProcessorConvertsToRichText)
{
    const fs::path bin = testsupport::MakeTempDir("office");
    const fs::path argsFile = bin / "args.txt";
    const fs::path office = bin / "soffice";
    // Writes its arguments, then "<outdir>/<name>.rtf" for the document's address.
    std::ofstream(office) << "#!/usr/bin/env python3\n"
                             "import os, sys, urllib.parse\n"
                             "args = sys.argv[1:]\n"
                             "open('" << argsFile.string() << "', 'w').write('\\n'.join(args) + '\\n')\n"
                             "out = args[args.index('--outdir') + 1]\n"
                             "name = os.path.basename(urllib.parse.unquote(urllib.parse.urlparse(args[-1]).path))\n"
                             "open(os.path.join(out, os.path.splitext(name)[0] + '.rtf'), 'w').write('{\\\\rtf1 converted}')\n";
    ::chmod(office.c_str(), 0755);
    const std::string oldPath = std::getenv("PATH");
    setenv("PATH", (bin.string() + ":" + oldPath).c_str(), 1);

    SetWordProcessorAvailable(false);
    const fs::path document = fs::path(testsupport::MakeTempDir("docs")) / "Sermón notes.docx";
    std::ofstream(document) << "PK";
    std::string rtf;
    EXPECT_FALSE(OpenFileInWord(wxString::FromUTF8(document.string()), rtf));   // not detected yet

    EXPECT_TRUE(DetectWordAutomation());
    EXPECT_TRUE(IsWordProcessorAvailable());
    ASSERT_TRUE(OpenFileInWord(wxString::FromUTF8(document.string()), rtf));
    EXPECT_EQ(rtf, "{\\rtf1 converted}");
    std::vector<std::string> args;
    std::istringstream lines(ReadAll(argsFile));
    for (std::string line; std::getline(lines, line);)
        args.push_back(line);
    ASSERT_GE(args.size(), 6u);
    EXPECT_EQ(args[0].rfind("-env:UserInstallation=file:///", 0), 0u);
    EXPECT_EQ(args[1], "--headless");
    EXPECT_EQ(args[args.size() - 5], "--convert-to");
    EXPECT_EQ(args[args.size() - 4], "rtf");
    EXPECT_EQ(args.back(), FileAddressOf(document));   // one argument, blanks and all
    // The output went with the temporary folder.
    EXPECT_FALSE(fs::exists(fs::path(args[args.size() - 2])));

    EXPECT_FALSE(OpenFileInWord(wxString::FromUTF8((document.parent_path() / "missing.docx").string()), rtf));

    // An office that never finishes is stopped at the time limit.
    std::ofstream(office, std::ios::trunc) << "#!/bin/sh\nsleep 30\n";
    EXPECT_FALSE(OpenFileInWord(wxString::FromUTF8(document.string()), rtf, 200));

    fs::remove(office);
    setenv("PATH", bin.c_str(), 1);
    EXPECT_FALSE(DetectWordAutomation());
    setenv("PATH", oldPath.c_str(), 1);
}
