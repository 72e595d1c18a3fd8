/*
 * Exercises a small COM-like layer: GUID text, length-counted strings, task memory, and a text
 * registry that leads from a ProgID to a shared library and its factory function. The registry
 * cases share a fixture that points CANTIVO_COM_REGISTRY at a file in a temporary folder, and
 * registering, looking up and creating all work on that file. An entry therefore has to be
 * written, by RegisterServer or by hand, before a lookup or creation can succeed. Creating an
 * object loads the test module, whose own counter shows when the object is gone.
 */
#include "platform/ComLite.h"

#include "platform/AtomicFile.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>

constexpr IID IID_ITestGreeter = MakeGuid("{6B1C7E52-2A44-4F0B-9C1D-5E7A1B2C3D4E}");

// Implemented only in the test module: outside an unnamed namespace, so that the compiler
// cannot conclude from this file alone that no class implements it.
struct ITestGreeter : IUnknown {
    static constexpr IID kIID = IID_ITestGreeter;
    virtual HRESULT Answer(LONG* value) = 0;
};

namespace {

constexpr CLSID CLSID_TestGreeter = MakeGuid("{0A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9}");

// Has to be an absolute path, since RegisterServer answers E_INVALIDARG to a relative one.
const wxString kTestModule = CANTIVO_BINARY_DIR "/bin/libcomlite_testmodule.so";

// SetUp only names the registry file; each test writes it itself. The variable belongs to the
// whole process, so these tests cannot run side by side in threads.
class ComLiteRegistry : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = testsupport::MakeTempDir("comlite");
        m_path = m_folder + "/registry.ini";
        setenv("CANTIVO_COM_REGISTRY", m_path.c_str(), 1);
    }
    void TearDown() override { unsetenv("CANTIVO_COM_REGISTRY"); }

    // The defaults describe a class that can really be created; tests swap the library or factory
    // to get a failing entry. The class id and ProgIDs stay the same, so a second registration
    // concerns the same class.
    static ComServerRegistration Greeter(const wxString& library = kTestModule,
                                         const wxString& factory = "TestGreeterCreate")
    {
        ComServerRegistration s;
        s.progId = "Test.Greeter.1";
        s.versionIndependentProgId = "Test.Greeter";
        s.clsid = CLSID_TestGreeter;
        s.description = "Greeter";
        s.libraryPath = library;
        s.factoryName = factory;
        return s;
    }

    std::string m_folder;
    std::string m_path;
};

TEST(ComLite, GuidTextRoundTripAndRejectsMalformedText)
{
    // Lower-case digits are accepted, but the text form is always upper case.
    const GUID g = MakeGuid("{e7f6fad2-90ef-41ba-8575-ddea7d692f16}");
    EXPECT_EQ(GuidToString(g), "{E7F6FAD2-90EF-41BA-8575-DDEA7D692F16}");
    GUID back;
    ASSERT_TRUE(ParseGuid(GuidToString(g), back));
    EXPECT_TRUE(back == g);
    EXPECT_EQ(g.Data1, 0xE7F6FAD2u);
    EXPECT_EQ(g.Data4[7], 0x16);
    // In order: empty, one digit short, no opening brace, a wrong separator, a character after the
    // closing brace, and a digit that is not hexadecimal.
    for (const char* bad : {"", "{E7F6FAD2-90EF-41ba-8575-DDEA7D692F1}", "E7F6FAD2-90EF-41ba-8575-DDEA7D692F16}",
                            "{E7F6FAD2_90EF-41ba-8575-DDEA7D692F16}", "{E7F6FAD2-90EF-41ba-8575-DDEA7D692F16}x",
                            "{G7F6FAD2-90EF-41ba-8575-DDEA7D692F16}"})
        EXPECT_FALSE(ParseGuid(bad, back)) << bad;
}

TEST(ComLite, BstrKeepsLengthAndNonBasicCharacters)
{
    // wxString counts 14 characters here, as wchar_t holds the clef in one unit on Linux; the BSTR
    // has 15.
    const wxString text = wxString::FromUTF8("Gloria \xC3\xA1 \xF0\x9D\x84\x9E end");
    ComBSTR b(text);
    // The musical symbol outside the basic plane takes two UTF-16 units.
    EXPECT_EQ(SysStringLen(b.Get()), text.length() + 1);
    EXPECT_EQ(b.ToString(), text);
    // A null BSTR counts as an empty string.
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_TRUE(StringFromBstr(nullptr).empty());
    const OLECHAR withZero[] = {u'a', 0, u'b'};
    // The length is kept with the string and not found by searching for a zero, so the embedded
    // zero counts and the result is 3.
    BSTR raw = SysAllocStringLen(withZero, 3);
    EXPECT_EQ(SysStringLen(raw), 3u);
    SysFreeString(raw);
}

