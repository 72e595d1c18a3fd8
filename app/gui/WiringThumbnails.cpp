#include "app/gui/WiringThumbnails.h"

#include "app/Services.h"
#include "frame/ScriptClipboard.h"
#include "frame/ThumbThread.h"
#include "frame/gui/ReportControl.h"
#include "frame/gui/ReportView.h"
#include "frame/gui/ScriptClipboard.h"
#include "media/DibPicture.h"
#include "media/gui/DibPictureImage.h"
#include "model/MediaItem.h"
#include "model/PageItem.h"
#include "model/UndoManager.h"
#include "output/ItemSnapshot.h"

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/window.h>

#include <map>
#include <memory>
#include <set>

namespace {

std::unique_ptr<CThumbThread>& Thread()
{
    static std::unique_ptr<CThumbThread> thread;
    return thread;
}

// An answer for the script view's rows: kept by the cue when it is unchanged, and its
// row painted again.
void OnThumbnailReady(wxWindow* window, wxThreadEvent& event)
{
    CReportView* view = CReportView::GetScriptView();
    CReportControl* report = view ? view->GetReportControl() : nullptr;
    if (!report || report->GetBody() != window) {
        event.Skip();
        return;
    }
    const int row = AcceptThumbnailReply(view->Core(), event.GetPayload<CThumbnailReply>());
    if (row < 0)
        return;
    const wxRect rect = report->GetRowRect(row);
    if (!rect.IsEmpty())
        window->RefreshRect(rect);
}

// Each window that asks for thumbnails gets the answers of the thread.
void ListenForAnswers(wxWindow* window)
{
    static std::set<wxWindow*> listening;
    if (!window || !listening.insert(window).second)
        return;
    window->Bind(EVT_THUMBNAIL_READY, [window](wxThreadEvent& event) { OnThumbnailReady(window, event); });
    window->Bind(wxEVT_DESTROY, [window](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == window)
            listening.erase(window);
        event.Skip();
    });
}

const wxBitmap* VerseThumbnailBitmap(CMediaItem& cue, wxWindow* window, int width, int height, int slide,
                                     bool synchronous, bool force)
{
    ListenForAnswers(window);
    CDibPicture* picture = nullptr;
    try {
        picture = GetVerseThumbnail(cue, window, width, height, slide, synchronous, force);
    } catch (const std::exception& error) {
        wxLogDebug("No thumbnail of page %d of cue %d: %s", slide, cue.UniqueNumber, error.what());
    }
    if (!picture || !picture->IsOk())
        return nullptr;
    // The caller paints the bitmap at once; a few hundred are kept so a screenful of
    // rows never loses one while it paints, and each is converted again only when its
    // picture changed.
    static CDibBitmapCache bitmaps;
    return &bitmaps.Get(*picture);
}

} // namespace

void InstallThumbnailConnections()
{
    CAppServices& services = GetAppServices();
    services.StartThumbnailThread = [] {
        if (!Thread())
            Thread() = std::make_unique<CThumbThread>();
        Thread()->Start();
        SetThumbnailPoster(Thread().get());
        return ServiceStatus::Done;
    };
    // At exit: no new requests, the waiting ones freed, the thread joined.
    services.SuspendThumbnailThread = [] {
        SetThumbnailPoster(nullptr);
        // Gone while the toolkit is still up: answers not yet delivered go with it.
        Thread().reset();
        return ServiceStatus::Done;
    };
    SetVerseThumbnailProvider(&VerseThumbnailBitmap);
}

void InstallScriptViewArrivals()
{
    InstallSlideClipboard();
    GetAppServices().InsertMediaFile = [](const wxString& path) {
        CReportView* view = CReportView::GetScriptView();
        if (!view)
            return ServiceStatus::Failed;
        std::unique_ptr<CMainItem> cue = CreateMediaItemForFile(path);
        if (!cue)
            return ServiceStatus::Failed;
        auto command = std::make_unique<CCueCommand>(CCueCommand::Inserted);
        command->Add(cue.release());
        return AppendCues(view->Core(), view->Editing(), std::move(command)) ? ServiceStatus::Done
                                                                             : ServiceStatus::Failed;
    };
}
