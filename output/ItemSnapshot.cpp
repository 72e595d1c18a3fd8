/*
 * Makes slide thumbnails in two steps: a cue is copied into a snapshot, then the copy is drawn, so
 * drawing can run on another thread. GetVerseThumbnail finds or allocates the slot, PostOrDraw
 * takes the snapshot with the requested page made current, and the request goes to the registered
 * poster or, without one, is drawn on the spot. A synchronous call draws the live cue instead.
 * Snapshots belong on the user-interface thread because text parts are read through the shared
 * text control. The poster, window colour and preview settings are process-wide, kept in atomics
 * or behind a mutex.
 */
#include "output/ItemSnapshot.h"

#include "editor/TextControl.h"
#include "media/DibPicture.h"
#include "media/ImageFilters.h"
#include "media/MediaEnvironment.h"
#include "media/PictureDecodeWait.h"
#include "media/PictureFile.h"
#include "media/PlaceholderPictures.h"
#include "media/ThumbnailCache.h"
#include "model/DBItem.h"
#include "model/ItemFactory.h"
#include "model/LyricItem.h"
#include "model/MediaItem.h"
#include "model/TextItem.h"
#include "output/ItemPicture.h"
#include "output/MonitorConfig.h"
#include "platform/Paths.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

wxDEFINE_EVENT(EVT_THUMBNAIL_READY, wxThreadEvent);

namespace {

std::atomic<IThumbnailPoster*> g_poster{nullptr};
std::atomic<uint32_t> g_windowColour{0xFFFFFF};

struct PreviewSettings {
    std::mutex lock;
    bool serverOn = false;
    wxString folder;
};
// Built on first use, which the language makes safe between threads. Callers take the lock before
// they touch the fields.
PreviewSettings& Preview()
{
    static PreviewSettings settings;
    return settings;
}

// Null when there is no clone or the clone is not a media item; DrawSnapshotText then draws
// nothing.
CMediaItem* SnapshotItem(CItemSnapshot& snapshot)
{
    return dynamic_cast<CMediaItem*>(snapshot.m_pItem.get());
}

void MainOutputSize(int& cx, int& cy)
{
    GetMainOutputSize(cx, cy);
    // Falls back to 800 x 600 so that callers can divide by the width and compare proportions
    // without meeting a zero.
    if (cx <= 0 || cy <= 0) {
        cx = 800;
        cy = 600;
    }
}

// Loads one part of a database item into the shared control, emptied first so that no earlier text
// remains, and reads it back as RTF. Other items give an empty string. The cast drops const
// because LoadPartIntoControl is not a const method.
wxString PartAsRtf(const CMediaItem& item, int part)
{
    const auto* db = dynamic_cast<const CDBItem*>(&item);
    if (!db)
        return wxString();
    CTextControl& control = GetSharedTextControl();
    control.DeleteText(0, -1);
    const_cast<CDBItem*>(db)->LoadPartIntoControl(control, part, true);
    return control.GetText(FileTypeRtf, false);
}

} // namespace

// ---------------------------------------------------------------- snapshot

CItemSnapshot::CItemSnapshot(const CMediaItem& item) : CCueData(item)
{
    Soundtrack.InitMediaData();
    m_Foreground.CopyFrom(item.Foreground);
    // Only a paged cue that has slides takes the background in effect for its page; otherwise the
    // cue's own background is copied.
    const bool pages = (item.IsMultiPage() || item.IsTextItem()) && !item.Slides.IsEmpty();
    m_nSlide = std::max(item.CurrentPage, 0);
    m_Background.CopyFrom(pages ? item.GetVerseBackground(m_nSlide) : item.Background);
    // The path must be resolved while the cue is at hand: the layer is later drawn with a null
    // item, which could not supply it.
    if (m_Background.SourceType == kSourceBookBack) {
        m_Background.Path = m_Background.GetSourcePath(&item);
        m_Background.SourceType = kSourceFile;
    }
    m_TextLayout = item.TextData;
    m_nUniqueNumber = item.UniqueNumber;
    m_nModificationTime = item.ModificationTime;
    m_bVideoBackground = item.IsBackgroundVideo();
    m_bMovingBackground = m_bVideoBackground || item.IsBackgroundFlash();
    m_nCueType = item.GetCueType();
    // A database item's title slide keeps just the title and its blank slide keeps no text. Its
    // other slides keep the body, plus the header (part 0) and footer (part 1) where the page
    // shows them.
    if (pages && item.IsTextItem()) {
        const CVerse& slide = item.Slides.ElementAt(item.CurrentPage < 0 ? 0 : item.CurrentPage);
        if (!item.IsDBItem()) {
            if (item.Foreground.SourceType == kSourceEmbeddedText)
                m_strBody = slide.Text;
        } else if (slide.SlideType == SlideTitle) {
            m_strTitle = item.Title;
        } else if (slide.SlideType != SlideBlank) {
            const auto& db = dynamic_cast<const CDBItem&>(item);
            m_strBody = slide.Text;
            for (int part = 0; part < 2; ++part) {
                m_bShowPart[part] = db.IsPartShownOnPage(m_nSlide, part);
                if (m_bShowPart[part])
                    (part == 0 ? m_strHeader : m_strFooter) = PartAsRtf(item, part);
            }
        }
    }
    // Cloned with whatever the cue holds at this moment, so texts that PostOrDraw has set aside
    // are absent from the clone.
    m_pItem = CloneItem(item);
}