TEST(ComLite, TaskAllocatorBlocksAreUsable)
{
    auto* block = static_cast<uint8_t*>(CoTaskMemAlloc(1024));
    ASSERT_NE(block, nullptr);
    std::memset(block, 0xAB, 1024);
    CoTaskMemFree(block);
    CoTaskMemFree(nullptr);
}

TEST_F(ComLiteRegistry, ReadsHandMadeFileWithCommentsAndSpaces)
{
    const std::string bytes = "; comment\n"
                              "[Test.Greeter.1]\r\n"
                              "  CLSID = {0A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9}\n"
                              "# another comment\n"
                              "Library=/opt/lib/libgreeter.so\n"
                              "Factory=TestGreeterCreate\n"
                              "not a pair\n"
                              "[Test.Greeter]\n"
                              "CurVer=Test.Greeter.1\n";
    ASSERT_TRUE(WriteFileAtomically(m_path, bytes));
    ComServerRegistration found;
    // The name matches in spite of its case, and CurVer leads on to [Test.Greeter.1], which
    // supplies the library, factory and class id.
    ASSERT_EQ(LookupServer("test.greeter", found), S_OK);
    EXPECT_EQ(found.progId, "Test.Greeter.1");
    // This field repeats the caller's spelling, not the section's.
    EXPECT_EQ(found.versionIndependentProgId, "test.greeter");
    EXPECT_EQ(found.libraryPath, "/opt/lib/libgreeter.so");
    EXPECT_EQ(found.factoryName, "TestGreeterCreate");
    EXPECT_TRUE(found.clsid == CLSID_TestGreeter);
}

TEST_F(ComLiteRegistry, RegistrationWritesExactTextAndRoundTrips)
{
    // This library is never loaded here; registration accepts the path without needing to create
    // an object.
    ASSERT_EQ(RegisterServer(Greeter("/opt/lib/libgreeter.so")), S_OK);
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(m_path, bytes));
    EXPECT_EQ(bytes, "; In-process servers: ProgID -> shared library and factory\n"
                     "\n[Test.Greeter.1]\n"
                     "CLSID={0A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9}\n"
                     "Description=Greeter\n"
                     "Library=/opt/lib/libgreeter.so\n"
                     "Factory=TestGreeterCreate\n"
                     "\n[Test.Greeter]\n"
                     "CLSID={0A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9}\n"
                     "Description=Greeter\n"
                     "CurVer=Test.Greeter.1\n");
    EXPECT_EQ(ComRegistryFile::Parse(bytes).Format(), bytes);

    // Registering again replaces the class's entries instead of adding to them.
    ASSERT_EQ(RegisterServer(Greeter("/opt/lib/other.so")), S_OK);
    ComServerRegistration found;
    ASSERT_EQ(LookupServer("Test.Greeter.1", found), S_OK);
    EXPECT_EQ(found.libraryPath, "/opt/lib/other.so");
    // One section for the versioned ProgID and one for the version-independent name.
    EXPECT_EQ(ComRegistryFile::Load(m_path).sections.size(), 2u);

    EXPECT_EQ(UnregisterServer(CLSID_TestGreeter), S_OK);
    EXPECT_EQ(LookupServer("Test.Greeter.1", found), CO_E_CLASSSTRING);
    // S_FALSE says nothing was left to remove. It is still a success code, so SUCCEEDED() does not
    // tell it from S_OK.
    EXPECT_EQ(UnregisterServer(CLSID_TestGreeter), S_FALSE);
}

TEST_F(ComLiteRegistry, RejectsRelativeLibraryPathAtRegistration)
{
    EXPECT_EQ(RegisterServer(Greeter("libgreeter.so")), E_INVALIDARG);
}

