// A transition plug-in for the tests: a name, a count and sub-transition names.
#include <cstdint>
#include <cstring>

extern "C" {
__attribute__((visibility("default"))) void GetTransitionName(char* buffer) { std::strcpy(buffer, "Zigzag"); }
__attribute__((visibility("default"))) int32_t GetSubTransCount() { return 2; }
__attribute__((visibility("default"))) void GetSubTransName(int32_t index, char* buffer)
{
    // The second name is in the ANSI code page: "Diagonal" with a Windows-1252 e-acute.
    std::strcpy(buffer, index == 0 ? "Wide" : "Diagonal \xE9");
}
}