// Defined here because the header only forward-declares CMainItem, and the unique_ptr needs the
// complete type to delete it.
CItemSnapshot::~CItemSnapshot() = default;

// ---------------------------------------------------------------- drawing

void RenderLayerPicture(CMediaData& data, CRgbaPicture& target, uint32_t fillColour)
{
    DrawLayerPicture(target, data, nullptr, false, fillColour);
}

void RenderLayerMedia(CMediaData& data, CRgbaPicture& target, int cueType, int page, bool keepTargetSize,
                      bool /*quick*/)
{
    DrawMediaStill(target, nullptr, data, cueType, page, false, keepTargetSize);
}

void DrawSnapshotText(CRgbaPicture& target, CItemSnapshot& snapshot, int excludedPart, bool movingBackground,
                      int /*argument*/)
{
    CMediaItem* item = SnapshotItem(snapshot);
    if (!item)
        return;
    // DrawItemText draws the item's current page, so the clone is switched to the snapshot's slide
    // for the call.
    const int saved = item->CurrentPage;
    item->CurrentPage = snapshot.m_nSlide;
    DrawItemText(ThreadTextControl(), *item, target, excludedPart, movingBackground, false);
    item->CurrentPage = saved;
}

void RenderItemSnapshot(CItemSnapshot& snapshot, CRgbaPicture& target, int slide, bool drawBackground,
                        bool drawForeground, int excludedPart, int argument, uint32_t flags, int /*unused*/)
{
    if (snapshot.m_nCueType == CueTypeSound) {
        DrawCueTypePlaceholder(target, CueTypeSound);
        return;
    }
    // One key colour serves the whole picture: it fills the target first and is then the fill
    // colour for the picture file of either layer.
    const uint32_t key = GetTransparentColorKey(snapshot.m_Background);
    FillPicture(target, key);
    // The background was fixed when the snapshot was made; the slide argument does not change it.
    // A moving one is drawn as a still of its page 0.
    if (drawBackground && snapshot.m_Background.SourceType != kSourceNone) {
        if (snapshot.m_bMovingBackground)
            RenderLayerMedia(snapshot.m_Background, target, snapshot.m_bVideoBackground ? CueTypeVideo : CueTypeAnimation,
                             0, false, (flags & 2) && !(flags & 0x800));
        else
            RenderLayerPicture(snapshot.m_Background, target, key);
    }
    if (!drawForeground)
        return;
    const int type = snapshot.m_nCueType;
    const bool textItem = type == CueTypeText || type == CueTypeLyric || type == CueTypeBible;
    // A text cue is drawn once: a second pass would only darken its shadow and outline.
    if ((textItem && snapshot.m_Foreground.Path.empty()) || type == CueTypeText) {
        // DrawSnapshotText takes its page from the snapshot, so the requested slide has to be
        // stored before the call.
        snapshot.m_nSlide = slide;
        DrawSnapshotText(target, snapshot, excludedPart, snapshot.m_bMovingBackground, argument);
    }
    switch (type) {
    case CueTypeImage:
        RenderLayerPicture(snapshot.m_Foreground, target, key);
        break;
    case CueTypeVideo:
    case CueTypeAnimation:
    case CueTypePowerPoint:
    case CueTypeWeb:
    case CueTypePDF:
        RenderLayerMedia(snapshot.m_Foreground, target, type, slide, false, (flags & 1) && !(flags & 0x800));
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- requests

void SetThumbnailPoster(IThumbnailPoster* poster)
{
    g_poster = poster;
}

IThumbnailPoster* GetThumbnailPoster()
{
    return g_poster;
}

CThumbnailReply DrawThumbnailRequest(CItemSnapshot& snapshot, int width, int height, int slide,
                                     CThumbFileRequest* file)
{
    CThumbnailReply reply;
    reply.uniqueNumber = snapshot.m_nUniqueNumber;
    reply.modificationTime = snapshot.m_nModificationTime;
    reply.slide = slide;
    // Sizes below 1 are raised to 1, so a request for 0 x 0 yields a 1 x 1 picture.
    reply.picture.Create(std::max(1, width), std::max(1, height));
    RenderItemSnapshot(snapshot, reply.picture, slide, true, true, -1, 0, 0);
    // A failed save is reported through m_nDone alone; the reply still carries the picture.
    if (file && !file->m_strPath.empty())
        file->m_nDone = SavePictureJpeg(file->m_strPath, reply.picture) == PICTURE_FILE_OK ? 1 : 0;
    return reply;
}

void SetCuePreviewSettings(bool serverOn, const wxString& serverFolder)
{
    std::lock_guard guard(Preview().lock);
    Preview().serverOn = serverOn;
    Preview().folder = serverFolder;
}

bool IsCuePreviewServerOn()
{
    std::lock_guard guard(Preview().lock);
    return Preview().serverOn;
}

wxString GetCuePreviewImagePath(int cueNumber, int pageNumber)
{
    std::lock_guard guard(Preview().lock);
    // The name is built while the lock is held, so the folder cannot change halfway. Cue 12, page
    // 3 gives "12_3.jpg".
    return Paths::WithTrailingSeparator(Preview().folder) + wxString::Format("%d_%d.jpg", cueNumber, pageNumber);
}

void SetThumbnailWindowColour(uint32_t colour)
{
    g_windowColour = colour;
}

// ---------------------------------------------------------------- a cue's thumbnails

void SetVerseThumbnailCentered(CMediaItem& item, int slide, const CRgbaPicture& picture)
{
    // An answer for a slide without a usable slot is dropped; no slot is created here.
    CDibPicture* slot = item.Thumbnails.GetAt(slide);
    if (!slot || !slot->IsOk())
        return;
    if (slot->GetWidth() == picture.GetWidth() && slot->GetHeight() == picture.GetHeight()) {
        *slot = RgbaToDib(picture);
        return;
    }
    // The margins are split evenly: a 160 x 90 picture in a 160 x 120 slot is placed at (0, 15).
    CRgbaPicture centred(slot->GetWidth(), slot->GetHeight());
    FillPicture(centred, g_windowColour);
    CombinePicture(centred, (slot->GetWidth() - picture.GetWidth()) / 2, (slot->GetHeight() - picture.GetHeight()) / 2,
                   picture);
    *slot = RgbaToDib(centred);
}

namespace {

// The texts a picture of one page does without (the other pages' texts and notes, a song's
// stanzas) set aside while the cue is cloned for it, and put back: a cue of long pages,
// cloned whole for the thumbnail of each of its pages, held the window for seconds.
class CTextsAside {
public:
    // Each swap trades a text for an empty string, so nothing is copied however long the pages
    // are. The cue is incomplete while this object lives, so keep its scope down to the cloning.
    CTextsAside(CMediaItem& item, int slide) : m_item(item), m_slide(slide)
    {
        // Room first: the swaps that follow cannot fail.
        const int count = item.Slides.GetSize();
        m_pages.resize(size_t(std::max(count, 0)));
        auto* song = dynamic_cast<CLyricItem*>(&item);
        m_stanzas.resize(song ? song->Content.size() : 0);
        for (int i = 0; i < count; ++i)
            SwapPage(i);
        for (size_t i = 0; i < m_stanzas.size(); ++i)
            m_stanzas[i].swap(song->Content[i].Text);
    }
    // The same swaps a second time put the texts back, also when making the snapshot throws. The
    // bounds keep the loops inside both the cue's lists and the stored ones.
    ~CTextsAside()
    {
        for (int i = 0; i < m_item.Slides.GetSize() && size_t(i) < m_pages.size(); ++i)
            SwapPage(i);
        if (auto* song = dynamic_cast<CLyricItem*>(&m_item))
            for (size_t i = 0; i < song->Content.size() && i < m_stanzas.size(); ++i)
                m_stanzas[i].swap(song->Content[i].Text);
    }
    CTextsAside(const CTextsAside&) = delete;
    CTextsAside& operator=(const CTextsAside&) = delete;

private:
    void SwapPage(int i)
    {
        // The requested page keeps its text and note, since the snapshot and its clone are made
        // for that page.
        if (i == m_slide)
            return;
        m_pages[size_t(i)].first.swap(m_item.Slides[i].Text);
        m_pages[size_t(i)].second.swap(m_item.Slides[i].Note);
    }

    CMediaItem& m_item;
    const int m_slide;
    std::vector<std::pair<wxString, wxString>> m_pages;
    std::vector<wxString> m_stanzas;
};

void PostOrDraw(CMediaItem& item, wxEvtHandler* window, int width, int height, int slide,
                std::unique_ptr<CThumbFileRequest> file)
{
    // The snapshot is of the requested slide: its background and text.
    const int32_t saved = item.CurrentPage;
    item.CurrentPage = slide;
    std::unique_ptr<CItemSnapshot> snapshot;
    // The inner scope returns the texts before the snapshot is posted or drawn. On an exception
    // they are already back when the handler restores the current page and passes the exception
    // on.
    try {
        CTextsAside aside(item, slide);
        snapshot = std::make_unique<CItemSnapshot>(item);
    } catch (...) {
        item.CurrentPage = saved;
        throw;
    }
    item.CurrentPage = saved;
    if (IThumbnailPoster* poster = GetThumbnailPoster()) {
        // The poster takes ownership of the snapshot and the file request; neither may be used
        // here afterwards.
        poster->PostRequest(std::move(snapshot), window, width, height, slide, std::move(file));
        return;
    }
    // No thumbnail thread yet: drawn here and now.
    CUnhurriedPictureDecode unhurried;
    CThumbnailReply reply = DrawThumbnailRequest(*snapshot, width, height, slide, file.get());
    // A null window marks a request made for its file, so the cue's slot is left alone.
    if (window)
        SetVerseThumbnailCentered(item, slide, reply.picture);
}

} // namespace

CDibPicture* GetVerseThumbnail(CMediaItem& item, wxEvtHandler* window, int width, int height, int slide,
                               bool synchronous, bool force)
{
    if (slide < 0)
        throw CInvalidArgException();
    CDibPicture* slot = item.Thumbnails.GetAt(slide);
    // An existing slot returns at once, so its preview file is not written again either unless the
    // call is forced.
    if (slot && !force)
        return slot;
    int outputWidth = 0, outputHeight = 0;
    MainOutputSize(outputWidth, outputHeight);
    // The slot must exist before drawing, because SetVerseThumbnailCentered fills only existing
    // ones. A forced redraw reuses the slot it finds.
    if (!slot || !force)
        slot = &item.Thumbnails.SetAt(slide, CDibPicture(width, height));

    int fittedWidth = width, fittedHeight = height;
    // Tests for a 4:3 output by cross-multiplying in 64 bits, without rounding or overflow. 800 x
    // 600 gives 2400 on both sides and keeps the requested size; 1920 x 1080 gives 5760 against
    // 4320 and is fitted.
    if (int64_t(outputWidth) * 3 != int64_t(outputHeight) * 4 && width > 0 && height > 0) {
        const CFitRect fit = FitLetterboxRect(width, height, outputWidth, outputHeight);
        fittedWidth = fit.width;
        fittedHeight = fit.height;
    }
    if (synchronous) {
        // The thumbnail is kept: it waits for its picture, however large.
        CUnhurriedPictureDecode unhurried;
        CRgbaPicture picture(fittedWidth, fittedHeight);
        RenderItemPicture(&item, picture, slide, true, true, -1, false, 0);
        SetVerseThumbnailCentered(item, slide, picture);
    } else {
        // The placeholder goes in before the request: without a poster PostOrDraw fills the slot
        // immediately, and a later placeholder would cover the finished picture.
        CRgbaPicture drawing;
        if (LoadPlaceholderPicture(kThumbnailDrawingBitmapId, drawing))
            *slot = RgbaToDib(drawing);
        PostOrDraw(item, window, fittedWidth, fittedHeight, slide, nullptr);
    }
    // The remote interface's file is a separate request with its own snapshot and size, made for
    // synchronous calls too.
    if (IsCuePreviewServerOn()) {
        auto file = std::make_unique<CThumbFileRequest>();
        file->m_nUniqueNumber = item.UniqueNumber;
        file->m_nSlide = slide;
        file->m_strPath = GetCuePreviewImagePath(item.UniqueNumber, slide);
        // Keeps the output's proportions at a width of 400: 1920 x 1080 gives 400 * 10800 / 19200
        // = 225.
        const int previewHeight = OutputMulDiv(400, outputHeight * 10, outputWidth * 10);
        PostOrDraw(item, nullptr, 400, previewHeight, slide, std::move(file));
    }
    return item.Thumbnails.GetAt(slide);
}
