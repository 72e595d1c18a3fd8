// Reading files into the system's file cache on a background thread, so the first search
// after the computer started finds them in memory instead of waiting for the disk.
#pragma once

#include <future>
#include <string>
#include <vector>

// Starts reading the files, one after another, on a thread of the lowest processor and
// disk priority, and returns at once. Files that cannot be read are passed over. The
// future is ready when every file has been read; nobody need wait for it.
std::shared_future<void> PrefetchFiles(std::vector<std::string> paths);
