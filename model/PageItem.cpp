/*
 * Colours, captions and thumbnails of page rows are worked out from the parent cue on each
 * request; nothing is cached here. Both colours test the parent before they look at its slides.
 * Thumbnails come from one program-wide provider, so there are none until it is installed.
 */
#include "model/PageItem.h"

#include "model/MediaItem.h"

CPageItem::CPageItem(CMainItem* cue, int32_t page)
{
    Index = page;
    Parent = cue;
}

bool CPageItem::CanFire() const
{
    return Parent && Parent->CanFire();
}

namespace {

bool CueSkipped(const CMainItem* cue)
{
    // Passing false leaves the options' skip switch out: the cue's own Skip or a skipped parent
    // counts.
    return cue->IsPreNotesItem() && static_cast<const CPreNotesItem*>(cue)->IsSkipped(false);
}

const CVerse& SlideOf(const CMainItem* cue, int page)
{
    const auto* media = dynamic_cast<const CMediaItem*>(cue);
    // With 3 slides, pages 0 to 2 pass; page 3, or a cue that is not a media cue, throws.
    if (!media || page < 0 || page >= media->Slides.GetSize())
        throw CInvalidArgException();
    return media->Slides[page];
}

} // namespace

COLORREF CPageItem::GetStateColor() const
{
    const CueListColors& colors = GetCueListColors();
    if (!Parent || !Parent->CanFire())
        return colors.FaultCueColor;
    // Called for its check alone: a stale page index throws here before any colour is chosen.
    SlideOf(Parent, Index);
    // The live page wins over the skipped colour, so a skipped cue that is on the output still
    // shows as fired.
    if (Parent->IsMediaItem() && Parent->IsPreNotesItem() && static_cast<const CPreNotesItem*>(Parent)->Live &&
        Parent->GetCurrentPage(false) == Index)
        return colors.FiredCueColor;
    return CueSkipped(Parent) ? colors.SkippedCueColor : colors.TypeColor(Parent->GetCueType());
}

COLORREF CPageItem::GetTypeColor() const
{
    const CueListColors& colors = GetCueListColors();
    if (!Parent || !Parent->CanFire())
        return colors.FaultCueColor;
    if (CueSkipped(Parent) || SlideOf(Parent, Index).SkipPage != 0)
        return colors.SkippedCueColor;
    return colors.TypeColor(Parent->GetCueType());
}

wxString CPageItem::GetCaption() const
{
    const auto* media = dynamic_cast<const CMediaItem*>(Parent);
    return media ? media->GetPageTitle(Index) : wxString();
}

namespace {

VerseThumbnailProvider& ThumbnailProvider()
{
    // Built on first use, so it can be installed during static initialisation too.
    static VerseThumbnailProvider provider;
    return provider;
}

} // namespace

void SetVerseThumbnailProvider(VerseThumbnailProvider provider)
{
    ThumbnailProvider() = std::move(provider);
}

const wxBitmap* CPageItem::GetThumbnail(wxWindow* window, int width, int height, bool synchronous) const
{
    auto* media = dynamic_cast<CMediaItem*>(Parent);
    if (!media || !ThumbnailProvider())
        return nullptr;
    return ThumbnailProvider()(*media, window, width, height, Index, synchronous, false);
}
