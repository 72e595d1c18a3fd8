// The deck's editing commands without a display: a fake deck window with a fake clipboard,
// a fake script view and a fake cue properties box.
#include "firing/CueEngine.h"
#include "FiringFakes.h"
#include "model/ItemClipboard.h"
#include "model/ItemFactory.h"
#include "model/UndoManager.h"

#include <gtest/gtest.h>
#include <wx/tokenzr.h>

#include <algorithm>
#include <string>

using namespace firingtest;

namespace {

class FakeClipboard : public ICueClipboard {
public:
    bool PutCueBlock(const std::vector<uint8_t>& data) override
    {
        block = data;
        hasBlock = true;
        files.clear();
        return true;
    }
    bool GetCueBlock(std::vector<uint8_t>& data) override
    {
        if (hasBlock)
            data = block;
        return hasBlock;
    }
    std::vector<wxString> GetFiles() override { return files; }
    bool HasCuesOrFiles() override { return hasBlock || !files.empty(); }

    // Puts copies of the cues on the clipboard as another deck or the script would.
    void PutCues(const std::vector<CMainItem*>& cues)
    {
        CMainItemArray list;
        for (CMainItem* cue : cues)
            list.Add(cue);
        PutCueBlock(CopyToSharedMemory(list));
        list.RemoveAll();
    }
    std::vector<wxString> ReadTitles() const
    {
        CMainItemArray list;
        ReadFromSharedMemory(block, list);
        std::vector<wxString> titles;
        for (CItem* item : list)
            titles.push_back(static_cast<CMainItem*>(item)->GetName());
        list.DeleteAll();
        return titles;
    }

    std::vector<uint8_t> block;
    bool hasBlock = false;
    std::vector<wxString> files;
};

// The script view's side of an insert edit: the cues take the script's unique numbers,
// copies go into the script, and the command becomes one step of its undo history.
class FakeScriptView : public ICueCommandOwner {
public:
    CScriptDoc& GetScriptDocument() override { return doc; }
    std::vector<int32_t>& GetSelectionList() override { return selection; }
    void Execute(std::unique_ptr<CCueCommand> command)
    {
        CMainItemArray inserted;
        for (CItem* item : *command) {
            auto* cue = static_cast<CMainItem*>(item);
            cue->UniqueNumber = doc.NextUniqueNumber++;
            cue->Index = doc.Cues.GetSize() + inserted.GetSize();
            std::unique_ptr<CMainItem> copy = CloneItem(*cue);
            copy->Index = cue->Index;
            inserted.Add(copy.release());
        }
        doc.InsertItems(inserted, false);
        inserted.RemoveAll();
        doc.RenumberCues();
        received.push_back(command.get());
        history.AddCommand(std::move(command));
    }
    std::string Titles() const
    {
        std::string out;
        for (CItem* item : doc.Cues)
            out += (out.empty() ? "" : " ") + static_cast<CMainItem*>(item)->GetName().ToStdString();
        return out;
    }
    CMainScriptDoc doc;
    std::vector<int32_t> selection;
    CCommandManager history{*this};
    std::vector<CCueCommand*> received;   // owned by the history
};

// The deck window of the tests.
class EditDeck : public ICueDeckWindow {
public:
    explicit EditDeck(int kind) : engine(kind, kind == 0 ? 100 : 0, this) {}
    void SetDocumentModified() override { modified++; }
    int RowAtPoint(int, int y) override { return y / 10; }
    bool IsDeckLocked() override { return locked; }
    ICueClipboard* GetClipboard() override { return &clipboard; }
    void ResetPageList() override { pageListResets++; }
    bool HasCuePropertiesBox() override { return hasBox; }
    bool IsCueInPropertiesBox(const CMainItem* cue) override { return cue && cue == boxCue; }
    void CloseCueProperties(const CMainItem* cue) override
    {
        closed.push_back(cue);
        if (cue == boxCue)
            boxCue = nullptr;
    }
    bool PromptApplyCueChanges() override
    {
        prompts++;
        return applyAnswer;
    }
    void ShowCueProperties(CMainItem* cue, int page) override
    {
        boxCue = cue;
        boxPage = page;
        shown++;
    }
    bool HasScriptView() override { return hasScriptView; }
    bool IsScriptLocked() override { return scriptLocked; }
    void ExecuteScriptCommand(std::unique_ptr<CCueCommand> command) override { scriptView.Execute(std::move(command)); }
    void EditRowLabel(int row) override { labelRow = row; }
    bool AutoOpenCueProperties() override { return autoOpen; }
    bool HasImageEditor() override { return imageEditor; }

