/*
 * Checks modules that are shared libraries loaded on demand, each reached through a table of
 * functions. The library functions fetch a table and load the file as a side effect, so the first
 * test watches the process's memory map before and after that call. The second calls through the
 * crypto table and compares the results with known values. The last builds CProgramModule objects
 * directly, with a wrong file, version or function name, to see the refusal and its message.
 */
#include "platform/CryptoModule.h"
#include "platform/DvdDriveModule.h"
#include "platform/ProgramModule.h"
#include "platform/SpecialFolders.h"
#include "platform/ZipModule.h"

#include <gtest/gtest.h>

#include <functional>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Searches the kernel's own list of mapped files, so the answer does not depend on what the
// loaded() functions report. If the list cannot be opened, the text stays empty and the result is
// false.
bool Mapped(const char* library)
{
    std::ifstream maps("/proc/self/maps");
    std::ostringstream text;
    text << maps.rdbuf();
    return text.str().find(library) != std::string::npos;
}

// Writes the high four bits first and keeps leading zeros: 0x0d gives "0d", so the text has two
// digits for each byte.
std::string Hex(const unsigned char* bytes, size_t count)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

TEST(ProgramModule, EachModuleIsMappedOnlyOnItsFirstUse)
{
    struct Module {
        const char* file;
        std::function<const void*()> table;
        std::function<bool()> loaded;
    };
    // Each test runs in a process of its own.
    for (const Module& module : {Module{zipmodule::kModuleFileName, [] { return (const void*)ZipLibrary(); },
                                        &IsZipModuleLoaded},
                                 Module{cryptomodule::kModuleFileName, [] { return (const void*)CryptoLibrary(); },
                                        &IsCryptoModuleLoaded},
                                 Module{dvddrivemodule::kModuleFileName, [] { return (const void*)DvdDriveLibrary(); },
                                        &IsDvdDriveModuleLoaded}}) {
        // These two checks have to come before table(), which is the call that loads the library.
        EXPECT_FALSE(module.loaded()) << module.file;
        EXPECT_FALSE(Mapped(module.file)) << module.file;
        EXPECT_NE(module.table(), nullptr) << module.file;
        EXPECT_TRUE(module.loaded()) << module.file;
        EXPECT_TRUE(Mapped(module.file)) << module.file;
    }
}

TEST(ProgramModule, TheCryptoFunctionsGiveTheKnownAnswers)
{
    const cryptomodule::Functions* crypto = CryptoLibrary();
    ASSERT_NE(crypto, nullptr);

    unsigned char sha1[cryptomodule::kSha1Bytes];
    ASSERT_TRUE(crypto->sha1("abc", 3, sha1));
    EXPECT_EQ(Hex(sha1, sizeof sha1), "a9993e364706816aba3e25717850c26c9cd0d89d");

    // Four input bytes make two groups of four characters, the second padded with "==", so 8
    // characters plus a terminating zero need 9.
    char base64[9] = {};
    EXPECT_EQ(crypto->base64(reinterpret_cast<const unsigned char*>("foob"), 4, base64), 8);
    EXPECT_STREQ(base64, "Zm9vYg==");

    // RFC 7914's first PBKDF2-HMAC-SHA-256 vector, its first 32 bytes.
    unsigned char derived[32];
    ASSERT_TRUE(crypto->pbkdf2Sha256("passwd", 6, reinterpret_cast<const unsigned char*>("salt"), 4, 1, derived,
                                     sizeof derived));
    EXPECT_EQ(Hex(derived, sizeof derived), "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc");

    unsigned char a[16] = {}, b[16] = {};
    EXPECT_TRUE(crypto->randomBytes(a, sizeof a));
    EXPECT_TRUE(crypto->randomBytes(b, sizeof b));
    // Both buffers started as zeros, so a generator that wrote nothing would leave them equal and
    // fail here. As with memcmp, 0 means equal.
    EXPECT_NE(crypto->constantTimeCompare(a, b, sizeof a), 0);
    EXPECT_EQ(crypto->constantTimeCompare(a, a, sizeof a), 0);
}

TEST(ProgramModule, AMissingOrForeignModuleIsRefusedWithTheReason)
{
    const wxString folder = GetProgramFolder();
    struct Case {
        const char* file;
        const char* function;
        int version;
        wxString reason;
    };
    // The cases are a file that does not exist, a version one too high, and a real module asked
    // for another module's table function. Only the start of each message is compared; after the
    // "(" comes text that is not fixed here.
    for (const Case& c :
         {Case{"libcantivo_absent.so", zipmodule::kTableFunction, zipmodule::kInterfaceVersion,
               "A necessary component is not available: " + folder + "/libcantivo_absent.so ("},
          Case{zipmodule::kModuleFileName, zipmodule::kTableFunction, zipmodule::kInterfaceVersion + 1,
               "A necessary component is not available: " + folder + "/libcantivo_zip.so is from another build"},
          Case{zipmodule::kModuleFileName, cryptomodule::kTableFunction, zipmodule::kInterfaceVersion,
               "A necessary component is not available: " + folder + "/libcantivo_zip.so is from another build"}}) {
        CProgramModule module(c.file, c.function, c.version);
        for (int attempt = 0; attempt < 2; ++attempt) {   // the second answer is the first one kept
            wxString error;
            EXPECT_EQ(ProgramModuleTable<zipmodule::Functions>(module, &error), nullptr) << c.file;
            EXPECT_TRUE(error.StartsWith(c.reason)) << error;
        }
    }
}

} // namespace
