// Cue blocks as copies and drags between scripts and windows carry them: a list of cues
// ("Cantivo Script") added to a script's list, and a block of slides ("Cantivo Subitem
// Format") pasted into a text, a lyric and a Bible cue. The same bytes are tried as both.
// No crash or undefined behaviour; a damaged list adds nothing; a list that reads is
// copied again and reads as the same cues; a paste adds the slides it was judged to have.
#include "fuzz/FuzzTarget.h"
#include "model/ItemClipboard.h"
#include "model/ItemFactory.h"
#include "model/TextItem.h"
#include "platform/Archive.h"

#include <wx/init.h>

#include <memory>
#include <vector>

namespace {

using fuzztarget::Finding;

struct Owned {
    CMainItemArray list;
    ~Owned() { list.DeleteAll(); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static wxInitializer init;
    static const bool scratch = (fuzztarget::ScratchFolder(), true);
    (void)scratch;
    const std::vector<uint8_t> block(data, data + size);

    Owned read;
    read.list.Add(CreateItemByCueType(CueTypeText, false).release());
    bool whole = true;
    try {
        ReadFromSharedMemory(block, read.list);
    } catch (const CArchiveException&) {
        whole = false;
        if (read.list.GetSize() != 1)
            Finding("a damaged cue list added cues");
    }
    if (whole) {
        Owned again;
        try {
            ReadFromSharedMemory(CopyToSharedMemory(read.list), again.list);
        } catch (const CArchiveException&) {
            Finding("a cue list copied again does not read");
        }
        if (again.list.GetSize() != read.list.GetSize())
            Finding("a cue list copied again holds another number of cues");
        for (int i = 0; i < read.list.GetSize(); ++i) {
            const auto* first = dynamic_cast<const CMainItem*>(read.list[i]);
            const auto* second = dynamic_cast<const CMainItem*>(again.list[i]);
            if (again.list[i]->GetCueType() != read.list[i]->GetCueType() || !first != !second ||
                (first && first->Title != second->Title))
                Finding("a cue list copied again holds other cues");
        }
    }

    for (int type : {CueTypeText, CueTypeLyric, CueTypeBible}) {
        std::unique_ptr<CMainItem> made = CreateItemByCueType(type, false);
        auto* cue = dynamic_cast<CTextItem*>(made.get());
        if (!cue)
            continue;
        const int before = cue->Slides.GetSize();
        if (!cue->CanPastePages(block))
            continue;
        CVerseArray slides;
        int32_t source = -1;
        ReadSlidesFromGlobal(block, slides, source);
        try {
            cue->PastePagesFromClipboard(block);
        } catch (const CArchiveException&) {
            Finding("slides judged fit to paste did not read");
        }
        if (cue->Slides.GetSize() != before + slides.GetSize())
            Finding("a paste added another number of slides");
        cue->Repaginate(2, 0);
    }
    return 0;
}
