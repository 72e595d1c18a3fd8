/*
 * Tests a registry kept in INI files, one for the current user and one for the machine, at three
 * levels: the plain Registry functions, the caching CRegistry object and the CRegKeyHelper
 * lookups. The fixture points both files at temporary folders through environment variables before
 * a test body makes its first registry call. Many tests write through one handle or object and
 * read back through another, so they check the store itself and not just a cached copy.
 */
#include "platform/AtomicFile.h"
#include "platform/Registry.h"

#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {
// Every test gets registry files of its own.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_config = testsupport::MakeTempDir("config");
        m_common = testsupport::MakeTempDir("common");
        m_oldConfig = std::getenv("XDG_CONFIG_HOME");
        m_oldCommon = std::getenv("CANTIVO_COMMON_APPDATA");
        setenv("XDG_CONFIG_HOME", m_config.c_str(), 1);
        setenv("CANTIVO_COMMON_APPDATA", m_common.c_str(), 1);
    }
    // Runs before the fixture's members are destroyed, so the handles in m_keys are closed after
    // the variables have their old values back.
    void TearDown() override
    {
        setenv("XDG_CONFIG_HOME", m_oldConfig.c_str(), 1);
        setenv("CANTIVO_COMMON_APPDATA", m_oldCommon.c_str(), 1);
    }

    // A key opened with all rights, closed at the end of the test.
    HKEY Create(const wxString& path, HKEY root = HKEY_CURRENT_USER)
    {
        // m_keys owns the handle, so callers must not close it themselves. After a failed create
        // the handle is null, and unique_ptr does not call its deleter for null.
        HKEY key = nullptr;
        EXPECT_EQ(RegistryCreateKey(root, path, KEY_ALL_ACCESS, &key), RegStatus::Ok);
        m_keys.emplace_back(key, &RegistryCloseKey);
        return key;
    }

    // Counts a key as present only if it opens for reading; a refusal for another reason would
    // also give false.
    bool Exists(const wxString& path)
    {
        HKEY key = nullptr;
        const bool found = RegistryOpenKey(HKEY_CURRENT_USER, path, KEY_READ, &key) == RegStatus::Ok;
        RegistryCloseKey(key);
        return found;
    }

    std::string m_config, m_common, m_oldConfig, m_oldCommon;
    std::vector<std::unique_ptr<RegistryKey, void (*)(HKEY)>> m_keys;
};
} // namespace

