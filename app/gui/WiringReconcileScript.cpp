// A lyric cue of the script takes over a song's content: one edit of the script view,
// which Undo takes back; the cue keeps its unique number.
#include "app/gui/WiringDecks.h"

#include "frame/gui/ReportView.h"
#include "model/ItemFactory.h"
#include "model/LyricItem.h"

void RefreshScriptLyricCue(const CLyricItem& cue, const CLyricItem& source)
{
    CReportView* view = CReportView::GetScriptView();
    if (!view)
        return;
    std::unique_ptr<CMainItem> copy = CloneItem(cue);
    CloneByArchive(source, *copy);
    copy->UniqueNumber = cue.UniqueNumber;
    SendUpdateCueFromCopy(view, cue.UniqueNumber, *copy);
}