TEST_F(ComLiteRegistry, CreatesObjectOfRegisteredModuleAndReleasesIt)
{
    ASSERT_EQ(RegisterServer(Greeter()), S_OK);
    ComPtr<ITestGreeter> greeter;
    ASSERT_EQ(CreateInstanceByProgID("Test.Greeter", greeter), S_OK);
    LONG value = 0;
    EXPECT_EQ(greeter->Answer(&value), S_OK);
    EXPECT_EQ(value, 42);

    // RTLD_NOLOAD gives a handle only if the module is already loaded, which proves that the
    // creation above loaded it. The handle adds a reference that dlclose gives back.
    void* module = dlopen(kTestModule.utf8_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(module, nullptr);
    auto alive = reinterpret_cast<int (*)()>(dlsym(module, "TestGreeterAlive"));
    ASSERT_NE(alive, nullptr);
    EXPECT_EQ(alive(), 1);
    ComPtr<IUnknown> unknown;
    // The second interface holds its own reference: the count stays 1 after greeter lets go and
    // falls to 0 only when unknown does too.
    EXPECT_EQ(greeter.As(unknown), S_OK);
    greeter.Reset();
    EXPECT_EQ(alive(), 1);
    unknown.Reset();
    EXPECT_EQ(alive(), 0);
    // Comes after the last call through alive, which points into the module's code.
    dlclose(module);

    // Starts as a non-null value so that the check below shows the failed call cleared it.
    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(CreateInstanceByProgID("Test.Greeter", MakeGuid("{11111111-2222-3333-4444-555555555555}"), &none),
              E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
}

TEST_F(ComLiteRegistry, FailuresGiveTheirResultCodes)
{
    struct Case {
        const char* what;
        wxString library;
        wxString factory;
        HRESULT expected;
    };
    const Case cases[] = {
        {"missing library", "/nonexistent/libnothing.so", "TestGreeterCreate", CO_E_DLLNOTFOUND},
        {"library is a folder", "/tmp", "TestGreeterCreate", CO_E_DLLNOTFOUND},
        {"missing factory", kTestModule, "NoSuchFactory", CO_E_ERRORINDLL},
    };
    for (const Case& c : cases) {
        // Each round overwrites the previous entry, so the code that comes back belongs to this
        // case alone.
        ASSERT_EQ(RegisterServer(Greeter(c.library, c.factory)), S_OK) << c.what;
        void* out = reinterpret_cast<void*>(1);
        EXPECT_EQ(CreateInstanceByProgID("Test.Greeter.1", IID_ITestGreeter, &out), c.expected) << c.what;
        EXPECT_EQ(out, nullptr) << c.what;
    }
    void* out = nullptr;
    EXPECT_EQ(CreateInstanceByProgID("No.Such.Class", IID_IUnknown, &out), CO_E_CLASSSTRING);
    EXPECT_EQ(CreateInstanceByProgID("Test.Greeter.1", IID_IUnknown, nullptr), E_POINTER);

    // An entry edited by hand to a relative path or without its factory is not loaded.
    ComRegistryFile file;
    // Saving the file directly goes around the path check in RegisterServer. Neither entry has a
    // CLSID, yet the two get different codes, so the missing CLSID is not what decides.
    file.sections.push_back({"Hand.Made", {{"Library", "libgreeter.so"}, {"Factory", "TestGreeterCreate"}}});
    file.sections.push_back({"Hand.NoFactory", {{"Library", kTestModule}}});
    ASSERT_TRUE(file.Save(m_path));
    EXPECT_EQ(CreateInstanceByProgID("Hand.Made", IID_IUnknown, &out), CO_E_DLLNOTFOUND);
    EXPECT_EQ(CreateInstanceByProgID("Hand.NoFactory", IID_IUnknown, &out), REGDB_E_CLASSNOTREG);
}

TEST_F(ComLiteRegistry, DefaultFileLivesInTheUserConfigurationFolder)
{
    // Without the override the path comes from XDG_CONFIG_HOME, which is pointed at the temporary
    // folder to keep the user's own registry untouched.
    unsetenv("CANTIVO_COM_REGISTRY");
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // Copied before setenv, which may invalidate the text that getenv returned.
    const std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", m_folder.c_str(), 1);
    EXPECT_EQ(ComRegistryPath(), wxString::FromUTF8(m_folder + "/Velmora/com-registry.ini"));
    // The folder is made on first registration.
    EXPECT_EQ(RegisterServer(Greeter()), S_OK);
    std::string bytes;
    // EXPECT, unlike ASSERT, does not leave the test on failure, so the variable is still restored
    // below.
    EXPECT_TRUE(ReadWholeFile(ComRegistryPath(), bytes));
    if (old)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

} // namespace
