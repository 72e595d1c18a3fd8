// Resource packs: a 200 MB media pack of 500 entries installed and a 1,000-entry archive
// listed. Targets: 8 s and 20 ms. The installed-resources tree is timed in its window by
// ResourceTreeBench.
#include "bench/BenchTiming.h"
#include "bench/BenchVerdict.h"
#include "setup/ResourcePack.h"
#include "setup/ZipReader.h"
#include "testsupport/SilentInstallHost.h"
#include "testsupport/TestEnvironment.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace fs = std::filesystem;

namespace {

// The benchmark's packs are made with a password of its own, installed as the installation value.
constexpr char kPackPassword[] = "bench-pack-password";
// The comma operator makes the call run while this constant is initialized, before main, so the
// password is set by the time InstallResources runs, which is not passed one.
const bool kPackPasswordInstalled = (SetResourcePackPassword(kPackPassword), true);

// Stands in for the user's selection: one media pack whose path and names are filled in by main
// and MakeArchive before the install. GetSubItemName does not check its index, which must lie
// below GetSubItemCount.
class Source : public IResourceSource {
public:
    std::vector<wxString> names;
    wxString path;
    wxString GetSubItemName(int i) const override { return names[static_cast<size_t>(i)]; }
    wxString GetPackPath(int) const override { return path; }
    void CollectTicked() override {}
    int GetSubItemCount() const override { return static_cast<int>(names.size()); }
    int GetPackCount() const override { return 1; }
    int GetPackType(int) const override { return PACK_MEDIA; }
};

// Writes the entries and their description to a scratch folder, zips them with the command-line
// tool and returns the archive's path. With a source, each entry is also selected for installing.
std::string MakeArchive(const std::string& dir, const std::string& name, int entries, size_t entrySize, Source* source)
{
    const std::string scratch = dir + "/scratch-" + name;
    fs::create_directories(scratch);
    // The fixed seed gives the same contents on every run, so timings can be compared.
    std::mt19937 random(7);
    std::string list = "ResourceDescription.XML";
    std::string description = "<Resource><ResourceName>Bench</ResourceName><ResourceType>VIDEOS</ResourceType>"
                              "<ResourceSubName>";
    std::string content(entrySize, '\0');
    for (int i = 0; i < entries; ++i) {
        // Each byte takes one of 64 values, six bits of eight, so packing saves at most about a
        // quarter.
        for (auto& c : content) c = static_cast<char>(random() & 0x3F);   // compresses a little
        const std::string file = "clip" + std::to_string(i) + ".mp4";
        std::ofstream(scratch + "/" + file, std::ios::binary) << content;
        description += "<SubName ResName=\"Loops\\" + file + "\"/>";
        if (source) source->names.push_back("Loops\\" + file);
        list += " " + file;
    }
    description += "</ResourceSubName></Resource>";
    std::ofstream(scratch + "/ResourceDescription.XML") << description;
    const std::string archive = dir + "/" + name;
    // Changing into the scratch folder stores bare names such as clip0.mp4. The archive path must
    // be absolute, or the zip would land in the scratch folder and be removed with it.
    const std::string command = "cd '" + scratch + "' && zip -q -1 -P '" + kPackPassword + "' '" + archive + "' " + list;
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "zip failed\n");
    fs::remove_all(scratch);
    return archive;
}

} // namespace

int main()
{
    testsupport::IsolateFolders();
    const std::string dir = testsupport::MakeTempDir("bench");

    Source source;
    // 500 entries of 409,600 bytes make 204,800,000 bytes before packing.
    source.path = MakeArchive(dir, "media.res", 500, 400 * 1024, &source);
    testsupport::SilentInstallHost host;
    int run = 0;
    const auto install = benchtiming::Measure(3, [&] {
        // A new folder for each call keeps a later install from finding the files of an earlier
        // one.
        const std::string user = dir + "/user" + std::to_string(run++) + "/";
        InstallResources(source, false, user, host);
    });
    std::printf("install 200 MB, 500 entries: median %.0f ms, worst %.0f ms (target 8000 ms) %s\n", install.median,
                install.worst, benchverdict::AtMost(install.median, 8000));

    const std::string many = MakeArchive(dir, "many.res", 1000, 64, nullptr);
    const auto list = benchtiming::Measure(10, [&] {
        ZipHandle* zip = ZipOpen(many, kPackPassword);
        ZipEntry count;
        // Index -1 asks about the archive as a whole: count.index then bounds the loop. The
        // description file is an entry too, so 1,000 clips give 1,001.
        ZipGetItem(zip, -1, &count);
        for (int i = 0; i < count.index; ++i) {
            ZipEntry entry;
            ZipGetItem(zip, i, &entry);
        }
        ZipClose(zip);
    });
    std::printf("list 1,000 entries: median %.2f ms, worst %.2f ms (target 20 ms) %s\n", list.median, list.worst,
                benchverdict::AtMost(list.median, 20));
    return benchverdict::ExitCode();
}