    // Rows from letters: I image, S sound, V video, A animation, T text, C comment, L loop
    // (Go from `go`), P sound control, B Bible. Titles are the letter and the row.
    void Fill(const std::string& letters, int32_t go = 0, int32_t goLast = -1)
    {
        std::vector<std::unique_ptr<CMainItem>> items;
        for (char c : letters)
            items.push_back(Make(c, wxString::Format("%c%d", c, static_cast<int>(items.size())), go, goLast));
        engine.InsertItems(std::move(items), 0, 0);
        engine.Rows().ClearSelection();
    }
    static std::unique_ptr<CMainItem> Make(char c, const wxString& title, int32_t go = 0, int32_t goLast = -1)
    {
        std::unique_ptr<CMainItem> item;
        switch (c) {
        case 'S': item = std::make_unique<CMediaItem>(CueTypeSound); break;
        case 'V': item = std::make_unique<CMediaItem>(CueTypeVideo); break;
        case 'A': item = std::make_unique<CMediaItem>(CueTypeAnimation); break;
        case 'T': item = std::make_unique<CTextItem>(); break;
        case 'B': item = CreateItemByCueType(CueTypeBible, false); break;
        case 'C': item = std::make_unique<CCommentItem>(); break;
        case 'P': item = std::make_unique<CLoopItem>(ControlSound); break;
        case 'L': {
            auto loop = std::make_unique<CLoopItem>(ControlScript);
            loop->Go = go;
            loop->GoLast = goLast;
            item = std::move(loop);
            break;
        }
        default: item = std::make_unique<CMediaItem>(CueTypeImage); break;
        }
        item->SetTitle(title);
        return item;
    }
    void Select(std::initializer_list<int> rows)
    {
        engine.Rows().ClearSelection();
        for (int r : rows)
            engine.Rows().Select(r, true);
    }
    std::string Titles() const
    {
        std::string out;
        for (int r = 0; r < engine.Rows().GetCount(); ++r) {
            if (!out.empty())
                out += ' ';
            const CMainItem* item = engine.Rows().GetItem(r);
            out += item ? item->GetName().ToStdString() : "-";
        }
        return out;
    }
    CLoopItem* LoopAt(int row) { return dynamic_cast<CLoopItem*>(engine.Rows().GetItem(row)); }

    CCueEngine engine;
    FakeClipboard clipboard;
    FakeScriptView scriptView;
    std::vector<CCueCommand*>& script = scriptView.received;
    std::vector<const CMainItem*> closed;
    const CMainItem* boxCue = nullptr;
    int boxPage = -1;
    int shown = 0;
    int prompts = 0;
    bool applyAnswer = true;
    int modified = 0;
    int pageListResets = 0;
    int labelRow = -1;
    bool locked = false;
    bool hasBox = false;
    bool hasScriptView = true;
    bool scriptLocked = false;
    bool autoOpen = false;
    bool imageEditor = false;
};

std::unique_ptr<CSectionItem> MakeSection(const wxString& title, std::initializer_list<const char*> children)
{
    auto section = std::make_unique<CSectionItem>();
    section->SetTitle(title);
    for (const char* child : children) {
        auto cue = std::make_unique<CMediaItem>(CueTypeImage);
        cue->SetTitle(child);
        cue->Index = section->Index + 1 + section->Children.GetSize();   // the child's place
        section->InsertChild(cue.release());
    }
    return section;
}

std::string TitlesOf(const std::vector<std::unique_ptr<CMainItem>>& items)
{
    std::string out;
    for (const auto& item : items)
        out += (out.empty() ? "" : " ") + item->GetName().ToStdString();
    return out;
}

} // namespace

