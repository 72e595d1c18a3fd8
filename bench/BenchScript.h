// A script of many cues for the whole-program benchmarks.
#pragma once

#include "model/CommentItem.h"
#include "model/ItemFactory.h"
#include "model/MediaItem.h"
#include "model/ScriptDoc.h"
#include "model/SectionItem.h"

#include <memory>
#include <string>

namespace benchscript {

// Sections of comments, pictures of one file that exists, and control cues: nothing is
// missing or needs a new pagination, so the script opens without a question and stays
// unchanged.
inline bool WriteScript(const std::string& path, const std::string& picture, int cueCount)
{
    CMainScriptDoc doc;
    int made = 0;
    int32_t unique = 1;
    const int kinds[] = {CueTypeImage, CueTypeComment, CueTypeScriptControl, CueTypeSoundControl};
    while (made < cueCount) {
        if (made % 50 == 0) {
            auto section = std::make_unique<CSectionItem>();
            section->UniqueNumber = unique++;
            section->SetTitle(wxString::Format("Section %d", made));
            CSectionItem* raw = section.get();
            doc.Cues.Add(section.release());
            ++made;
            for (int c = 0; c < 5 && made < cueCount; ++c, ++made) {
                auto child = std::make_unique<CCommentItem>();
                child->SetTitle(wxString::Format("Note %d", made));
                child->UniqueNumber = unique++;
                raw->InsertChild(child.release());
            }
            continue;
        }
        std::unique_ptr<CMainItem> cue = CreateItemByCueType(kinds[made % 4], true);
        if (!cue)
            cue = std::make_unique<CCommentItem>();
        cue->SetTitle(wxString::Format("Cue %d", made));
        cue->UniqueNumber = unique++;
        if (cue->GetCueType() == CueTypeImage) {
            auto& media = static_cast<CMediaItem&>(*cue);
            media.Foreground.SourceType = kSourceFile;
            media.Foreground.Path = wxString::FromUTF8(picture);
        }
        doc.Cues.Add(cue.release());
        ++made;
    }
    doc.RenumberCues();
    return doc.OnSaveDocument(wxString::FromUTF8(path));
}

} // namespace benchscript
