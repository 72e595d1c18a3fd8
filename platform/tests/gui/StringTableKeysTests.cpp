// A menu label's key (the text after its tab) is read by the toolkit: written any other way
// (a key name in the program's language) the item shows no key and the toolkit complains;
// the toolkit itself shows the key in the user's language.
#include "platform/StringTable.h"

#include <gtest/gtest.h>
#include <wx/accel.h>

#include <memory>

TEST(StringTableKeys, EveryLabelKeyOfBothTablesIsOneTheToolkitReads)
{
    const std::unique_ptr<ResourceModule> english = ResourceModule::BuiltInEnglish();
    const std::unique_ptr<ResourceModule> spanish =
        ResourceModule::LoadLibrary(StringTable::DefaultSpanishLibraryPath());
    ASSERT_TRUE(english);
    ASSERT_TRUE(spanish);
    int keys = 0;
    for (const ResourceModule* table : {english.get(), spanish.get()}) {
        for (unsigned id : table->Ids()) {
            const wxString& text = *table->Find(id);
            if (text.Find('\t') == wxNOT_FOUND)
                continue;
            // The punctuation keys' spaced form ("Alt + -") is tidied where it goes on a menu.
            wxString key = text.AfterFirst('\t');
            key.Replace(" + ", "+");
            wxAcceleratorEntry entry;
            EXPECT_TRUE(entry.FromString(key)) << id << ": \"" << key << "\"";
            ++keys;
        }
    }
    EXPECT_GT(keys, 20);
}
