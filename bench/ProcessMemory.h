// Memory and processor time of a started program and the processes below it, read from
// /proc, for the whole-program benchmarks.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace benchmemory {

// The process and every process below it.
inline std::vector<pid_t> ProcessTree(pid_t root)
{
    std::vector<pid_t> tree{root};
    for (size_t i = 0; i < tree.size(); ++i) {
        std::ifstream children("/proc/" + std::to_string(tree[i]) + "/task/" + std::to_string(tree[i]) + "/children");
        pid_t child = 0;
        while (children >> child)
            tree.push_back(child);
    }
    return tree;
}

// Proportional set size of the tree in KiB, and per mapping name (libraries by file,
// "[heap]", "[anon]" for the rest) across the tree.
inline double TreePss(pid_t root, std::map<std::string, double>* holders)
{
    double total = 0;
    for (const pid_t pid : ProcessTree(root)) {
        std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
        std::string line, name;
        while (std::getline(smaps, line)) {
            if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < 17 &&
                line.find(':') > 17) {
                std::istringstream fields(line);
                std::string range, perms, offset, device, inode;
                fields >> range >> perms >> offset >> device >> inode;
                std::getline(fields, name);
                name.erase(0, name.find_first_not_of(' '));
                if (name.empty())
                    name = "[anon]";
                continue;
            }
            if (line.rfind("Pss:", 0) == 0) {
                const double kib = std::atof(line.c_str() + 4);
                total += kib;
                if (holders)
                    (*holders)[name] += kib;
            }
        }
    }
    return total;
}

// Processor time (user and system) the tree has spent so far, in seconds; a process that
// ended is no longer counted.
inline double TreeCpuSeconds(pid_t root)
{
    double ticks = 0;
    for (const pid_t pid : ProcessTree(root)) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        // The command name may hold blanks and brackets: the fields start after its last ')'.
        const size_t end = text.rfind(')');
        if (end == std::string::npos)
            continue;
        std::istringstream fields(text.substr(end + 2));
        std::string field;
        double user = 0, system = 0;
        for (int n = 3; fields >> field && n <= 15; ++n) {
            if (n == 14)
                user = std::atof(field.c_str());
            else if (n == 15)
                system = std::atof(field.c_str());
        }
        ticks += user + system;
    }
    return ticks / double(sysconf(_SC_CLK_TCK));
}

} // namespace benchmemory
