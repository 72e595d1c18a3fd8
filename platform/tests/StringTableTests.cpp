/*
 * Checks the lookup of program texts by number, with English built in and a Spanish library that
 * can be put in front of it. The current module is state shared by the whole process, so the
 * fixture resets it after each test. Loading is tried with the real library, a missing file, a
 * file that is no library and a library without a table; a small table made in memory shows the
 * fallback.
 */
#include "platform/StringTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Every test leaves the built-in English table current.
class StringTableTest : public ::testing::Test {
protected:
    void TearDown() override { StringTable::SetCurrentModule(nullptr); }
};

TEST_F(StringTableTest, EnglishIsBuiltIn)
{
    EXPECT_FALSE(StringTable::IsLibraryCurrent());
    EXPECT_EQ(StringTable::Load(61697), "Failed to open document: %1");
    EXPECT_EQ(StringTable::Load(61698), "Failed to save document: %1");
    EXPECT_EQ(StringTable::Load(32831), "Velmora");
    EXPECT_EQ(StringTable::Load(32856), "File %1 cannot be loaded.\r\n%2.");
    EXPECT_EQ(StringTable::Load(198), "\"End of ...\" cues");
    // Load answers an unknown id with an empty text and no error; Has reports that the id is
    // absent.
    EXPECT_EQ(StringTable::Load(1), "");
    EXPECT_FALSE(StringTable::Has(1));
}

TEST_F(StringTableTest, SpanishLibraryCoversEveryEnglishId)
{
    wxString error;
    ASSERT_TRUE(StringTable::LoadSpanishLibrary(StringTable::DefaultSpanishLibraryPath(), &error))
        << error << " (looked at " << StringTable::DefaultSpanishLibraryPath() << ")";
    EXPECT_TRUE(StringTable::IsLibraryCurrent());
    EXPECT_EQ(StringTable::Load(42764), "Aceptar");
    EXPECT_EQ(StringTable::Load(42765), "Cancelar");
    EXPECT_EQ(StringTable::Load(50232), wxString::FromUTF8("Sí"));

    // Loaded a second time as a separate module, because the lookup through StringTable falls back
    // to English and would hide a missing translation.
    std::unique_ptr<ResourceModule> spanish = ResourceModule::LoadLibrary(StringTable::DefaultSpanishLibraryPath());
    ASSERT_TRUE(spanish);
    EXPECT_EQ(spanish->Ids(), StringTable::BuiltInIds()) << "the two tables list different ids";
    for (unsigned id : spanish->Ids())
        EXPECT_FALSE(spanish->Find(id)->empty()) << id;
}

TEST_F(StringTableTest, MissingLibraryFailsCleanly)
{
    const wxString missing = "/nonexistent/folder/libloquela.so";
    wxString error;
    EXPECT_FALSE(StringTable::LoadSpanishLibrary(missing, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(StringTable::IsLibraryCurrent());
    // The failed load leaves the English table in use.
    EXPECT_EQ(StringTable::Load(42764), "Ok");
}

TEST_F(StringTableTest, FileWithoutStringTableIsRefused)
{
    // A file that is no library, and a library without the table function.
    const std::filesystem::path junk = std::filesystem::temp_directory_path() / "cantivo-junk-library.so";
    std::ofstream(junk) << "not a library";
    wxString error;
    EXPECT_FALSE(ResourceModule::LoadLibrary(junk.string(), &error));
    EXPECT_FALSE(error.empty());
    std::filesystem::remove(junk);
    // The C math library loads without trouble, so this reaches the later check for the table
    // function, which the junk file never gets to.
    EXPECT_FALSE(ResourceModule::LoadLibrary("libm.so.6", &error));
    EXPECT_TRUE(error.Contains("no string table"));
}

TEST_F(StringTableTest, IdsMissingFromTheLibraryFallBackToEnglish)
{
    // One entry is enough: 42764 comes from this module, 42765 from the English table, and 999999
    // is in neither and gives an empty text.
    StringTable::SetCurrentModule(ResourceModule::FromEntries({{42764, "Aceptar"}}, "partial"));
    EXPECT_TRUE(StringTable::IsLibraryCurrent());
    EXPECT_EQ(StringTable::Load(42764), "Aceptar");
    EXPECT_EQ(StringTable::Load(42765), "Cancel");
    EXPECT_EQ(StringTable::Load(999999), "");
    StringTable::SetCurrentModule(nullptr);
    EXPECT_EQ(StringTable::Load(42764), "Ok");
}

} // namespace