// ---- sections ----

TEST(CueEditing, ExpandSectionsPutsChildrenOfEachSectionFirstThenTheOtherCues)
{
    struct Case {
        const char* layout;   // "[" opens a section of the children up to "]"; other words are cues
        const char* expected;
    };
    const Case cases[] = {
        {"a [b c] d [e]", "b c e a d"},
        {"[x] [y z]", "x y z"},
        {"a b", "a b"},
        {"[] a", "a"},
        {"", ""},
    };
    for (const Case& c : cases) {
        std::vector<std::unique_ptr<CMainItem>> items;
        std::vector<CMainItem*> children;
        CSectionItem* open = nullptr;
        wxStringTokenizer words(c.layout, " ");
        while (words.HasMoreTokens()) {
            wxString word = words.GetNextToken();
            if (word.StartsWith("[")) {
                items.push_back(MakeSection("section", {}));
                open = static_cast<CSectionItem*>(items.back().get());
                word = word.Mid(1);
            }
            const bool closes = word.EndsWith("]");
            if (closes)
                word.RemoveLast();
            if (!word.empty()) {
                auto cue = std::make_unique<CMediaItem>(CueTypeImage);
                cue->SetTitle(word);
                if (open) {
                    cue->Index = open->Index + 1 + open->Children.GetSize();
                    children.push_back(cue.get());
                    open->InsertChild(cue.release());
                } else {
                    items.push_back(std::move(cue));
                }
            }
            if (closes)
                open = nullptr;
        }
        ExpandSectionsInArray(items);
        EXPECT_EQ(TitlesOf(items), c.expected) << c.layout;
        // The children stand in the array (alive, without a parent) after their sections went.
        for (CMainItem* child : children) {
            const bool found = std::any_of(items.begin(), items.end(), [child](auto& i) { return i.get() == child; });
            EXPECT_TRUE(found) << c.layout;
            EXPECT_EQ(child->Parent, nullptr);
        }
    }
}

// ---- paste ----

TEST(CueEditing, PasteByDeckKindAndCommand)
{
    struct Case {
        const char* name;
        int kind;
        int command;
        const char* clipboard;   // letters of cues; '[' adds a section of two pictures
        const char* expected;    // rows after the paste into "I0 I1" with row 0 selected
    };
    const Case cases[] = {
        {"SectionIntoCueDeckInsertsItsChildren", CueListDeck, 2072, "[T", "I0 c1 c2 T1 I1"},
        {"WithoutTheCueDeckCommandASectionStays", CueListDeck, -1, "[", "I0 section I1"},
        {"TextIntoAudioPlaylistInsertsNothing", CueListSoundPlaylist, -1, "T", "I0 I1"},
        {"VideoPlaylistKeepsVideoAnimationAndSound", CueListVideoPlaylist, 2072, "TVASCP", "I0 V1 A2 S3 I1"},
        {"SectionOfPicturesIntoPlaylistInsertsNothing", CueListVideoPlaylist, 2072, "[", "I0 I1"},
    };
    for (const Case& c : cases) {
        EditDeck deck(c.kind);
        deck.Fill("II");
        deck.Select({0});
        std::vector<std::unique_ptr<CMainItem>> owned;
        std::vector<CMainItem*> cues;
        int i = 0;
        for (const char* p = c.clipboard; *p; ++p, ++i) {
            if (*p == '[')
                owned.push_back(MakeSection("section", {"c1", "c2"}));
            else
                owned.push_back(EditDeck::Make(*p, wxString::Format("%c%d", *p, i)));
            cues.push_back(owned.back().get());
        }
        deck.clipboard.PutCues(cues);
        const int before = deck.modified;
        deck.engine.PasteCues(c.command);
        EXPECT_EQ(deck.Titles(), c.expected) << c.name;
        EXPECT_EQ(deck.modified > before, std::string(c.expected) != "I0 I1") << c.name;
    }
}

