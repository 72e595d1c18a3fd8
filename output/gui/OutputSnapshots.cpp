// The pictures of the live output that leave the window: the picture the remote-control
// clients fetch, written at each fire and while a web page changes, and the pictures of a
// live web page that the window shows under its other layers and the screen copy takes.
#include "output/gui/MonitorWnd.h"

#include "base/ReaderWriterLock.h"
#include "media/ImageFilters.h"
#include "model/ItemFactory.h"
#include "model/TextItem.h"
#include "output/ItemPicture.h"
#include "output/MonitorConfig.h"
#include "output/ScreenCopyThread.h"
#include "output/gui/WebLayer.h"
#include "platform/gui/WebView.h"

#include <wx/datetime.h>
#include <wx/image.h>
#include <wx/mstream.h>

#include <functional>
#include <string_view>

namespace {

CReaderWriterLock& OwnRemoteFilesLock()
{
    static CReaderWriterLock lock;
    return lock;
}

// Any thread: the encoder is a handler of the caller's own, not one looked up in the
// toolkit's shared list of handlers.
bool EncodeJpegBytes(const CRgbaPicture& picture, std::string& bytes)
{
    if (!picture.IsOk())
        return false;
    wxImage image(picture.GetWidth(), picture.GetHeight(), false);
    unsigned char* rgb = image.GetData();
    const uint8_t* src = picture.Pixels().data();
    for (size_t i = 0, n = size_t(picture.GetWidth()) * size_t(picture.GetHeight()); i < n; ++i, src += 4) {
        *rgb++ = src[0];
        *rgb++ = src[1];
        *rgb++ = src[2];
    }
    image.SetOption(wxIMAGE_OPTION_QUALITY, 90);
    wxMemoryOutputStream stream;
    wxJPEGHandler jpeg;
    if (!jpeg.SaveFile(&image, stream))
        return false;
    bytes.resize(stream.GetSize());
    stream.CopyTo(bytes.data(), bytes.size());
    return true;
}

// The writer's work for a picture made already.
std::function<bool(std::string& bytes)> EncodingOf(CRgbaPicture picture)
{
    return [picture = std::move(picture)](std::string& bytes) { return EncodeJpegBytes(picture, bytes); };
}

// A text cue over a colour or nothing, whose text is its own slides': drawing it involves
// only the cue and a text control, so the snapshot writer draws it. A picture from a file
// or a still of a medium is drawn on this thread, where one that cannot be read may say so.
bool DrawnByWriter(const CMainItem& item)
{
    const auto* text = dynamic_cast<const CTextItem*>(&item);
    if (!text || text->BuiltInKeyItem || text->IsBackgroundMoving())
        return false;
    const int type = item.GetCueType();
    if (text->Foreground.SourceType != kSourceEmbeddedText && type != CueTypeBible && type != CueTypeLyric)
        return false;
    const CMediaData& background = text->GetVerseBackground(item.GetCurrentPage(false));
    return background.SourceType != kSourceFile && background.SourceType != kSourceBookBack;
}

} // namespace

wxSize CMonitorWnd::ScreenSnapshotSize() const
{
    const MonitorSize size = TheMonitorConfig().GetMonitorSizeByRole(ROLE_MAIN);
    const int height = size.cx > 0 ? OutputMulDiv(kSnapshotWidth, size.cy * 10, size.cx * 10) : 0;
    return wxSize(kSnapshotWidth, height);
}

void CMonitorWnd::WriteScreenSnapshot(const CMainItem* item)
{
    const wxSize size = ScreenSnapshotSize();
    if (size.y <= 0)
        return;
    m_webPageWritten = 0;
    const int page = item ? item->GetCurrentPage(false) : 0;
    if (item && DrawnByWriter(*item)) {
        // The writer draws a copy: the cue may change or go once the fire is over.
        std::shared_ptr<CMainItem> copy = CloneItem(*item);
        WriteScreenPicture([copy, size, page](std::string& bytes) {
            CRgbaPicture picture(size.x, size.y);
            RenderItemPictureWith(ThreadTextControl(), copy.get(), picture, page, true, true, -1, false, 0);
            return EncodeJpegBytes(picture, bytes);
        });
        return;
    }
    CRgbaPicture picture(size.x, size.y);
    if (item)
        RenderItemPicture(const_cast<CMainItem*>(item), picture, page, true, true, -1, false, 0);
    WriteScreenPicture(EncodingOf(std::move(picture)));
}

