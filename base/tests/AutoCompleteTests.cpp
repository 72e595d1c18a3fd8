// The completion rule of the auto-completing combo box.
#include "base/GlobalHelpers.h"

#include <gtest/gtest.h>

namespace {

// Completes a book name the typed text begins, keeping what follows the book; the
// parser's own completion behaves the same way for these inputs.
wxString CompleteBook(const wxString& typed, const wxArrayString& books)
{
    // The first match in list order wins. The strict length test keeps a fully typed name from
    // matching itself: "Genesis" is 7 letters against 7, so it is passed over.
    for (const wxString& book : books)
        if (book.length() > typed.length() && book.Left(typed.length()).CmpNoCase(typed) == 0)
            return book;
    // Handing back the typed text unchanged is how a completer says that it found nothing.
    return typed;
}

} // namespace

// Each row is one call: the inputs, the expected return value, the expected text and selection,
// and the state the deletion flag is left in. Rows that expect no change carry an empty text and
// zeros, which are not compared.
TEST(ComboAutoComplete, CompletesOnlyLongerTextsThatBeginWithTheTyped)
{
    struct Case {
        const char* typed;
        // Becomes the start of the new selection, while the end is the length of the completed
        // text: "gen" with 1 here selects 1 to 7 of "Genesis".
        long selectionStart;
        bool autoComplete;
        bool deletion;
        bool changes;
        const char* text;
        long from, to;
        bool deletionAfter;
    };
    const Case cases[] = {
        {"gen", 3, true, false, true, "Genesis", 3, 7, false},
        {"GEN", 3, true, false, true, "Genesis", 3, 7, false},
        {"1 co", 4, true, false, true, "1 Corinthians", 4, 13, false},
        {"gen", 1, true, false, true, "Genesis", 1, 7, false},      // from the old selection start
        {"Genesis", 7, true, false, false, "", 0, 0, false},        // nothing longer
        {"xyz", 3, true, false, false, "", 0, 0, false},            // nothing completes
        {"gen", 3, true, true, false, "", 0, 0, false},             // skipped once after a deletion
        {"gen", 3, false, false, false, "", 0, 0, false},           // no auto-completion style
        {"gen", 3, false, true, false, "", 0, 0, true},             // the flag waits for a completion
    };
    for (const Case& c : cases) {
        ComboAutoCompleteInput input;
        input.text = c.typed;
        input.selectionStart = c.selectionStart;
        input.autoComplete = c.autoComplete;
        input.bookNames = wxArrayString();
        input.bookNames.Add("Genesis");
        input.bookNames.Add("1 Corinthians");
        // A copy, because the call takes the flag by reference and may clear it, while the table
        // is const.
        bool deletion = c.deletion;
        AutoCompletion result;
        EXPECT_EQ(AutoCompleteComboText(input, deletion, CompleteBook, result), c.changes) << c.typed;
        EXPECT_EQ(deletion, c.deletionAfter) << c.typed;
        if (c.changes) {
            EXPECT_EQ(result.text, c.text) << c.typed;
            EXPECT_EQ(result.selectFrom, c.from) << c.typed;
            EXPECT_EQ(result.selectTo, c.to) << c.typed;
        }
    }
}

TEST(ComboAutoComplete, DeletionSkipsTheNextCompletionOnly)
{
    ComboAutoCompleteInput input;
    input.text = "ex";
    input.selectionStart = 2;
    input.autoComplete = true;
    input.bookNames.Add("Exodus");
    bool deletion = true;
    AutoCompletion result;
    // This call uses up the flag, so the same input completes on the next one.
    EXPECT_FALSE(AutoCompleteComboText(input, deletion, CompleteBook, result));
    EXPECT_TRUE(AutoCompleteComboText(input, deletion, CompleteBook, result));
    EXPECT_EQ(result.text, "Exodus");
}

TEST(ComboAutoComplete, WithoutACompleterTheTextStays)
{
    ComboAutoCompleteInput input;
    input.text = "ex";
    input.autoComplete = true;
    bool deletion = false;
    AutoCompletion result;
    // A default-constructed completer is empty; the call has to report no change instead of
    // invoking it.
    EXPECT_FALSE(AutoCompleteComboText(input, deletion, ReferenceCompleter(), result));
    SetReferenceCompleter(CompleteBook);
    input.bookNames.Add("Exodus");
    EXPECT_TRUE(AutoCompleteComboText(input, deletion, GetReferenceCompleter(), result));
    // The completer is shared by the whole process, so it is taken out again before other tests
    // run.
    SetReferenceCompleter(nullptr);
    EXPECT_FALSE(GetReferenceCompleter());
}