TEST(CueEditing, PasteOfFilesDamagedBlocksAndLockedDecks)
{
    // Files become cues by their type; a script file among them is left out.
    EditDeck files(CueListDeck);
    files.clipboard.files = {"/nowhere/a.mp3", "/nowhere/show.cvk", "/nowhere/b.jpg", "/nowhere/c.xyz"};
    files.engine.PasteCues(2072);
    ASSERT_EQ(files.engine.Rows().GetCount(), 2);
    EXPECT_EQ(files.engine.Rows().GetItem(0)->GetCueType(), CueTypeSound);
    EXPECT_EQ(files.engine.Rows().GetItem(1)->GetCueType(), CueTypeImage);

    // A damaged block inserts nothing, whatever part of it could be read.
    EditDeck deck(CueListDeck);
    deck.Fill("II");
    CMediaItem cue(CueTypeImage);
    deck.clipboard.PutCues({&cue, &cue});
    std::vector<uint8_t> whole = deck.clipboard.block;
    const std::vector<std::vector<uint8_t>> damaged = {
        {},
        {5, 0, 0, 0},
        {0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3},
        std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(whole.size()) - 7),
    };
    for (const auto& block : damaged) {
        deck.clipboard.block = block;
        deck.engine.PasteCues(2072);
        EXPECT_EQ(deck.Titles(), "I0 I1") << block.size() << " bytes";
    }

    // A locked deck takes nothing.
    deck.clipboard.block = whole;
    deck.locked = true;
    deck.engine.PasteCues(2072);
    EXPECT_EQ(deck.engine.Rows().GetCount(), 2);
    deck.locked = false;
    deck.engine.PasteCues(2072);
    EXPECT_EQ(deck.engine.Rows().GetCount(), 4);
}

// ---- copy, cut, delete ----

TEST(CueEditing, CopyCutAndDelete)
{
    EditDeck deck(CueListDeck);
    deck.Fill("ISTIC");
    deck.Select({1, 3});
    deck.engine.CopySelectionToClipboard();
    EXPECT_EQ(deck.clipboard.ReadTitles(), (std::vector<wxString>{"S1", "I3"}));
    EXPECT_EQ(deck.engine.Rows().GetCount(), 5);

    // The cut cues leave the list and are freed, not kept as removed items.
    deck.hasBox = true;
    deck.engine.EditSelectedCues();   // the two selected cues in the multi-selection
    ASSERT_NE(deck.engine.GetMultiSelectionItem(), nullptr);
    deck.Select({0, 2});
    const CMainItem* first = deck.engine.Rows().GetItem(0);
    const CMainItem* third = deck.engine.Rows().GetItem(2);
    deck.engine.CutSelection();
    EXPECT_EQ(deck.Titles(), "S1 I3 C4");
    EXPECT_EQ(deck.engine.GetRemovedCount(), 0);
    EXPECT_EQ(deck.clipboard.ReadTitles(), (std::vector<wxString>{"I0", "T2"}));
    EXPECT_EQ(deck.closed, (std::vector<const CMainItem*>{first, third}));
    EXPECT_EQ(deck.pageListResets, 1);

    // Delete keeps the cues as removed items until the next change, numbers the rest.
    deck.Select({0, 1});
    CMainItem* removedCue = deck.engine.Rows().GetItem(0);
    const int before = deck.modified;
    deck.engine.DeleteSelectedCues();
    EXPECT_EQ(deck.Titles(), "C4");
    EXPECT_EQ(deck.engine.GetRemovedCount(), 2);
    EXPECT_EQ(deck.engine.Rows().GetItem(0)->Index, 0);
    EXPECT_EQ(removedCue->Index, 0);   // the row it left
    EXPECT_EQ(deck.modified, before + 1);
    // An edit of the multi-selection reaches none of the deleted cues.
    deck.engine.OnCueUpdated(deck.engine.GetMultiSelectionItem(), std::make_unique<CMediaItem>(CueTypeImage));
    EXPECT_EQ(deck.modified, before + 1);

    // Locked: nothing goes.
    deck.locked = true;
    deck.Select({0});
    deck.engine.DeleteSelectedCues();
    EXPECT_EQ(deck.engine.Rows().GetCount(), 1);

    // The placeholder row of a new playlist is neither copied nor deleted.
    EditDeck playlist(CueListSoundPlaylist);
    playlist.engine.Rows().SetPlaceholder(true);
    playlist.engine.Rows().Insert(0, nullptr, -1, true);
    playlist.engine.CopySelectionToClipboard();
    EXPECT_FALSE(playlist.clipboard.hasBlock);
    playlist.engine.DeleteSelectedCues();
    EXPECT_EQ(playlist.engine.Rows().GetCount(), 1);
    EXPECT_EQ(playlist.modified, 0);
}