TEST_F(RegistryTest, StoreKeepsTypedValuesPerRoot)
{
    HKEY key = Create("Software\\Velmora\\Cantivo\\Options");
    const uint8_t bytes[] = {0, 1, 0xFF};
    // The length is given because the text contains zeros: "one", zero, "two", zero and the
    // closing zero make 9 characters.
    const wxString multi(L"one\0two\0\0", 9);
    ASSERT_EQ(RegistrySetValue(key, "Name", RegistryValue::String("Grace  ")), RegStatus::Ok);
    ASSERT_EQ(RegistrySetValue(key, "Count", RegistryValue::Dword(0xFFFFFFFF)), RegStatus::Ok);
    ASSERT_EQ(RegistrySetValue(key, "Data", RegistryValue::Binary(bytes, 3)), RegStatus::Ok);
    ASSERT_EQ(RegistrySetValue(key, "List", RegistryValue::MultiString(multi)), RegStatus::Ok);
    ASSERT_EQ(RegistrySetValue(key, "", RegistryValue::String("default")), RegStatus::Ok);
    // Names and texts the INI lines would otherwise misread.
    const wxString oddNames[] = {"a=b", "[x]", "%41", "@", " lead", ";semi", "\"q\""};
    for (const wxString& name : oddNames)
        ASSERT_EQ(RegistrySetValue(key, name, RegistryValue::String(name + "\n%\t")), RegStatus::Ok) << name;

    EXPECT_EQ(RegistryStorePath(HKEY_CURRENT_USER), wxString::FromUTF8(m_config) + "/Velmora/registry-user.ini");
    EXPECT_TRUE(std::filesystem::exists(m_config + "/Velmora/registry-user.ini"));
    // Writing under the user root must not create the machine root's file; that one appears only
    // after the write to HKEY_LOCAL_MACHINE further down.
    EXPECT_FALSE(std::filesystem::exists(m_common + "/Velmora/registry-machine.ini"));

    HKEY read = nullptr;
    // Opens the same key by a path in different case. Value names are matched without regard to
    // case too, as "name" and "COUNT" show below.
    ASSERT_EQ(RegistryOpenKey(HKEY_CURRENT_USER, "SOFTWARE\\velmora\\CANTIVO\\options", KEY_READ, &read), RegStatus::Ok);
    RegistryValue v;
    ASSERT_EQ(RegistryQueryValue(read, "name", &v), RegStatus::Ok);
    EXPECT_EQ(v, RegistryValue::String("Grace  "));
    ASSERT_EQ(RegistryQueryValue(read, "COUNT", &v), RegStatus::Ok);
    EXPECT_EQ(v, RegistryValue::Dword(0xFFFFFFFF));
    ASSERT_EQ(RegistryQueryValue(read, "Data", &v), RegStatus::Ok);
    EXPECT_EQ(v, RegistryValue::Binary(bytes, 3));
    ASSERT_EQ(RegistryQueryValue(read, "List", &v), RegStatus::Ok);
    EXPECT_EQ(v, RegistryValue::MultiString(multi));
    // Sizes count two bytes a character, 9 * 2 = 18, although wxChar is four bytes wide on Linux.
    EXPECT_EQ(v.DataSize(), 18u);
    ASSERT_EQ(RegistryQueryValue(read, "", &v), RegStatus::Ok);
    EXPECT_EQ(v.text, "default");
    for (const wxString& name : oddNames) {
        ASSERT_EQ(RegistryQueryValue(read, name, &v), RegStatus::Ok) << name;
        EXPECT_EQ(v.text, name + "\n%\t");
    }
    // Read-only keys refuse changes.
    EXPECT_EQ(RegistrySetValue(read, "Name", RegistryValue::String("x")), RegStatus::AccessDenied);

    // Starts at 9 so that a call which leaves the count untouched cannot pass for one that reports
    // no subkeys.
    uint32_t subkeys = 9, values = 0;
    ASSERT_EQ(RegistryQueryInfo(read, &subkeys, &values), RegStatus::Ok);
    EXPECT_EQ(subkeys, 0u);
    // Name, Count, Data, List and the unnamed default value make five, and the seven odd names
    // bring the total to 12.
    EXPECT_EQ(values, 5u + std::size(oddNames));
    wxString name;
    // Values are listed in the order they were first set, so index 0 is "Name" and index 1 is
    // "Count".
    ASSERT_EQ(RegistryEnumValue(read, 1, &name, &v), RegStatus::Ok);
    EXPECT_EQ(name, "Count");
    // Index 2 is "Data", whose three bytes exceed the limit of 2 in the last argument.
    EXPECT_EQ(RegistryEnumValue(read, 2, &name, &v, 520, 2), RegStatus::MoreData);
    // Valid indexes end at values - 1, so the count itself is the first one past the end.
    EXPECT_EQ(RegistryEnumValue(read, values, &name, &v), RegStatus::NoMoreItems);

    ASSERT_EQ(RegistryDeleteValue(key, "NAME"), RegStatus::Ok);
    // The value was deleted through the other handle, yet this one no longer finds it: both look
    // at the same store.
    EXPECT_EQ(RegistryQueryValue(read, "Name", &v), RegStatus::NotFound);
    EXPECT_EQ(RegistryDeleteValue(key, "Name"), RegStatus::NotFound);
    RegistryCloseKey(read);

    HKEY machine = Create("Software\\Velmora", HKEY_LOCAL_MACHINE);
    ASSERT_EQ(RegistrySetValue(machine, "Shared", RegistryValue::Dword(1)), RegStatus::Ok);
    EXPECT_TRUE(std::filesystem::exists(m_common + "/Velmora/registry-machine.ini"));
    EXPECT_EQ(RegistryQueryValue(key, "Shared", &v), RegStatus::NotFound);
}

