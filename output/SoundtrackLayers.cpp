/*
 * Finds, opens and closes the layers that play sound beside the cue on the output. A layer is
 * recognised by its CLayerKey: item number, page (-1 for the cue's own soundtrack) and
 * notification pointer, so opening and closing must build equal keys. The functions change the
 * extra vector themselves only when a new layer has opened; closing goes through callbacks that
 * take an index. Sound-control commands act on a list of layers handed in by the caller.
 */
#include "output/SoundtrackLayers.h"

#include "model/LoopCommand.h"
#include "model/MediaItem.h"

#include <algorithm>

namespace {

// A null item gives null, because dynamic_cast passes null through, so callers may hand in a
// missing cue.
const CMediaItem* AsMedia(const CMainItem* item)
{
    return dynamic_cast<const CMediaItem*>(item);
}

// A page's soundtrack ends with the page, unless the page is the blank first page of a
// stanza (whose soundtrack runs through the stanza).
bool PageSoundtrackEnds(const CMediaItem& item, int page)
{
    // A page outside the slides counts as not ending, so a remembered page number that no longer
    // exists closes nothing.
    if (page < 0 || page >= item.Slides.GetSize())
        return false;
    return item.GetVerseCueData(page).Soundtrack.EndsWithCue != 0 && !item.Slides[page].IsBlankSub1();
}

// Looks the index up directly before the call, since an earlier closing may have shifted the
// positions in the vector. A key that no layer carries is ignored.
void CloseExtra(CExtraLayers& extra, const CSoundtrackClosing& closing, const CLayerKey& key)
{
    const int index = FindExtraLayerByKey(extra, key);
    if (index >= 0 && closing.closeSoundtrack)
        closing.closeSoundtrack(index);
}

} // namespace

CMotionManager* FindLayerByKey(CMotionManager& own, CExtraLayers& extra, const CLayerKey& key)
{
    if (own.m_key == key)
        return &own;
    // The pointer returned refers to the layer and not to its slot, so it survives growth of the
    // vector but not removal of the layer.
    const int index = FindExtraLayerByKey(extra, key);
    return index >= 0 ? extra[size_t(index)].get() : nullptr;
}

int FindExtraLayerByKey(const CExtraLayers& extra, const CLayerKey& key)
{
    for (size_t i = 0; i < extra.size(); ++i)
        if (extra[i] && extra[i]->m_key == key)
            return int(i);
    return -1;
}

int FindLayerOfHandle(CExtraLayers& extra, const CMediaHandle* handle)
{
    if (!handle)
        return -1;
    for (size_t i = 0; i < extra.size(); ++i)
        if (extra[i] && extra[i]->GetHandle() == handle)
            return int(i);
    return -1;
}

// Integer division maps a page's number to its cue: a layer with key item 42003 matches 42003 and
// also 42.
CMotionManager* FindExtraLayerByItem(CExtraLayers& extra, int32_t item, bool backwards)
{
    auto matches = [item](const std::unique_ptr<CMotionManager>& layer) {
        return layer && (layer->m_key.item == item || layer->m_key.item / 1000 == item);
    };
    if (backwards) {
        const auto it = std::find_if(extra.rbegin(), extra.rend(), matches);
        return it == extra.rend() ? nullptr : it->get();
    }
    const auto it = std::find_if(extra.begin(), extra.end(), matches);
    return it == extra.end() ? nullptr : it->get();
}

int FindMidiExtraLayer(CExtraLayers& extra)
{
    for (size_t i = 0; i < extra.size(); ++i) {
        // The handle is tested for null and for a control before its source is queried; a layer
        // that fails any test is skipped.
        CMediaHandle* handle = extra[i] ? extra[i]->GetHandle() : nullptr;
        if (handle && handle->HasControl() && handle->IsSourceLoaded(0) && IsMidiFile(handle->GetMediaName(0)))
            return int(i);
    }
    return -1;
}

// A deck that has no layer yet leaves the first branch without returning and gets a new layer at
// the bottom, which carries its id for the next call.
CMotionManager* OpenOutputSoundtrack(CMotionManager& own, CExtraLayers& extra, CMediaData& media,
                                     const CLayerKey& key, int senderId, const CSoundtrackOpeners& openers)
{
    if (IsAudioDeckSender(senderId)) {
        for (auto& layer : extra)
            if (layer && layer->m_deckId == senderId) {
                // The deck's own layer: listed whatever the medium did.
                if (openers.openInLayer)
                    openers.openInLayer(*layer, media, key);
                return layer.get();
            }
    } else if (media.EndsWithCue && key.page == -1) {
        // A page's soundtrack (key.page of 0 or more) never takes this branch, even if it ends
        // with its cue; it gets an extra layer.
        if (!openers.openOwn || !openers.openOwn(media, key))
            return nullptr;
        // Set after a successful opening, so a failed one leaves the own layer's deck id as it
        // was.
        own.m_deckId = senderId;
        return &own;
    }
    auto layer = std::make_unique<CMotionManager>();
    layer->m_deckId = senderId;
    // The layer joins the vector after it has opened; on failure the unique_ptr destroys it here.
    if (!openers.openInLayer || !openers.openInLayer(*layer, media, key))
        return nullptr;
    extra.push_back(std::move(layer));
    return extra.back().get();
}