// ---- script ----

TEST(CueEditing, CopyAndMoveToScript)
{
    EditDeck deck(CueListDeck);
    deck.Fill("ISTI");
    deck.Select({1, 2});
    deck.engine.CopySelectionToScript();
    ASSERT_EQ(deck.script.size(), 1u);
    EXPECT_EQ(deck.script[0]->Kind, CCueCommand::Inserted);
    ASSERT_EQ(deck.script[0]->GetSize(), 2);
    EXPECT_NE((*deck.script[0])[0], deck.engine.Rows().GetItem(1));   // copies
    EXPECT_EQ(deck.engine.Rows().GetCount(), 4);

    // A move removes the rows and is one command (one undo step) in the script.
    deck.engine.MoveSelectionToScript();
    ASSERT_EQ(deck.script.size(), 2u);
    EXPECT_EQ(deck.script[1]->GetSize(), 2);
    EXPECT_EQ(static_cast<CMainItem*>((*deck.script[1])[1])->GetName(), "T2");
    EXPECT_EQ(deck.Titles(), "I0 I3");
    EXPECT_EQ(deck.engine.GetRemovedCount(), 0);
    EXPECT_EQ(deck.scriptView.Titles(), "S1 T2 S1 T2");
    ASSERT_EQ(deck.scriptView.history.UndoCount(), 2u);
    deck.scriptView.history.Undo();   // the move, in one step
    EXPECT_EQ(deck.scriptView.Titles(), "S1 T2");

    // Without a script, or with a locked one, the cues stay where they are.
    for (auto setup : {+[](EditDeck& d) { d.hasScriptView = false; }, +[](EditDeck& d) { d.scriptLocked = true; },
                       +[](EditDeck& d) { d.locked = true; }}) {
        EditDeck other(CueListDeck);
        other.Fill("II");
        other.Select({0});
        setup(other);
        other.engine.OnEditCommand(33295);
        EXPECT_EQ(other.engine.Rows().GetCount(), 2);
        EXPECT_TRUE(other.script.empty());
    }
}

