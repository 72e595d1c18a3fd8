// Script and deck files as the program opens them: any bytes are read without a crash
// or undefined behaviour, every text cue read lays out its pages, and what opened is
// saved and opened again with the same cue titles.
#include "editor/TextControl.h"
#include "fuzz/FuzzTarget.h"
#include "model/MediaItem.h"
#include "model/ScriptDoc.h"
#include "model/TextItem.h"

#include <wx/init.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Ends the process at the first broken rule. Callers rely on it not returning: the title loop in
// the entry point may index the reread cues only because a differing count has already stopped
// here.
[[noreturn]] void Finding(const std::string& what)
{
    std::fprintf(stderr, "finding: %s\n", what.c_str());
    std::abort();
}

// Cues that are not text are passed over; a text cue is paginated first, because the page count
// read below bounds the loop.
void LayOut(CMainItem& cue)
{
    auto* text = dynamic_cast<CTextItem*>(&cue);
    if (!text)
        return;
    text->Repaginate(2, 0);
    CTextControl& control = GetSharedTextControl();
    // At least one page and at most eight are drawn: a count of 0 still gives one pass, and 20
    // gives eight, which bounds the time one input takes.
    for (int page = 0; page < std::min(8, std::max(1, text->GetPageCount())); ++page) {
        text->CurrentPage = page;
        for (int part : {TextPartPage, TextPartHeader, TextPartFooter, TextPartTitleScreen}) {
            text->LoadPageIntoControl(control, part, false, 0);
            control.SetViewMode(ViewModePage);
            control.GetTextHeight();
            control.RenderPage(48, 0, false);
            // The control is shared by all cues and parts, so page view must not carry over into
            // the next load.
            control.SetViewMode(ViewModeEdit);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static wxInitializer init;
    // The static initializer runs once per process, and the fixed size keeps layout the same from
    // run to run.
    static const bool sized = [] {
        CTextControl::SetMainOutputSizeProvider([] { return std::pair{1920, 1080}; });
        return true;
    }();
    (void)sized;
    const auto path = fuzztarget::WriteInput("input.cvk", data, size);
    CScriptDoc doc(true);
    if (!doc.OnOpenDocument(wxString::FromUTF8(path.string())))
        return 0;
    std::vector<CMainItem*> cues;
    doc.FillItemList(cues);
    std::vector<wxString> titles;
    for (CMainItem* cue : cues) {
        // The title is copied before its cue is laid out, so a title altered by layout would also
        // show up in the comparison after the save.
        titles.push_back(cue->Title);
        LayOut(*cue);
    }
    const wxString saved = wxString::FromUTF8((fuzztarget::ScratchFolder() / "saved.cvk").string());
    if (!doc.OnSaveDocument(saved))
        return 0;
    CScriptDoc again(true);
    if (!again.OnOpenDocument(saved))
        Finding("the saved script does not open again");
    std::vector<CMainItem*> reread;
    again.FillItemList(reread);
    if (reread.size() != titles.size())
        Finding("the saved script holds another number of cues");
    // Titles are compared by position, so cues that come back in another order are a finding too,
    // unless their titles are equal.
    for (size_t i = 0; i < titles.size(); ++i)
        if (reread[i]->Title != titles[i])
            Finding("a cue title changed through a save: \"" + titles[i].utf8_string() + "\" became \"" +
                    reread[i]->Title.utf8_string() + "\"");
    return 0;
}