void CloseEndedSoundtracks(CMotionManager& own, CExtraLayers& extra, const CSoundtrackClosing& closing,
                           const CMainItem* item, const CMainItem* shown, const void* oldNotify, bool continuation,
                           int oldGroupStart, int oldPage, bool sameGroup)
{
    const CMediaItem* shownMedia = AsMedia(shown);
    const CMediaItem* newMedia = AsMedia(item);

    // The shown cue's own soundtrack ends with it.
    if (!continuation && shownMedia && shownMedia->Soundtrack.EndsWithCue) {
        // Page -1 is the key under which the own layer is opened, so this finds the cue's record
        // and not one of its pages.
        const CLayerKey key{shownMedia->GetUniqueNumber(), -1, oldNotify};
        if (CMotionManager* layer = FindLayerByKey(own, extra, key)) {
            const int index = layer == &own ? -1 : FindExtraLayerByKey(extra, key);
            // The notification comes first because it reads the key from a layer that the closing
            // may destroy.
            if (closing.mediaFinished)
                closing.mediaFinished(layer->m_key.item, 2);
            if (closing.closeSoundtrack)
                closing.closeSoundtrack(index);
        }
    }

    // The page that was shown, when the fire moves on within the cue.
    if (continuation && newMedia && newMedia->HasSubItems() && oldPage >= 0 && newMedia->GetPageCount() > 0) {
        // The cue may have fewer pages than when it was shown: old page 7 of a cue that now has 5
        // becomes page 4.
        const int page = std::min(oldPage, newMedia->GetPageCount() - 1);
        if (PageSoundtrackEnds(*newMedia, page))
            CloseExtra(extra, closing, CLayerKey{newMedia->GetUniqueNumber(), page, oldNotify});
    }

    // The page of a cue the fire leaves.
    if (!continuation && shownMedia && shownMedia->GetPageCount() > 1 && oldPage >= 0 &&
        oldPage < shownMedia->GetPageCount() && PageSoundtrackEnds(*shownMedia, oldPage))
        CloseExtra(extra, closing, CLayerKey{shownMedia->GetUniqueNumber(), oldPage, oldNotify});

    // The stanza soundtrack of a database-text cue, kept on its blank first page.
    const CMediaItem* stanzaItem = nullptr;
    // Within the same group the stanza goes on, and so does its soundtrack.
    if (!sameGroup) {
        if (continuation && newMedia && newMedia->IsDBItem())
            stanzaItem = newMedia;
        else if (!continuation && shownMedia && shownMedia->IsDBItem())
            stanzaItem = shownMedia;
    }
    if (stanzaItem && stanzaItem->GetPageCount() > 0) {
        // The blank-page test is the reverse of the one in PageSoundtrackEnds, so the two rules
        // never close the same page's soundtrack twice. A negative group start fails the check
        // below.
        const int group = std::min(oldGroupStart, stanzaItem->GetPageCount() - 1);
        if (group >= 0 && stanzaItem->GetVerseCueData(group).Soundtrack.EndsWithCue &&
            stanzaItem->Slides[group].IsBlankSub1())
            CloseExtra(extra, closing, CLayerKey{stanzaItem->GetUniqueNumber(), group, oldNotify});
    }
}

void ApplySoundControl(const std::vector<CMotionManager*>& nowPlaying, const CLoopCommand& command,
                       const void* notify)
{
    // Without fading the time is 0, whatever FadeTime holds.
    const LONG fade = command.bIsFade ? command.FadeTime : 0;
    // The list may change while a layer is driven; walk a copy.
    const std::vector<CMotionManager*> layers = nowPlaying;
    for (CMotionManager* layer : layers) {
        if (!layer)
            continue;
        CMediaHandle* handle = layer->GetHandle();
        if (!handle || !handle->HasControl() || !handle->IsAudioLoaded())
            continue;
        // UID -1 addresses every layer; otherwise item, page and notification pointer must all
        // match.
        if (command.UID != -1 && !(layer->m_key == CLayerKey{command.UID, command.Page, notify}))
            continue;
        // Actions 0 and 2 act alike: they start a layer that is not playing and leave a playing
        // one undisturbed. Unknown actions do nothing.
        switch (command.Action) {
        case 0:
        case 2:
            if (!layer->IsPlaying())
                layer->Play(fade);
            break;
        case 1:
            layer->Pause(fade);
            break;
        case 3:
            layer->Stop(fade);
            break;
        case 4:
            layer->SetVolumeStep(command.Volume, fade);
            break;
        default:
            break;
        }
    }
}