TEST(CueEditing, LoopTargetsSurviveDeckToScriptAndScriptToDeck)
{
    // Deck rows: I0 I1 L2 I3 with unique numbers 0..3; the loop's Go and GoLast name rows.
    struct Case {
        int32_t go, goLast;
        int32_t scriptGo, scriptGoLast;   // in the script's copy: unique numbers
    };
    const Case toScript[] = {
        {1, 3, 1, 3}, {0, -1, 0, -1}, {99, -3, 3, -3}, {-2, 2, -2, 2},
    };
    for (const Case& c : toScript) {
        EditDeck deck(CueListDeck);
        deck.Fill("IILI", c.go, c.goLast);
        // Shift the unique numbers away from the rows, so a row left as it was shows.
        for (int r = 0; r < 4; ++r)
            deck.engine.Rows().GetItem(r)->UniqueNumber = 40 + r;
        deck.Select({2});
        deck.engine.CopySelectionToScript();
        ASSERT_EQ(deck.script.size(), 1u);
        auto* copy = dynamic_cast<CLoopItem*>((*deck.script[0])[0]);
        ASSERT_NE(copy, nullptr);
        auto expect = [](int32_t v) { return v < 0 ? v : 40 + v; };
        EXPECT_EQ(copy->Go, expect(c.scriptGo)) << c.go;
        EXPECT_EQ(copy->GoLast, expect(c.scriptGoLast)) << c.goLast;
        EXPECT_EQ(deck.LoopAt(2)->Go, c.go);   // the row's own cue keeps naming rows
    }

    // Script cues with unique numbers 50.. enter a deck after its row 0: a target among
    // them becomes its row there, any other target is kept as stored.
    struct Entering {
        int32_t go, goLast;
        int32_t rowGo, rowGoLast;
    };
    const Entering toDeck[] = {
        {50, 52, 1, 3}, {7, 51, 7, 2}, {-2, -3, -2, -3},
    };
    for (const Entering& c : toDeck) {
        EditDeck deck(CueListDeck);
        deck.Fill("II");
        deck.Select({0});
        auto a = EditDeck::Make('I', "a");
        auto loop = EditDeck::Make('L', "loop", c.go, c.goLast);
        auto b = EditDeck::Make('I', "b");
        a->UniqueNumber = 50;
        loop->UniqueNumber = 51;
        b->UniqueNumber = 52;
        deck.clipboard.PutCues({a.get(), loop.get(), b.get()});
        deck.engine.PasteCues(2072);
        ASSERT_EQ(deck.Titles(), "I0 a loop b I1");
        EXPECT_EQ(deck.LoopAt(2)->Go, c.rowGo) << c.go;
        EXPECT_EQ(deck.LoopAt(2)->GoLast, c.rowGoLast) << c.goLast;
    }

    // Through the clipboard from one deck into another: the loop and its target travel
    // together and the loop names the target's new row.
    EditDeck from(CueListDeck);
    from.Fill("ILI", 2);
    from.Select({1, 2});
    from.engine.CopySelectionToClipboard();
    EditDeck to(CueListDeck);
    to.Fill("III");
    to.Select({2});
    to.clipboard = from.clipboard;
    to.engine.PasteCues(2072);
    ASSERT_EQ(to.Titles(), "I0 I1 I2 L1 I2");
    EXPECT_EQ(to.LoopAt(3)->Go, 4);
}

// ---- edit, clone, rename, insert ----

TEST(CueEditing, EditCloneRenameAndInsert)
{
    EditDeck deck(CueListDeck);
    deck.Fill("TBIC");
    deck.Select({0});
    // No cue properties box yet: nothing opens.
    deck.engine.EditSelectedCues();
    EXPECT_EQ(deck.shown, 0);
    deck.hasBox = true;
    deck.engine.Rows().GetItem(0)->CurrentPage = -1;
    deck.engine.EditSelectedCues();
    EXPECT_EQ(deck.boxCue, deck.engine.Rows().GetItem(0));
    EXPECT_EQ(deck.boxPage, 0);
    // Several: the working item stands for the cues that are no comment.
    deck.Select({1, 2, 3});
    deck.engine.EditSelectedCues();
    ASSERT_NE(deck.engine.GetMultiSelectionItem(), nullptr);
    EXPECT_EQ(deck.boxCue, deck.engine.GetMultiSelectionItem());

    // Clone of the cue the box shows: refused apply stops it; accepted inserts the clone
    // selected below, numbers follow, the box shows the clone.
    deck.Select({0});
    deck.engine.EditSelectedCues();
    deck.applyAnswer = false;
    deck.engine.CloneSelectedCue();
    EXPECT_EQ(deck.engine.Rows().GetCount(), 4);
    deck.applyAnswer = true;
    deck.engine.CloneSelectedCue();
    EXPECT_EQ(deck.Titles(), "T0 T1 B1 I2 C3");   // the clone counts its name on
    EXPECT_EQ(deck.prompts, 2);
    EXPECT_FALSE(deck.engine.Rows().IsSelected(0));
    EXPECT_TRUE(deck.engine.Rows().IsSelected(1));
    EXPECT_EQ(deck.boxCue, deck.engine.Rows().GetItem(1));
    EXPECT_NE(deck.engine.Rows().GetItem(1)->UniqueNumber, deck.engine.Rows().GetItem(0)->UniqueNumber);
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(deck.engine.Rows().GetItem(r)->Index, r);

    // Rename edits the selection mark's label.
    deck.engine.Rows().SetFocused(3);
    deck.Select({3});
    deck.engine.RenameSelected();
    EXPECT_EQ(deck.labelRow, 3);

    // Insert: one text cue opens in the box; a comment never; with a point the row there.
    struct InsertCase {
        int command;
        bool autoOpen;
        int y;
        int cueType;
        int row;
        bool opens;
    };
    const InsertCase inserts[] = {
        {32795, false, 0, CueTypeText, 4, true},
        {CueTypeImage, false, 0, CueTypeImage, 5, false},
        {CueTypeImage, true, 0, CueTypeImage, 6, true},
        {CueTypeComment, true, 15, CueTypeComment, 1, false},
    };
    for (const InsertCase& c : inserts) {
        deck.autoOpen = c.autoOpen;
        deck.Select({deck.engine.Rows().GetCount() - 1 - 1});
        const int shownBefore = deck.shown;
        deck.engine.InsertFileCues(c.command, c.y ? 5 : 0, c.y);
        ASSERT_NE(deck.engine.Rows().GetItem(c.row), nullptr) << c.command;
        EXPECT_EQ(deck.engine.Rows().GetItem(c.row)->GetCueType(), c.cueType) << c.command;
        EXPECT_EQ(deck.shown > shownBefore, c.opens) << c.command;
    }
}