TEST_F(RegistryTest, ReadsAHandWrittenStoreFile)
{
    std::filesystem::create_directories(m_config + "/Velmora");
    // Names and texts carry percent escapes: %00 is a zero character, %3D an equals sign and %25 a
    // percent sign. The temporary stream closes at the end of the statement, so the whole text is
    // on disk before the key is opened.
    std::ofstream(m_config + "/Velmora/registry-user.ini", std::ios::binary)
        << "[Software]\n[Software\\Velmora]\n[Software\\Velmora\\Cantivo]\n"
           "@=sz:root text\n"
           "Count=dword:0000002a\n"
           "Rect=hex:3c000000\n"
           "Files=multi:a.cvk%00b.cvk%00%00\n"
           "a%3Db=sz:100%25\n"
           "Future=hex(11):0102\n"
           "Broken=dword:xyz\n"
           "[Software\\Velmora\\Cantivo\\Zeta]\n[Software\\Velmora\\Cantivo\\alpha]\n";
    HKEY key = nullptr;
    ASSERT_EQ(RegistryOpenKey(HKEY_CURRENT_USER, "Software\\Velmora\\Cantivo", KEY_READ, &key), RegStatus::Ok);
    RegistryValue v;
    ASSERT_EQ(RegistryQueryValue(key, "", &v), RegStatus::Ok);
    EXPECT_EQ(v, RegistryValue::String("root text"));
    ASSERT_EQ(RegistryQueryValue(key, "count", &v), RegStatus::Ok);
    // The digits after "dword:" are hexadecimal: 2a is 2 * 16 + 10 = 42.
    EXPECT_EQ(v, RegistryValue::Dword(42));
    ASSERT_EQ(RegistryQueryValue(key, "Rect", &v), RegStatus::Ok);
    EXPECT_EQ(v.data, (std::vector<uint8_t>{0x3C, 0, 0, 0}));
    ASSERT_EQ(RegistryQueryValue(key, "Files", &v), RegStatus::Ok);
    // Two names of five characters, a zero after each and the closing zero make 13.
    EXPECT_EQ(v, RegistryValue::MultiString(wxString(L"a.cvk\0b.cvk\0\0", 13)));
    ASSERT_EQ(RegistryQueryValue(key, "A=B", &v), RegStatus::Ok);
    EXPECT_EQ(v.text, "100%");
    ASSERT_EQ(RegistryQueryValue(key, "Future", &v), RegStatus::Ok);
    // The type number in "hex(11)" is decimal; read as hexadecimal it would be 17. A type without
    // a name of its own is kept with its number.
    EXPECT_EQ(v.type, 11u);
    // A line that cannot be parsed costs only that value. The sections after it are still read, as
    // the subkeys below show.
    EXPECT_EQ(RegistryQueryValue(key, "Broken", &v), RegStatus::NotFound);

    wxString name;
    // Subkeys come sorted without regard to case, not in file order. A plain character comparison
    // would put "Zeta" first, since 'Z' sorts before 'a'.
    ASSERT_EQ(RegistryEnumKey(key, 0, &name), RegStatus::Ok);
    EXPECT_EQ(name, "alpha");
    ASSERT_EQ(RegistryEnumKey(key, 1, &name), RegStatus::Ok);
    EXPECT_EQ(name, "Zeta");
    EXPECT_EQ(RegistryEnumKey(key, 2, &name), RegStatus::NoMoreItems);
    RegistryCloseKey(key);
}

TEST_F(RegistryTest, KeysWithSubkeysAreDeletedOnlyAsATree)
{
    // Creating a deep path also creates the keys above it, so "Cantivo 4" and "Layouts" exist
    // without calls of their own.
    Create("Software\\Velmora\\Cantivo 4\\Layouts\\Deep");
    Create("Software\\Velmora\\Cantivo 4\\Options");
    Create("Software\\Velmora\\Other");
    // The key still has subkeys, so the plain delete refuses it; DeleteKeyTree below removes it
    // with everything under it.
    EXPECT_EQ(RegistryDeleteKey(HKEY_CURRENT_USER, "Software\\Velmora\\Cantivo 4"), RegStatus::AccessDenied);

    CRegistry::DeleteKeyTree(HKEY_CURRENT_USER, "software\\velmora\\cantivo 4");
    EXPECT_FALSE(Exists("Software\\Velmora\\Cantivo 4"));
    EXPECT_FALSE(Exists("Software\\Velmora\\Cantivo 4\\Layouts\\Deep"));
    EXPECT_TRUE(Exists("Software\\Velmora\\Other"));
    CRegistry::DeleteKeyTree(HKEY_CURRENT_USER, "");   // nothing happens
    CRegistry::DeleteKeyTree(nullptr, "Software");
    // Neither the empty path nor the null root may remove anything, so the parent key has to be
    // there still.
    EXPECT_TRUE(Exists("Software\\Velmora"));
}

