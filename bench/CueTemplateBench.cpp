// Reads a template folder of 200 files (lyric, text and picture templates, the picture
// ones naming their media through "$(MyCanta)") and builds the open-with list of a file
// type that 200 desktop entries open; prints both times against their targets.
#include "BenchVerdict.h"
#include "model/CueTemplates.h"
#include "model/ItemFactory.h"
#include "model/MediaItem.h"
#include "model/ScriptDoc.h"
#include "platform/DesktopApps.h"

#include <wx/init.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

double MillisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void WriteTemplate(const fs::path& folder, int cueType, const wxString& name, bool withMedia)
{
    std::unique_ptr<CMainItem> cue = CreateItemByCueType(cueType, false);
    if (!cue)
        return;
    cue->Template = name;
    if (withMedia)
        static_cast<CMediaItem&>(*cue).Foreground.Path = "$(MyCanta)/Pictures/" + name + ".png";
    CScriptDoc doc(true);
    doc.Cues.Add(cue.release());
    doc.OnSaveDocument(wxString::FromUTF8(folder.string()) + "/" + GetTemplateTypeName(cueType) + " - " + name +
                       ".cvt");
}

void LayOutDesktopEntries(const fs::path& data, int count)
{
    fs::create_directories(data / "applications");
    fs::create_directories(data / "mime");
    std::ofstream(data / "mime" / "globs2") << "50:application/x-cvbench:*.cvbench\n";
    std::ofstream cache(data / "applications" / "mimeinfo.cache");
    cache << "[MIME Cache]\napplication/x-cvbench=";
    for (int i = 0; i < count; ++i) {
        const std::string id = "bench" + std::to_string(i) + ".desktop";
        std::ofstream(data / "applications" / id)
            << "[Desktop Entry]\nType=Application\nName=Bench Editor " << i << "\nExec=cat --bench" << i
            << " %F\nIcon=bench-icon\nMimeType=application/x-cvbench;\n";
        cache << id << ';';
    }
    cache << '\n';
}

} // namespace

int main(int argc, char** argv)
{
    const fs::path root = fs::temp_directory_path() / ("cantivo-template-bench-" + std::to_string(::getpid()));
    const fs::path data = root / "xdg";
    LayOutDesktopEntries(data, 200);
    // GIO reads these folders once, at its first call.
    setenv("XDG_DATA_DIRS", data.c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    wxInitializer init(argc, argv);

    const fs::path folder = root / "Cue Templates";
    fs::create_directories(folder);
    for (int i = 0; i < 200; ++i) {
        const int type = i % 4 == 0 ? CueTypeImage : (i % 4 == 1 ? CueTypeText : CueTypeLyric);
        WriteTemplate(folder, type, wxString::Format("Template %03d", i), type == CueTypeImage);
    }
    const wxString templatesFolder = wxString::FromUTF8(folder.string());
    const wxString userData = wxString::FromUTF8((root / "Mi Música").string());

    CCueTemplateStore store;
    store.SetEnvironment({[&] { return templatesFolder; }, {}, [&] { return userData; }, {}, {}});
    auto start = std::chrono::steady_clock::now();
    store.ReadTemplates();
    const double firstRead = MillisecondsSince(start);
    int count = 0;
    for (int t = 0; t < kCueTypeCount; ++t)
        count += store.GetTemplates(t).GetSize();
    store.Clear();
    start = std::chrono::steady_clock::now();
    store.ReadTemplates();
    const double read = MillisecondsSince(start);
    // The first read also rewrites the 50 files that name "$(MyCanta)" and re-saves the
    // 50 text templates without their page, each through a file flushed to the disk;
    // every later start reads the folder as the second read does.
    std::printf("ReadTemplates, 200 files (%d templates): %.1f ms (target <= 150 ms) %s\n", count, read,
                benchverdict::AtMost(read, 150.0));
    std::printf("  first read, rewriting 100 files: %.1f ms\n", firstRead);

    start = std::chrono::steady_clock::now();
    const std::vector<DesktopApp> apps = ListAppsForExtension("cvbench");
    const double list = MillisecondsSince(start);
    std::printf("Open-with list over 200 desktop entries (%zu listed): %.1f ms (target <= 100 ms) %s\n",
                apps.size(), list, benchverdict::AtMost(list, 100.0));

    store.Clear();
    fs::remove_all(root);
    return benchverdict::ExitCode(count == 200 && apps.size() == 200 ? 0 : 1);
}