// ---- enabling ----

TEST(CueEditing, EnablingTable)
{
    constexpr unsigned Edit = 1, Rename = 2, Paste = 4, Delete = 8, ToScript = 16, Clone = 32, SelectAll = 64;
    struct Case {
        const char* name;
        const char* rows;
        std::vector<int> selected;
        bool locked, placeholder, box, scriptView, scriptLocked, imageEditor, clipboard;
        unsigned expected;
    };
    const Case cases[] = {
        {"OneTextCue", "TI", {0}, false, false, true, true, false, false, true,
         Edit | Rename | Paste | Delete | ToScript | Clone | SelectAll},
        {"WithoutCueEditorNoEdit", "TI", {0}, false, false, false, true, false, false, true,
         Rename | Paste | Delete | ToScript | Clone | SelectAll},
        {"LockedDeckOnlyCopyToScriptAndSelectAll", "TI", {0}, true, false, true, true, false, false, true,
         ToScript | SelectAll},
        {"OneCommentNotEditable", "CI", {0}, false, false, true, true, false, false, false,
         Rename | Delete | ToScript | SelectAll},
        {"OneLoopEditable", "LI", {0}, false, false, true, true, false, false, false,
         Edit | Rename | Delete | ToScript | SelectAll},
        {"SeveralWithLoopNotEditable", "LI", {0, 1}, false, false, true, true, false, false, false,
         Delete | ToScript},
        {"SeveralWithCommentNotEditable", "CI", {0, 1}, false, false, true, false, false, false, false, Delete},
        {"SeveralMediaEditable", "ISI", {0, 1}, false, false, true, false, false, false, false,
         Edit | Delete | SelectAll},
        {"GraphicClonesOnlyWithPictureEditor", "I", {0}, false, false, false, false, false, true, false,
         Rename | Delete | Clone},
        {"GraphicWithoutPictureEditor", "I", {0}, false, false, false, false, false, false, false, Rename | Delete},
        {"BibleClones", "B", {0}, false, false, false, false, false, false, false, Rename | Delete | Clone},
        {"NothingSelected", "TI", {}, false, false, true, true, false, false, true, Paste | SelectAll},
        {"ScriptLocked", "TI", {1}, false, false, false, true, true, false, false, Rename | Delete | SelectAll},
        {"EmptyListCountsAsAllSelected", "", {}, false, false, true, true, false, false, false, 0},
        {"PlaceholderRow", "", {0}, false, true, true, true, false, false, true, Rename | Paste},
    };
    for (const Case& c : cases) {
        EditDeck deck(CueListDeck);
        if (c.placeholder) {
            deck.engine.Rows().SetPlaceholder(true);
            deck.engine.Rows().Insert(0, nullptr, -1, false);
        }
        if (*c.rows)
            deck.Fill(c.rows);
        for (int r : c.selected)
            deck.engine.Rows().Select(r, true);
        deck.locked = c.locked;
        deck.hasBox = c.box;
        deck.hasScriptView = c.scriptView;
        deck.scriptLocked = c.scriptLocked;
        deck.imageEditor = c.imageEditor;
        deck.clipboard.hasBlock = c.clipboard;
        const CCueEngine& e = deck.engine;
        const unsigned got = (e.OnUpdateEditCue() ? Edit : 0) | (e.OnUpdateRename() ? Rename : 0)
                             | (e.OnUpdatePaste() ? Paste : 0) | (e.OnUpdateDelete() ? Delete : 0)
                             | (e.OnUpdateCopyToScript() ? ToScript : 0) | (e.OnUpdateClone() ? Clone : 0)
                             | (e.OnUpdateSelectAll() ? SelectAll : 0);
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

TEST(CueEditing, CommandTableChecksAndRefusals)
{
    EditDeck deck(CueListDeck);
    deck.Fill("TIS");
    bool enabled = false, checked = false;
    struct Check {
        int id;
        bool checked;
    };
    for (Check c : {Check{4101, true}, Check{4100, false}, Check{4099, false}, Check{4103, true}, Check{4104, false}}) {
        ASSERT_TRUE(deck.engine.OnUpdateEditCommand(c.id, enabled, checked)) << c.id;
        EXPECT_EQ(checked, c.checked) << c.id;
    }
    EXPECT_FALSE(deck.engine.OnUpdateEditCommand(12345, enabled, checked));
    EXPECT_FALSE(deck.engine.OnEditCommand(12345));

    // Arrange by name, then type: the check mark moves and the rows follow.
    deck.engine.Rows().GetItem(0)->SetTitle("zeta");
    EXPECT_TRUE(deck.engine.OnEditCommand(4104));
    deck.engine.OnUpdateEditCommand(4104, enabled, checked);
    EXPECT_TRUE(checked);
    EXPECT_EQ(deck.Titles(), "I1 S2 zeta");
    EXPECT_TRUE(deck.engine.OnEditCommand(4105));
    EXPECT_EQ(deck.Titles(), "zeta I1 S2");

    // Select All, then every command refused while locked.
    EXPECT_TRUE(deck.engine.OnEditCommand(57642));
    EXPECT_TRUE(deck.engine.Rows().AreAllSelected());
    deck.locked = true;
    for (int id : {1025, 57635, 57632, 33269, 32803, 33346, 32795, 33093, 1027}) {
        EXPECT_TRUE(deck.engine.OnEditCommand(id)) << id;
        deck.engine.OnUpdateEditCommand(id, enabled, checked);
        EXPECT_FALSE(enabled) << id;
    }
    EXPECT_EQ(deck.engine.Rows().GetCount(), 3);
    EXPECT_EQ(deck.labelRow, -1);

    // The audio deck's keys: Ctrl+X cuts, Ctrl+V pastes back (without section expansion),
    // nothing while locked.
    EditDeck audio(CueListSoundPlaylist);
    audio.Fill("SS");
    audio.Select({0});
    audio.locked = true;
    EXPECT_FALSE(audio.engine.OnAudioDeckKey('X', true, 501700));
    audio.locked = false;
    EXPECT_TRUE(audio.engine.OnAudioDeckKey('X', true, 501700));
    EXPECT_EQ(audio.Titles(), "S1");
    audio.Select({0});
    EXPECT_TRUE(audio.engine.OnAudioDeckKey('V', true, 501700));
    EXPECT_EQ(audio.Titles(), "S1 S0");
    EXPECT_FALSE(audio.engine.OnAudioDeckKey('Q', true, 501700));
}
