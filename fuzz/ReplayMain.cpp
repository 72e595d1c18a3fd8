// Without libFuzzer the fuzz targets are one program that runs a target's input function
// once per file named on the command line (folders: each file in them; "pack:<folder>":
// the folder's files as one input of several files, fuzz/FuzzTarget.h), so the corpus and
// the inputs that once failed are tried by every build:
//   FuzzReplay <target> <file or folder>...
#include "fuzz/FuzzReplayTargets.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Run(FuzzEntry entry, const std::vector<uint8_t>& bytes, int& runs)
{
    entry(bytes.data(), bytes.size());
    ++runs;
}

// The files of the folder as one input of several parts, in name order.
std::vector<uint8_t> PackFolder(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::vector<uint8_t> packed;
    for (const auto& file : files) {
        const std::vector<uint8_t> bytes = ReadBytes(file);
        const std::string head = file.filename().string() + "\n" + std::to_string(bytes.size()) + "\n";
        packed.insert(packed.end(), head.begin(), head.end());
        packed.insert(packed.end(), bytes.begin(), bytes.end());
    }
    return packed;
}

} // namespace

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    FuzzEntry entry = nullptr;
    for (const FuzzReplayTarget& target : kFuzzReplayTargets)
        if (argc > 1 && std::strcmp(argv[1], target.name) == 0)
            entry = target.entry;
    if (!entry) {
        std::fprintf(stderr, "usage: %s <target> <file or folder>...; targets:", argv[0]);
        for (const FuzzReplayTarget& target : kFuzzReplayTargets)
            std::fprintf(stderr, " %s", target.name);
        std::fprintf(stderr, "\n");
        return 2;
    }
    int runs = 0;
    for (int i = 2; i < argc; ++i) {
        const std::string arg(argv[i]);
        if (arg.rfind("pack:", 0) == 0) {
            if (fs::is_directory(arg.substr(5)))
                Run(entry, PackFolder(arg.substr(5)), runs);
            continue;
        }
        const fs::path path(arg);
        if (fs::is_directory(path)) {
            for (const auto& file : fs::recursive_directory_iterator(path))
                if (file.is_regular_file())
                    Run(entry, ReadBytes(file.path()), runs);
        } else if (fs::exists(path)) {
            Run(entry, ReadBytes(path), runs);
        }
    }
    std::printf("%d inputs run\n", runs);
    return 0;
}
