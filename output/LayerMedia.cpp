/*
 * Opens a video, DVD title or capture device into a render slot of a layer's video control, and a
 * soundtrack into slot 0 of a soundtrack layer. A full video open settles the source name and the
 * holder of a capture device, adds the render window, loads, sets length, volume and marks, places
 * the picture and then seeks. Results go into the layer, and the picture size goes back into the
 * media record. Two lookups installed from outside, for capture devices and deck volumes, serve
 * the functions here, and either may be unset.
 */
#include "output/LayerMedia.h"

#include "base/GlobalHelpers.h"
#include "media/CaptureDevices.h"
#include "media/DvdDrives.h"
#include "media/MediaData.h"
#include "media/MediaEnvironment.h"
#include "model/MediaItem.h"

#include <wx/filename.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace {

// Empty until installed, so it is tested before use; without it a deck's soundtrack plays at its
// own unscaled volume.
std::function<int(int)> g_deckVolume;
CaptureDeviceLookup g_captureDevices;

// How long a preview waits for a DVD to show its first picture before pausing it.
constexpr auto kDvdPreviewSettle = std::chrono::milliseconds(1000);
// A preview starts a DVD this much before play-from, so the paused picture is settled.
constexpr LONG kDvdPreviewLeadMs = 1500;
// Special capture devices are laid out at this size, whatever dimensions the control reports for
// them.
constexpr int kSpecialWebcamWidth = 1920;
constexpr int kSpecialWebcamHeight = 1080;
constexpr int kCueTypeVideo = 3;
constexpr int kCueTypeSound = 4;

// Multiplies in floating point, so the product cannot overflow LONG on the way, and rounds halves
// away from zero: 100 * 1 / 8 gives 13. A zero divisor gives -1.
LONG MulDivRounded(LONG a, LONG b, LONG c)
{
    if (c == 0)
        return -1;
    return LONG(std::lround(double(a) * double(b) / double(c)));
}

// Returns the place where the showing window is recorded, not the window itself, so a caller can
// read the holder and also write a new one. Without a lookup the result is null, which callers
// must expect.
IMediaLayerOwner** FindCaptureEntry(const wxString& name)
{
    return g_captureDevices ? g_captureDevices(name) : nullptr;
}

wxString StripStar(const wxString& name)
{
    return name.StartsWith(wxS("*")) ? name.Mid(1) : name;
}

// A separate render window is addressed by its own client coordinates.
RECT InRenderWindow(const RECT& rect, bool separate)
{
    if (!separate)
        return rect;
    // The size is kept and the offset dropped: {100, 50, 740, 410} becomes {0, 0, 640, 360}.
    return RECT{0, 0, rect.right - rect.left, rect.bottom - rect.top};
}

bool IsDvdMediaName(const wxString& name)
{
    return IsDVDPath(name) || IsDvdSourcePathForm(name);
}

// An existing directory counts as well as a present disc, so a DVD kept in a folder can be opened
// without a drive.
bool IsDvdInReach(const wxString& name)
{
    return IsDvdPresent(name) || wxFileName::DirExists(name);
}

// The disc's title from the start, then play-from: where a bookmark cannot be restored
// (one written by the Windows program holds that navigator's state, not ours).
void StartDvdTitle(CMediaHandle& handle, LONG slot, const CMediaData& media)
{
    handle.PlayDvdTitle(slot, media.DVDTitle, media.AudioStream, media.Subtitles);
}

// Records the window as the device's holder, so that the next window to open the device finds it
// there. With a null entry nothing is recorded and m_liveCapture keeps its value.
void ClaimDevice(IMediaLayerOwner** entry, CMotionManager& layer, IMediaLayerOwner* window)
{
    if (!entry)
        return;
    layer.m_liveCapture = 1;
    *entry = window;
}

} // namespace

// Replaces the former lookup; with an empty function no holder is found and no device is claimed.
void SetLayerCaptureDeviceLookup(CaptureDeviceLookup lookup)
{
    g_captureDevices = std::move(lookup);
}