void CMonitorWnd::WriteScreenPicture(std::function<bool(std::string& bytes)> encode)
{
    const wxString path = m_hooks.screenSnapshotPath ? m_hooks.screenSnapshotPath() : wxString();
    if (path.empty())
        return;
    CReaderWriterLock* lock = m_hooks.remoteFilesLock ? m_hooks.remoteFilesLock() : nullptr;
    if (!lock)
        lock = &OwnRemoteFilesLock();
    // The toolkit reads JPEG files after a snapshot as before (the writer has its own).
    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG))
        wxImage::AddHandler(new wxJPEGHandler);
    const wxString stamp = wxDateTime::Now().Format("%d%H%M%S");
    // The encoder (and the drawing it may do) and the disk work on the writer's thread,
    // the fire goes on. The stamp tells the clients of a new picture: it changes only once
    // one was written, and on this thread, in the order the pictures were written.
    CSnapshotWriter::Job job;
    job.encode = std::move(encode);
    job.path = path;
    job.lock = lock;
    job.written = [this, stamp = stamp.Clone()] {
        CallAfter([this, stamp] {
            if (m_hooks.setScreenStamp)
                m_hooks.setScreenStamp(stamp);
        });
    };
    m_snapshotWriter.Write(std::move(job));
}

// ---------------------------------------------------------------- the live web page

bool CMonitorWnd::ShowWebLayer(CMediaItem& item, wxWindow* notify)
{
    const bool shown = CPreviewWnd::ShowWebLayer(item, notify);
    // A new page: "screen.jpg" takes its first picture.
    m_webPageWritten = 0;
    if (shown && FindWebBrowser(this) && !m_webSnapshotTimer.IsRunning())
        m_webSnapshotTimer.Start(kWebSnapshotIntervalMs);
    return shown;
}

void CMonitorWnd::DeleteWebLayer()
{
    CPreviewWnd::DeleteWebLayer();
    HideWebPage();
}

void CMonitorWnd::HideWebPage()
{
    m_webSnapshotTimer.Stop();
    m_webSnapshot.Cancel();
    m_webPageWritten = m_webPageShown = 0;
    if (m_webPage.IsLayerShown()) {
        m_webPage.ShowLayer(false);
        m_webPage.SetLayerPicture(CRgbaPicture());
    }
}

void CMonitorWnd::OnWebSnapshotTimer(wxTimerEvent&)
{
    CWebView* browser = FindWebBrowser(this);
    if (!browser) {
        HideWebPage();
        return;
    }
    // A picture of the page where its browser no longer lies is not shown.
    if (m_webPage.IsLayerShown() && m_webPage.GetLayerPlace() != browser->GetRect())
        m_webPage.ShowLayer(false);
    // Pictures are taken only while someone looks at them: the screen copy or the
    // remote-control clients; one at a time.
    const bool serverOn = m_hooks.serverOn && m_hooks.serverOn();
    if (m_webSnapshot.IsPending() || !(GetScreenCopyThread().IsEnabled() || serverOn))
        return;
    m_webSnapshot.Take(browser, [this](const wxImage& picture) { OnWebSnapshot(picture); });
}

void CMonitorWnd::OnWebSnapshot(const wxImage& image)
{
    CWebView* browser = FindWebBrowser(this);
    if (!browser || !image.IsOk())
        return;
    const wxRect place = browser->GetRect();
    if (place.IsEmpty())
        return;
    CRgbaPicture picture(image.GetWidth(), image.GetHeight());
    const unsigned char* rgb = image.GetData();
    for (uint8_t* p = picture.Pixels().data(), *end = p + picture.Pixels().size(); p != end; p += 4, rgb += 3) {
        p[0] = rgb[0];
        p[1] = rgb[1];
        p[2] = rgb[2];
    }
    // The engine draws at the display's scale; the layer lies at the browser's size.
    if (picture.GetWidth() != place.width || picture.GetHeight() != place.height)
        picture = ResizePicture(picture, place.width, place.height, ResizeQuality::Smooth);
    const std::string_view bytes(reinterpret_cast<const char*>(picture.Pixels().data()), picture.Pixels().size());
    const size_t hash = std::hash<std::string_view>()(bytes) | 1;
    if (hash != m_webPageShown || m_webPage.GetLayerPlace() != place || !m_webPage.IsLayerShown()) {
        m_webPage.SetLayerPlace(place);
        m_webPage.SetLayerPicture(picture);
        m_webPage.ShowLayer(true);
        m_webPageShown = hash;
        // The screen copy takes the presenter's frame: it now holds the page.
        Present();
    }
    if (hash != m_webPageWritten && m_hooks.serverOn && m_hooks.serverOn()) {
        const wxSize size = ScreenSnapshotSize();
        const CRgbaPicture frame = m_presenter.GetLastFrame();
        if (size.y > 0 && frame.IsOk()) {
            WriteScreenPicture(EncodingOf(ResizePicture(frame, size.x, size.y, ResizeQuality::Smooth)));
            m_webPageWritten = hash;
        }
    }
}
