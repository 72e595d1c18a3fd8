// A transition plug-in for the tests: three sub-transitions without names.
#include <cstdint>
#include <cstring>

extern "C" {
__attribute__((visibility("default"))) void GetTransitionName(char* buffer) { std::strcpy(buffer, "alpha"); }
__attribute__((visibility("default"))) int32_t GetSubTransCount() { return 3; }
}