void SetAudioDeckVolumeLookup(std::function<int(int deckId)> lookup)
{
    g_deckVolume = std::move(lookup);
}

// Scaling works on the distance from -10000, so a deck at 0 gives -10000 for whatever step. Step 7
// alone is -3000; with a deck at 50 it is 7000 * 50 / 100 - 10000 = -6500, and with a deck at 100
// it stays -3000.
LONG SoundtrackVolume(int volumeStep, int deckVolume)
{
    LONG volume = LONG(volumeStep - 10) * 1000;
    if (deckVolume >= 0)
        volume = MulDivRounded(volume + 10000, deckVolume, 100) - 10000;
    return volume;
}

// A page 960 wide on an output of 1920 gives 50. A page 2400 wide would give 125 and is answered
// as 100, as is an output without width.
int WebZoomPercent(int width, int outputWidth)
{
    if (outputWidth <= 0)
        return 100;
    const LONG zoom = MulDivRounded(100, width, outputWidth);
    return zoom > 100 || zoom < 1 ? 100 : int(zoom);
}

// Takes one of three paths: with a host in slot 1 it calls itself on the host and copies the
// outcome; for a reposition it only moves the picture; otherwise it loads. On the loading path
// m_mediaName is set before the load, so after a false return it can already name the medium that
// failed.
bool OpenLayerMediaInto(CMotionManager& layer, CLayerOpenWindow& window, LONG slot, CMotionManager* host,
                        IRenderTarget* renderWindow, CMediaData& media, uint32_t flags, int deckId)
{
    const bool reposition = (flags & LAYER_OPEN_REPOSITION) != 0;
    layer.m_deckId = deckId;
    // A new open clears these so that old marks are not taken for the new medium's. A reposition
    // keeps them, because the same medium stays loaded.
    if (!reposition) {
        layer.m_fadeIn = layer.m_fadeOut = 0;
        layer.m_playFrom = layer.m_playTo = 0;
        layer.m_startBookmark.clear();
        layer.m_liveCapture = 0;
    }

    // The medium plays in slot 1 of the host's control; this layer only follows it.
    if (slot == 1 && host) {
        // The nested call writes its results into the host's own fields. They are saved here and
        // put back below, so the host's own medium keeps its marks, name, length and rectangle.
        const LONG playFrom = host->m_playFrom, playTo = host->m_playTo;
        const wxString bookmark = host->m_startBookmark, name = host->m_mediaName;
        const LONG clipLength = host->m_clipLength, liveCapture = host->m_liveCapture;
        const RECT rect = host->m_rcVideo;
        // The null host ends the recursion after one level. The null render window makes the
        // picture go to window.target, in the window's own coordinates.
        const bool ok = OpenLayerMediaInto(*host, window, 1, nullptr, nullptr, media, flags, deckId);
        if (!reposition) {
            if (ok) {
                // Taken over only after a successful load, and before the host's fields are put
                // back, since they hold the new medium's values only until then.
                layer.m_pFollow = host;
                layer.m_playFrom = host->m_playFrom;
                layer.m_playTo = host->m_playTo;
                layer.m_startBookmark = host->m_startBookmark;
                layer.m_clipLength = host->m_clipLength;
                layer.m_mediaName = host->m_mediaName;
                layer.m_rcVideo = host->m_rcVideo;
                layer.m_liveCapture = host->m_liveCapture;
            }
            host->m_playFrom = playFrom;
            host->m_playTo = playTo;
            host->m_startBookmark = bookmark;
            host->m_mediaName = name;
            host->m_clipLength = clipLength;
            host->m_rcVideo = rect;
            host->m_liveCapture = liveCapture;
        }
        return ok;
    }

    CMediaHandle& handle = *layer.GetHandle();
    const bool separate = renderWindow && slot == 1 && window.separateRenderCoordinates;
    // Asked anew at each use, because the answer depends on the media size, which is written only
    // after the load.
    auto videoRect = [&] { return window.videoRect ? window.videoRect(media) : window.pictureBitmap; };

    if (reposition) {
        layer.m_rcVideo = videoRect();
        const RECT place = InRenderWindow(layer.m_rcVideo, separate);
        handle.SetPicturePosition(slot, &place);
        return true;
    }

    const bool ownRenderWindow = renderWindow && slot == 1;
    // A foreground with its own render window counts as rendering once its slot holds a video;
    // other cases go by the window's flag.
    const bool alreadyRendering = ownRenderWindow ? handle.IsVideoLoaded(slot) : window.backgroundVideoRunning;
    const bool capture = media.SourceType == kSourceCapture;
    layer.m_mediaName = media.GetSourcePath(window.item);
    if (capture)
        layer.m_mediaName = StripStar(layer.m_mediaName);
    const wxString& name = layer.m_mediaName;

    // A capture device shows in one window at a time; the live output keeps its own.
    bool addRenderWindow = true;
    IMediaLayerOwner** entry = nullptr;
    if (capture) {
        layer.m_pOwner = window.owner;
        entry = FindCaptureEntry(name);
        IMediaLayerOwner* holder = entry ? *entry : nullptr;
        if (holder && holder->IsLiveOutputWindow()) {
            if (window.owner && window.owner->IsLiveOutputWindow()) {
                addRenderWindow = false;
            } else {
                // Nothing is loaded, yet the open counts as a success and the layer is marked as
                // live capture.
                layer.m_liveCapture = 1;
                return true;
            }
        } else if (holder && holder != window.owner) {
            // Must come before ClaimDevice, which overwrites the entry: after that the former
            // holder could no longer be found.
            layer.Close(holder);
        }
        ClaimDevice(entry, layer, window.owner);
    }

    auto addRender = [&] {
        IRenderTarget* target = renderWindow ? renderWindow : window.target;
        const RECT place = InRenderWindow(layer.m_rcVideo, separate);
        handle.AddRenderWindow(target, &place, 0);
    };
    // When the window's background video already runs, a file or DVD adds no second render window,
    // and m_rcVideo keeps its former value until the size is known after the load.
    if (!(alreadyRendering && !ownRenderWindow && !capture)) {
        layer.m_rcVideo = media.sizeX > 0 && media.sizeY > 0 ? videoRect() : window.pictureBitmap;
        if (addRenderWindow)
            addRender();
    }

    const bool preview = window.owner && window.owner->IsPreviewWindow();
    const bool dvd = !capture && IsDvdMediaName(name);
    const RECT loadRect = InRenderWindow(layer.m_rcVideo, separate);
    int error = -1;
    bool failed = false;

    if (capture) {
        wxString source;
        if (!IsCaptureDevicePresent(name)) {
            failed = true;
        } else {
            source = wxS("Capture://") + name;
            if (!media.AudioInputDevice.empty())
                source += wxS("\n") + media.AudioInputDevice;
            // The string holds the audio device too, so changing only the sound input makes it
            // differ and forces a new load, while an unchanged source stays in the slot.
            if (!handle.IsVideoLoaded(slot) || handle.GetMediaName(slot) != source)
                failed = !handle.LoadSource(source, &loadRect, slot, window.clipEnded);
        }
        if (!failed) {
            LONG width = 0, height = 0;
            handle.GetVideoClipDimension(slot, width, height);
            if (width == 0 || height == 0) {
                // A device's first picture may come late: once more from the start.
                layer.Close(window.owner);
                // After the close the device is claimed and the render window added again before
                // loading, in the same order as on the first try.
                entry = FindCaptureEntry(name);
                ClaimDevice(entry, layer, window.owner);
                addRender();
                failed = !handle.LoadSource(source, &loadRect, slot, window.clipEnded);
                // There is no third try: if the size is still zero, the open goes on as loaded.
                if (!failed)
                    handle.GetVideoClipDimension(slot, width, height);
            }
        }
    } else {
        if (!dvd && !FileExists(name)) {
            // An empty name ends the open at once, without an error box and without closing the
            // slot.
            if (name.empty())
                return false;
            // Only noted for the error box; whether the open fails is decided below.
            error = IMAGE_ERROR_NOT_FOUND;
        }
        if (preview && handle.IsVideoLoaded(slot) && handle.GetMediaName(slot) == name) {
            // The same video stays loaded.
        } else if (dvd && !IsDvdInReach(name)) {
            // A preview shows the empty slot; the live output reports the missing disc.
            failed = !preview;
        } else if (!media.IsValidForLayer(kCueTypeVideo, slot == 0 ? kLayerBackground : kLayerForeground)) {
            error = IMAGE_ERROR_FORMAT;
            failed = true;
        } else {
            failed = !handle.LoadSource(name, &loadRect, slot, window.clipEnded);
        }
    }

    if (failed) {
        handle.Close(slot);
        if (!(flags & LAYER_OPEN_NO_ERROR_BOX))
            ShowImageLoadError(media.GetSourceDisplayName(), error);
        return false;
    }

    if (!capture) {
        layer.m_clipLength = media.Duration;
        if (media.Duration == 0) {
            if (dvd) {
                if (preview)
                    handle.SetMute(1, true);
                // The title is started before the length is asked, because a DVD's length belongs
                // to a title.
                StartDvdTitle(handle, slot, media);
            }
            layer.m_clipLength = handle.GetClipLength(slot);
        }
        // Marks that span nothing (an Out of 0 left by a file whose length was not read)
        // play the whole clip: the slot gets no span, and the clock and a Play after the
        // end go by the clip's length.
        const bool span = media.PlayTo > media.PlayFrom;
        // With a length of 60000, marks 0 and 0 give 60000, and marks 5000 and 20000 give 20000. A
        // preview takes 60000 in both cases.
        layer.m_playTo = preview || !span ? layer.m_clipLength : media.PlayTo;
    }

    if (!preview) {
        handle.SetVolume(slot, SoundtrackVolume(media.SoundVolume, -1), 0);
        handle.SetMute(slot, media.Mute != 0);
        if (!capture) {
            handle.SetSlotEntry(slot, media.PlayTimes == 0 ? -1 : media.PlayTimes);
            if ((media.PlayFrom > 0 || media.PlayTo > 0) && media.PlayTo > media.PlayFrom)
                handle.SetPlaySpan(slot, media.PlayFrom, media.PlayTo, media.InBookmark);
            layer.m_playFrom = media.PlayFrom;
            layer.m_startBookmark = media.InBookmark;
        }
    }

    LONG width = 0, height = 0;
    handle.GetVideoClipDimension(slot, width, height);
    // Written into the caller's record before videoRect() is asked below, which needs the real
    // size to place the picture.
    media.sizeX = width;
    media.sizeY = height;
    if (capture && IsSpecialCaptureDevice(name)) {
        media.sizeX = kSpecialWebcamWidth;
        media.sizeY = kSpecialWebcamHeight;
    }

    layer.m_rcVideo = videoRect();
    const RECT place = InRenderWindow(layer.m_rcVideo, separate);
    handle.SetPicturePosition(slot, &place);

    if (preview && !capture)
        handle.SetMute(1, true);

    if (dvd) {
        // A bookmark is tried first; the title is played from its start only when there is no
        // bookmark or it cannot be restored.
        if (media.InBookmark.empty()) {
            StartDvdTitle(handle, slot, media);
        } else if (!handle.GoToDvdBookmark(slot, media.InBookmark)) {
            // Play-from is put below.
            StartDvdTitle(handle, slot, media);
        }
    }

    // A play-from at or beyond the clip's length is ignored, so such a clip is not moved past its
    // end.
    if (!capture && media.PlayFrom > 0 && media.PlayFrom < layer.m_clipLength) {
        LONG position = media.PlayFrom;
        bool put = true;
        if (dvd && preview && media.InBookmark.empty()) {
            // A play-from of 5000 becomes 3500. One of 1000 would become -500, so no seek is made
            // and the title runs from its start.
            position -= kDvdPreviewLeadMs;
            put = position > 0;
        }
        if (put)
            handle.PutPosition(slot, position);
    }

    if (preview) {
        // Blocks the calling thread for the whole settle time.
        if (dvd)
            std::this_thread::sleep_for(kDvdPreviewSettle);
        // Paused with the first picture kept.
        handle.Pause(slot, -1);
        if (!capture)
            handle.SetMute(slot, false);
    }
    return true;
}

