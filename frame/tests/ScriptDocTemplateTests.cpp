// Scripts of the decks (no window): opening into the template, a damaged or missing
// file, the combo's recent list, and the script file dialog's filter entries.
#include "frame/ScriptDocTemplate.h"

#include "controls/FileKinds.h"
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The paths are joined from adjacent string literals, so CANTIVO_TEST_DATA has to be defined by
// the build as a quoted string.
const wxString kGood = CANTIVO_TEST_DATA "/two_comments.cvk";
const wxString kDamaged = CANTIVO_TEST_DATA "/damaged.cvk";
const wxString kMissing = CANTIVO_TEST_DATA "/no_such_script.cvk";

// Stands in for the combo box and records what it is told. The recent vector grows with each
// AddToRecent call, so its size counts them, while shown keeps only the last path.
class RecordingCombo : public IRecentPathCombo {
public:
    void AddToRecent(const wxString& path) override { recent.push_back(path); }
    void ShowPath(const wxString& path) override { shown = path; }
    std::vector<wxString> recent;
    wxString shown;
};

TEST(ScriptFileFilter, OpenListsFourEntriesInOrderSaveTwo)
{
    const std::vector<wxString> open = SplitFilterText(BuildScriptFileFilter(true));
    // Asserted rather than expected, because the lines below index the entries and would read past
    // the end of a shorter list.
    ASSERT_EQ(open.size(), 4u);
    EXPECT_EQ(FilterEntryPatterns(open[0]), "*.cvk;*.cvm;*.box");
    EXPECT_TRUE(open[1].StartsWith("Cantivo 4 Script"));
    EXPECT_TRUE(open[2].StartsWith("Cantivo 3.5 Script"));
    EXPECT_EQ(FilterEntryPatterns(open[3]), "*.*");
    // The whole filter text ends in a double bar, which the split entries no longer show.
    EXPECT_TRUE(BuildScriptFileFilter(true).EndsWith("||"));

    const std::vector<wxString> save = SplitFilterText(BuildScriptFileFilter(false));
    ASSERT_EQ(save.size(), 2u);
    EXPECT_TRUE(save[0].StartsWith("Cantivo 4 Script"));
    EXPECT_TRUE(save[1].StartsWith("Cantivo 3.5 Script"));
}

TEST(DeckDocument, OpensIntoTheTemplateAndTheRecentList)
{
    // The template gets a function that makes the document, which lets the last test hand it one
    // that returns null.
    CScriptDocTemplate docTemplate([] { return std::make_unique<CScriptDoc>(true); });
    RecordingCombo combo;
    ASSERT_TRUE(OpenDeckDocument(docTemplate, kGood, &combo, true));
    EXPECT_EQ(docTemplate.GetDocument()->Cues.GetSize(), 2);
    EXPECT_EQ(docTemplate.GetDocument()->GetPathName(), kGood);
    EXPECT_EQ(combo.recent, std::vector<wxString>{kGood});
    // Without the flag the recent list stays as it was.
    ASSERT_TRUE(OpenDeckDocument(docTemplate, kGood, &combo, false));
    // The combo is passed both times, so the size staying at 1 comes from the last argument being
    // false.
    EXPECT_EQ(combo.recent.size(), 1u);
}

TEST(DeckDocument, FailedOpensLeaveTheComboOnThePreviousPath)
{
    struct Case {
        const char* name;
        wxString path;
        int cuesAfter;   // a damaged script empties the deck; a missing one leaves it
    };
    // The good script holds 2 cues. A missing file must be noticed before they are dropped, hence
    // 2 afterwards; a damaged one fails once they are gone, hence 0.
    const Case cases[] = {{"damaged", kDamaged, 0}, {"missing", kMissing, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case opens the good script in a new template and combo, so the deck emptied by the
        // first case cannot affect the second.
        CScriptDocTemplate docTemplate([] { return std::make_unique<CScriptDoc>(true); });
        RecordingCombo combo;
        ASSERT_TRUE(OpenDeckDocument(docTemplate, kGood, &combo, true));
        EXPECT_FALSE(OpenDeckDocument(docTemplate, c.path, &combo, true));
        // Since shown holds the last path given, this fails if the combo is left on the path that
        // did not open.
        EXPECT_EQ(combo.shown, kGood);
        EXPECT_EQ(combo.recent.size(), 1u);
        EXPECT_EQ(docTemplate.GetDocument()->Cues.GetSize(), c.cuesAfter);
    }
}

TEST(DeckDocument, NoPathGivesAnEmptyUntitledScript)
{
    CScriptDocTemplate docTemplate([] { return std::make_unique<CScriptDoc>(true); });
    // Opened first so that there are cues and a path to lose; otherwise the empty result would
    // prove nothing.
    ASSERT_NE(docTemplate.OpenDocumentFile(kGood), nullptr);
    CScriptDoc* doc = docTemplate.OpenDocumentFile(wxString());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->Cues.GetSize(), 0);
    EXPECT_TRUE(doc->GetPathName().empty());
    EXPECT_FALSE(doc->IsModified());
}

TEST(DeckDocument, DocumentThatCannotBeMadeIsReported)
{
    CScriptDocTemplate docTemplate([] { return std::unique_ptr<CScriptDoc>(); });
    wxString reported;
    // The callback writes to reported by reference, so that string must outlive every use of the
    // template in this test.
    docTemplate.reportFailure = [&](const wxString& message) { reported = message; };
    EXPECT_EQ(docTemplate.OpenDocumentFile(kGood), nullptr);
    EXPECT_EQ(reported, "Failed to create document");
}

} // namespace