TEST_F(RegistryTest, OpenKeyLoadsValuesAndKeepsTheCacheForTheSamePath)
{
    HKEY key = Create("Software\\Velmora\\Cantivo");
    RegistrySetValue(key, "Text", RegistryValue::String("hello"));
    RegistrySetValue(key, "Count", RegistryValue::Dword(7));
    RegistrySetValue(key, "Huge", RegistryValue::String(wxString('x', 1100)));   // over 2048 bytes: skipped

    CRegistry reg;
    ASSERT_TRUE(reg.OpenKey("Software\\Velmora\\Cantivo"));
    // "Text" and "Count" are loaded; "Huge" takes 1100 * 2 = 2200 bytes and is left out.
    EXPECT_EQ(reg.GetEntryCount(), 2u);
    EXPECT_EQ(reg["text"].GetString(), "hello");
    EXPECT_EQ(reg["Count"].GetString(), "7");
    // Asking for an unknown name adds an entry to the cache alone. It marks the cache: a reload on
    // the next OpenKey would drop it and bring the count back to 2.
    reg.GetEntry("CacheOnly");
    ASSERT_TRUE(reg.OpenKey("SOFTWARE\\VELMORA\\CANTIVO"));
    EXPECT_EQ(reg.GetEntryCount(), 3u);
    // A different path empties the cache, and this key has no values of its own to load.
    ASSERT_TRUE(reg.OpenKey("Software\\Velmora"));
    EXPECT_EQ(reg.GetEntryCount(), 0u);
    EXPECT_FALSE(reg.OpenKey("Software\\Missing"));
    // A failed open also lets go of the key that was open before, so later stores cannot land in
    // it.
    EXPECT_EQ(reg.GetKeyHandle(), nullptr);
}

TEST_F(RegistryTest, GetEntrySearchesNewestFirst)
{
    CRegistry reg;
    // Names are cut to 2048 characters, so two long names end up as one stored name.
    const wxString base(wxT('n'), CRegEntry::MaxChars);
    CRegEntry& older = reg.GetEntry(base + "1");
    CRegEntry& newer = reg.GetEntry(base + "2");
    ASSERT_NE(&older, &newer);
    // The lookup compares the uncut name, so base + "2" does not match the older entry and gets
    // one of its own. Both are stored as plain base, and asking for exactly that must give the
    // later one.
    EXPECT_EQ(&reg.GetEntry(base), &newer);
}