// The MIDI check comes before the layer is touched, so a refused preview leaves it as it was;
// later failures return with marks, fades and key already reset. m_deckId and m_startBookmark are
// read but not set here, so they must be right before the call.
bool OpenLayerSoundtrack(CMotionManager& layer, CLayerOpenWindow& window, CMediaData& media, const CLayerKey& key)
{
    const bool preview = window.owner && window.owner->IsPreviewWindow();
    wxString name = media.GetSourcePath(window.item);
    if (name.empty())
        name = media.GetSourceDisplayName();
    if (IsMidiFile(name)) {
        if (IMediaLayerOwner* midiOwner = GetMidiOwner()) {
            // A preview never takes the one MIDI output from the live output or a deck.
            if (!midiOwner->IsPreviewWindow() && preview)
                return false;
            // The owner may be this same window, which is then asked to close its own soundtrack
            // before the new one loads.
            if (window.closeSoundtrackOf)
                window.closeSoundtrackOf(midiOwner);
        }
    }
    layer.m_fadeIn = layer.m_fadeOut = 0;
    layer.m_playFrom = layer.m_playTo = 0;
    layer.m_key = key;

    CMediaHandle& handle = *layer.GetHandle();
    // Sound needs no picture, so a render window without target or rectangle is enough.
    if (!handle.IsAudioLoaded())
        handle.AddRenderWindow(nullptr, nullptr, 0);
    name = StripStar(name);
    if (media.GetCueTypeForLayer(kCueTypeSound, kLayerSoundtrack) == kNoCueType)
        return false;
    if (!handle.LoadAudioSource(name, window.clipEnded))
        return false;

    // Ownership is taken only after the load succeeded, so a failed load does not make this window
    // the MIDI owner.
    if (IsMidiFile(name))
        SetMidiOwner(window.owner);
    layer.m_pOwner = window.owner;
    layer.m_mediaName = name;
    layer.m_clipLength = handle.GetClipLength(0);

    // Marks that span nothing, such as 3000 and 3000, fall to the other branch and play the whole
    // clip, as does a window that does not apply ranges.
    if (window.appliesPlayRanges && media.PlayFrom < media.PlayTo && media.PlayTo >= 1) {
        layer.m_playFrom = media.PlayFrom;
        layer.m_playTo = media.PlayTo;
        handle.SetPlaySpan(0, media.PlayFrom, media.PlayTo, layer.m_startBookmark);
    } else {
        layer.m_playFrom = 0;
        layer.m_playTo = layer.m_clipLength;
    }

    if (!preview) {
        handle.SetSlotEntry(0, media.PlayTimes == 0 ? -1 : media.PlayTimes);
        int deckVolume = -1;
        // Only a layer belonging to an audio deck asks for a deck volume; the others keep -1,
        // which leaves the volume unscaled.
        if (layer.m_deckId != 0 && ToAudioDeckBaseId(layer.m_deckId) == kAudioDeckId && g_deckVolume)
            deckVolume = g_deckVolume(layer.m_deckId);
        handle.SetVolume(0, SoundtrackVolume(media.SoundVolume, deckVolume), 0);
        handle.SetMute(0, media.Mute != 0);
        layer.m_fadeIn = media.NeedFadeIn ? media.FadeIn : 0;
        layer.m_fadeOut = media.NeedFadeOut ? media.FadeOut : 0;
        // Comes last, so the first sound already follows the span, volume and mute set above.
        handle.Play(0, layer.m_fadeIn);
    }
    return true;
}
