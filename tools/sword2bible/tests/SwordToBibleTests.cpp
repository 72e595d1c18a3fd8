#include "decks/BiblePassage.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "testsupport/TestEnvironment.h"
#include "tools/sword2bible/SwordToBible.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/utils.h>

namespace {

wxString Dir(const char* hint)
{
    return wxString::FromUTF8(testsupport::MakeTempDir(hint));
}

TEST(SwordToBible, ConvertsJohnFromTheKingJamesModule)
{
    const wxString library = Dir("kjv");
    const wxString out = Paths::Join(library, wxT("kjv.msb"));
    SwordConvertOptions options;
    options.moduleName = wxT("engKJV2006eb");
    options.outputPath = out;
    options.versionName = wxT("King James Version");
    options.abbreviation = wxT("KJV");
    options.books.Add(wxT("John"));
    options.books.Add(wxT("Rev"));
    const SwordConvertResult result = ConvertSwordModule(options);
    ASSERT_TRUE(result.ok) << result.error.utf8_string();
    EXPECT_EQ(result.books, 2);
    EXPECT_EQ(result.verses, 879 + 404);

    CProfileFile profile(Paths::Join(Dir("profile"), wxT("settings.ini")));
    LoadBibleVersions(library, profile, wxT("Bibles"));
    CBiblePassage cue;
    CBibleBookList books;
    wxString text = wxT("John 3:16 (KJV)");
    bool changed = false;
    ASSERT_TRUE(books.ParseReference(cue, text, wxString(), changed));
    ASSERT_EQ(cue.slides.size(), 1u);
    EXPECT_EQ(cue.slides[0].text, wxT("For God so loved the world, that he gave his only begotten Son, that whosoever "
                                      "believeth in him should not perish, but have everlasting life."));
    EXPECT_EQ(text, wxT("John 3:16 (KJV)"));
    EXPECT_EQ(cue.BookNumber, 303);
    // Revelation follows John in the converted list, and the last verse wraps to John.
    LoadBiblePassage(cue, wxT("King James Version"), 326, 22, 22, 21, 21, 1, true);
    RefreshBibleSource(cue);
    EXPECT_EQ(cue.FormatReference(7), wxT("John 1:1"));
    PublishBibleVersions({});
}

TEST(SwordToBible, SpanishModuleKeepsItsBookNames)
{
    const wxString out = Paths::Join(Dir("rv"), wxT("rv.msb"));
    SwordConvertOptions options;
    options.moduleName = wxT("spaRV1909eb");
    options.outputPath = out;
    options.books.Add(wxT("John"));
    if (!wxFileName::FileExists(wxT("/usr/share/sword/mods.d/spaRV1909eb.conf")))
        GTEST_SKIP() << "sword-text-sparv is not installed";
    const SwordConvertResult result = ConvertSwordModule(options);
    ASSERT_TRUE(result.ok) << result.error.utf8_string();
    CDbSession db;
    ASSERT_TRUE(OpenBibleDatabase(db, out));
    CDbStatement st(db, "SELECT [Book Name] FROM Books");
    ASSERT_TRUE(st.Step());
    EXPECT_EQ(st.ColumnText(0), wxT("Juan"));
}

TEST(SwordToBible, ProgramReportsErrorsAndLeavesNoFile)
{
    const wxString out = Paths::Join(Dir("bad"), wxT("x.msb"));
    const wxScopedCharBuffer o = out.utf8_str();
    const char* bad[] = {CANTIVO_SWORD2BIBLE, "NoSuchModule", o.data(), nullptr};
    EXPECT_EQ(wxExecute(bad, wxEXEC_SYNC | wxEXEC_NODISABLE), 1);
    EXPECT_FALSE(wxFileName::FileExists(out));
    const char* usage[] = {CANTIVO_SWORD2BIBLE, nullptr};
    EXPECT_EQ(wxExecute(usage, wxEXEC_SYNC | wxEXEC_NODISABLE), 2);
    const char* good[] = {CANTIVO_SWORD2BIBLE, "engKJV2006eb", o.data(), "--books", "Jude", nullptr};
    EXPECT_EQ(wxExecute(good, wxEXEC_SYNC | wxEXEC_NODISABLE), 0);
    EXPECT_TRUE(wxFileName::FileExists(out));
}

TEST(SwordToBible, CleansParagraphMarksAndBlanks)
{
    EXPECT_EQ(CleanSwordText(wxString::FromUTF8("\xC2\xB6 For God  so\nloved ")), wxT("For God so loved"));
    int extra = 0;
    EXPECT_EQ(BookNumberForOsis(wxT("Gen"), 1, 1, extra), 100);
    EXPECT_EQ(BookNumberForOsis(wxT("Mal"), 1, 39, extra), 138);
    EXPECT_EQ(BookNumberForOsis(wxT("Tob"), 1, 40, extra), 200);
    EXPECT_EQ(BookNumberForOsis(wxT("Rev"), 2, 27, extra), 326);
}

} // namespace