TEST_F(RegistryTest, EntryStoresWriteThroughTheOpenKey)
{
    Create("Software\\Velmora\\Cantivo");
    CRegistry reg(CRegistry::CreateKey);
    ASSERT_TRUE(reg.OpenKey("Software\\Velmora\\Cantivo"));
    reg["Neg"].SetIntValue(-5);
    reg["Max"].SetDWORD(0xFFFFFFFF);
    const wxChar list[] = L"a\0b\0";
    // The array holds 'a', zero, 'b', zero and the literal's own terminator; that fifth character
    // closes the list.
    reg["List"].SetMultiString(list, 5);
    CRegEntry& empty = reg["Empty"];
    // A size of zero gives no value at all: the entry ends up as REG_NONE and nothing reaches the
    // store, as the query for "Empty" below confirms.
    empty.SetBinary("x", 0);

    EXPECT_EQ(reg["Max"].GetString(), "4294967295");
    EXPECT_EQ(reg["List"].GetMultiStringList(), (std::vector<wxString>{"a", "b"}));
    EXPECT_EQ(reg["List"].GetString(), wxString(L"a\0b\0\0", 5));
    wxChar buffer[4];
    // A buffer that is too small gets what fits, 4 of the 5 characters. The closing zero is lost,
    // so the returned count has to give the length.
    EXPECT_EQ(reg["List"].GetMultiString(buffer, 4), 4u);
    EXPECT_EQ(wxString(buffer, 4), wxString(L"a\0b\0", 4));
    EXPECT_EQ(empty.GetType(), static_cast<uint32_t>(REG_NONE));
    EXPECT_FALSE(empty.HasValue());

    HKEY key = nullptr;
    ASSERT_EQ(RegistryOpenKey(HKEY_CURRENT_USER, "Software\\Velmora\\Cantivo", KEY_READ, &key), RegStatus::Ok);
    RegistryValue v;
    ASSERT_EQ(RegistryQueryValue(key, "Neg", &v), RegStatus::Ok);
    // SetIntValue stores decimal text, not a DWORD, which keeps the sign.
    EXPECT_EQ(v, RegistryValue::String("-5"));
    ASSERT_EQ(RegistryQueryValue(key, "List", &v), RegStatus::Ok);
    EXPECT_EQ(v.text, wxString(L"a\0b\0", 5));
    EXPECT_EQ(RegistryQueryValue(key, "Empty", &v), RegStatus::NotFound);

    // Without an open key a store changes only the cache.
    reg.CloseKey();
    reg["Neg"].SetString("cached");
    EXPECT_TRUE(reg["Neg"].HasValue());
    // The separate read handle still finds the old text, so the store was not touched.
    ASSERT_EQ(RegistryQueryValue(key, "Neg", &v), RegStatus::Ok);
    EXPECT_EQ(v.text, "-5");
    RegistryCloseKey(key);
}

TEST_F(RegistryTest, OnDemandAndNoCacheObjects)
{
    HKEY key = Create("Software\\Velmora\\Cantivo");
    CRegistry reg(CRegistry::OpenOnDemand | CRegistry::NoCache);
    ASSERT_TRUE(reg.OpenKey("Software\\Velmora\\Cantivo", HKEY_CURRENT_USER, KEY_READ));
    EXPECT_EQ(reg.GetKeyHandle(), nullptr);   // closed between accesses

    // The store goes through although the object was opened with KEY_READ, and the key is closed
    // again right after it.
    reg["Folder"].SetString("/srv/songs");
    EXPECT_EQ(reg.GetKeyHandle(), nullptr);
    RegistryValue v;
    ASSERT_EQ(RegistryQueryValue(key, "Folder", &v), RegStatus::Ok);
    EXPECT_EQ(v.text, "/srv/songs");

    // Another writer changes the value: a no-cache read sees it.
    RegistrySetValue(key, "Folder", RegistryValue::String("/media/songs"));
    EXPECT_EQ(reg["Folder"].GetString(), "/media/songs");
    EXPECT_EQ(reg.GetKeyHandle(), nullptr);
}

TEST_F(RegistryTest, KeyHelperLooksUpStringsAndSubkeys)
{
    HKEY key = Create("Software\\Classes\\.cvk");
    RegistrySetValue(key, "", RegistryValue::String("Cantivo.Script"));
    RegistrySetValue(key, "Number", RegistryValue::Dword(1));
    Create("Software\\Classes\\.cvk\\OpenWithProgids");
    Create("Software\\Classes\\.cvk\\ShellNew");

    CRegKeyHelper helper;
    EXPECT_FALSE(helper.Open(HKEY_CURRENT_USER, "Software\\Classes\\.none"));
    ASSERT_TRUE(helper.Open(HKEY_CURRENT_USER, "Software\\Classes\\.cvk"));
    // Filled beforehand so that leftover text would show. A failed lookup must clear the string,
    // as the "Absent" query checks.
    wxString value = "stale";
    ASSERT_TRUE(helper.QueryString(value, wxString()));
    EXPECT_EQ(value, "Cantivo.Script");
    EXPECT_FALSE(helper.QueryString(value, "Absent"));
    EXPECT_EQ(value, "");
    // A number is not turned into text here, unlike CRegistry's GetString, which gives "7" for a
    // DWORD of 7.
    EXPECT_FALSE(helper.QueryString(value, "Number"));
    wxArrayString names;
    names.push_back("stale");
    // Replaces what the array held; if it appended, "stale" would make three names.
    helper.EnumSubkeys(names);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "OpenWithProgids");
    EXPECT_EQ(names[1], "ShellNew");
}
