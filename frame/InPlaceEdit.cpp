/*
 * Applies the text of an in-place editor to a cue or one of its pages and records the change for
 * undo. The entry is first resolved to its owning cue, which is cloned before the text goes in;
 * the command, the modified flag, the song record or time stamp, the selection and the row refresh
 * follow in that order.
 */
#include "frame/InPlaceEdit.h"

#include "frame/EditingCommands.h"
#include "frame/ReportViewCore.h"
#include "model/LyricItem.h"
#include "model/MediaItem.h"
#include "model/PageItem.h"
#include "model/PreNotesItem.h"
#include "model/ScriptDoc.h"

#include <ctime>

bool CommitInPlaceText(CEditingCommands& editing, const InPlaceEditTarget& target, const wxString& text,
                       const SongRecordUpdater& updateSongRecord)
{
    CItem* entry = target.entry;
    if (!entry || entry->GetCueType() == CueTypeEndSection)
        return false;
    CScriptDoc& doc = editing.GetScriptDocument();
    if (doc.Locked)
        return false;
    const bool pageRow = entry->GetCueType() == CueTypePageRow;
    // A page row has no undo step of its own: its parent cue is cloned, changed and selected in
    // its place.
    CMainItem* cue = pageRow ? entry->Parent : static_cast<CMainItem*>(entry);
    if (!cue)
        return false;
    const int page = pageRow ? static_cast<CPageItem*>(entry)->Index : -1;

    // The undo step holds the cue as it was.
    auto command = std::make_unique<CCueCommand>(CCueCommand::Changed);
    // The clone has to be taken before the first setter below, or undo would bring back the new
    // text.
    command->AddClone(cue, true);

    wxString value = text;
    value.Replace("\r\n", "\n");
    auto* media = dynamic_cast<CMediaItem*>(cue);
    // Stays false for a cue row, whose page is -1, and for an index past the slides, so Slides is
    // not read out of range.
    const bool pageInRange = media && page >= 0 && page < media->Slides.GetSize();
    if (target.notes) {
        if (pageRow) {
            if (pageInRange)
                media->Slides[page].SetNote(value);
        } else if (cue->IsPreNotesItem()) {
            // With a single page the note belongs to that page's slide, not to the cue's own notes
            // text.
            if (cue->HasSubItems() && cue->GetPageCount() == 1 && media && media->Slides.GetSize() > 0) {
                media->Slides[0].SetNote(value);
            } else {
                auto* notes = static_cast<CPreNotesItem*>(cue);
                notes->NotesType = 2;
                notes->SetNotesText(value);
            }
        }
    } else if (pageRow) {
        if (pageInRange) {
            CVerse& slide = media->Slides[page];
            slide.Title = value;
            // A title equal to the generated label stays generated, so it follows the page.
            slide.TitleType = value != media->GetPageLabel(page, true) ? 1 : 0;
        }
    } else {
        cue->SetTitle(value);
    }

    editing.GetCommandManager().AddCommand(std::move(command));
    doc.SetModifiedFlag(true);
    // A lyric cue goes to the updater and gets no time stamp here; other cues are stamped with the
    // current time in seconds.
    if (cue->GetCueType() == CueTypeLyric) {
        if (updateSongRecord)
            updateSongRecord(static_cast<CLyricItem&>(*cue));
    } else {
        cue->ModificationTime = static_cast<int64_t>(std::time(nullptr));
    }
    // The selection shrinks to this one cue before the rows are rebuilt, after a page edit too.
    editing.GetSelectionList().assign(1, cue->UniqueNumber);
    editing.RefreshRows();
    return true;
}
