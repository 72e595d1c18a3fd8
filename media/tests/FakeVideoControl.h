// A video control that records every call and plays by the rules the tests set: per
// slot a media type, playback state, position and volume. Media handles bind it with
// AttachControl, so their forwarding and the media layers above them can be checked
// call by call.
#pragma once

#include "media/DibPicture.h"
#include "modules/stagevid/StagevidInterfaces.h"

#include <wx/string.h>

#include <array>
#include <mutex>
#include <string>
#include <vector>

// One object serves both interfaces and deletes itself on the last Release, so it must be created
// with new. Commands are logged first and then change their slot at once, while most getters
// answer from the slots without logging. The lock covers only the call list, not the slots or the
// preset answers.
class CFakeVideoControl final : public ICVOVideoplaybackControl, public ICVODvdNavigator {
public:
    struct Slot {
        LONG mediaType = 0; // 1 video, 2 audio
        LONG state = 0;     // 0 stopped, 1 paused, 2 running
        LONG position = 0;
        LONG length = 2000;
        LONG volume = 0;
    };
    // Index 1 belongs to nFG 1, and index 0 to every other nFG value; see slot().
    std::array<Slot, 2> slots;
    // S_FALSE is the one answer with which the position moves. Any other value, S_OK included, is
    // returned with the position left as it was.
    HRESULT seekAnswer = S_FALSE; // what PutPosition answers
    HRESULT bookmarkAnswer = S_OK;
    // Only a failing code has an effect; with any success code GetPlaybackState answers S_OK and
    // the slot's state.
    HRESULT stateAnswer = S_OK;   // what GetPlaybackState answers
    // Nothing here changes this value, not even a Play or Stop with a fade, so a test sets it to
    // act out a running or finished fade.
    LONG fadeFinished = 1;
    CDibPicture image; // what GetImageAt answers; none fails
    std::vector<wxString> bookmarkFiles; // the files GoToBookmark was given, read at once
    std::vector<std::string> bookmarkBytes;

    // The calls so far, as "Name(args)"; cleared by Take.
    std::vector<std::string> Take()
    {
        std::lock_guard lock(m_lock);
        // Swapping in an empty list under the lock means a call logged by another thread lands
        // either in this result or in the next one, never in both.
        return std::exchange(m_calls, {});
    }

    // ---- IUnknown
    HRESULT QueryInterface(REFIID iid, void** ppv) override
    {
        // Both base interfaces bring their own IUnknown. Answering through the first one gives the
        // same pointer for each IID_IUnknown query, which COM uses to compare identity.
        if (iid == IID_IUnknown || iid == IID_ICVOVideoplaybackControl)
            *ppv = static_cast<ICVOVideoplaybackControl*>(this);
        else if (iid == IID_ICVODvdNavigator)
            *ppv = static_cast<ICVODvdNavigator*>(this);
        else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        // The returned pointer carries its own reference, which the caller must release. The
        // refused case above adds none.
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return m_refs.Increment(); }
    ULONG Release() override
    {
        // The count is kept in a local because no member may be read after the delete.
        const ULONG left = m_refs.Decrement();
        if (left == 0)
            delete this;
        return left;
    }

    // ---- ICVOVideoplaybackControl
    HRESULT AddRenderWindow(IRenderTarget*, const RECT*, ULONG, ULONG flags) override { return Log("AddRenderWindow", flags), S_OK; }
    HRESULT RemoveRenderWindow(IRenderTarget*) override { return Log("RemoveRenderWindow"), S_OK; }
    HRESULT Run(LONG duration, BSTR path, LONG sub) override
    {
        // Run leaves both slots as they are, unlike Play, so a test that needs a running state
        // sets it itself. The path is logged as UTF-8.
        return Log("Run", duration, std::string(StringFromBstr(path).utf8_str()), sub), S_OK;
    }
    HRESULT Play(LONG nFG, LONG fade) override
    {
        // The fade time is only logged: the state becomes 2 at once, so tests need not wait.
        Log("Play", nFG, fade);
        slot(nFG).state = 2;
        return S_OK;
    }
    HRESULT Stop(LONG nFG, LONG fade) override
    {
        Log("Stop", nFG, fade);
        slot(nFG).state = 0;
        return S_OK;
    }
    HRESULT Pause(LONG nFG, LONG fade) override
    {
        Log("Pause", nFG, fade);
        slot(nFG).state = 1;
        return S_OK;
    }
    HRESULT GetClipLength(LONG nFG, LONG* v) override { return *v = slot(nFG).length, S_OK; }
    HRESULT GetVideoClipDimension(LONG, LONG* w, LONG* h) override { return *w = 320, *h = 240, S_OK; }
    HRESULT SetPlaySpan(LONG nFG, LONG a, LONG b) override { return Log("SetPlaySpan", nFG, a, b), S_OK; }
    HRESULT GetPlaybackState(LONG nFG, LONG* v) override
    {
        // On failure the caller's variable is left untouched.
        if (FAILED(stateAnswer))
            return stateAnswer;
        return *v = slot(nFG).state, S_OK;
    }
    HRESULT GetPosition(LONG nFG, LONG* v) override { return *v = slot(nFG).position, S_OK; }
    HRESULT PutPosition(LONG nFG, LONG ms) override
    {
        // Logged before the answer is chosen, so a refused seek shows up in the calls too.
        Log("PutPosition", nFG, ms);
        if (seekAnswer == S_FALSE)
            slot(nFG).position = ms;
        return seekAnswer;
    }
    HRESULT SetPicturePosition(LONG nFG, const RECT* r) override
    {
        // A null rectangle is logged as -1 for each side, as in
        // "SetPicturePosition(0,-1,-1,-1,-1)".
        return Log("SetPicturePosition", nFG, r ? r->left : -1, r ? r->top : -1, r ? r->right : -1, r ? r->bottom : -1), S_OK;
    }
    HRESULT GetImageAt(LONG nFG, LONG pos, BYTE** dib) override
    {
        Log("GetImageAt", nFG, pos);
        *dib = nullptr;
        if (!image.IsOk())
            return E_FAIL;
        // The answer is a whole BMP file image in memory from CoTaskMemAlloc, so the caller owns
        // it and frees it with CoTaskMemFree.
        const std::vector<uint8_t> bytes = image.ToBmpFileImage();
        *dib = static_cast<BYTE*>(CoTaskMemAlloc(bytes.size()));
        std::copy(bytes.begin(), bytes.end(), *dib);
        return S_OK;
    }
    HRESULT GetVolume(LONG nFG, LONG* v) override { return *v = slot(nFG).volume, S_OK; }
    HRESULT PutVolume(LONG nFG, LONG v, LONG fade) override
    {
        Log("PutVolume", nFG, v, fade);
        slot(nFG).volume = v;
        return S_OK;
    }
    HRESULT SetPictureOnVideo(LONG w, LONG h, const BYTE* picture, LONG size, ULONG colour, const RECT*, ULONG flags,
                              ULONG time) override
    {
        // The bytes are copied, as the caller's buffer need not outlive the call. A null picture
        // adds 0 to the pointer and leaves lastPicture empty. The log shows only 1 or 0 for
        // whether size is above zero.
        lastPicture.assign(picture, picture + (picture ? size : 0));
        return Log("SetPictureOnVideo", w, h, size > 0 ? 1 : 0, colour, flags, time), S_OK;
    }
    HRESULT SetBitmap(LONG movie, LONG nFG, LONG w, LONG h, const BYTE* picture, LONG size, BYTE alpha, VARIANT_BOOL key,
                      ULONG colour, const RECT*) override
    {
        lastPicture.assign(picture, picture + (picture ? size : 0));
        return Log("SetBitmap", movie, nFG, w, h, size > 0 ? 1 : 0, alpha, key ? 1 : 0, colour), S_OK;
    }
    HRESULT get_controlversion(BSTR* v) override { return *v = BstrFromString("fake"), S_OK; }
    HRESULT get_fadeFinished(LONG* v) override { return *v = fadeFinished, S_OK; }
    HRESULT GetMediaType(LONG nFG, LONG* v) override { return *v = slot(nFG).mediaType, S_OK; }
    HRESULT LoadAudioSource(BSTR media) override
    {
        Log("LoadAudioSource", std::string(StringFromBstr(media).utf8_str()));
        // Sound goes into slot 0 and replaces all that was there: media type 2, stopped, at
        // position 0, with volume 0.
        slots[0] = Slot{2, 0, 0, 2000, 0};
        return S_OK;
    }
    HRESULT get_showForeground(LONG* v) override { return *v = 0, S_OK; }
    HRESULT put_showForeground(LONG) override { return S_OK; }
    HRESULT PreLoadSource(LONG nFG, BSTR media) override
    {
        const std::string name(StringFromBstr(media).utf8_str());
        Log("PreLoadSource", nFG, name);
        // A name containing "missing" acts out a file that cannot be opened. The call is already
        // logged, and the slot keeps its earlier content.
        if (name.find("missing") != std::string::npos)
            return E_FAIL;
        slot(nFG) = Slot{1, 0, 0, 2000, 0};
        return S_OK;
    }
    HRESULT RepaintVideo(void*) override { return S_OK; }
    HRESULT DisplayModeChanged() override { return S_OK; }
    HRESULT ProcessWindowResize() override { return S_OK; }
    HRESULT Close(LONG nFG) override
    {
        Log("Close", nFG);
        slot(nFG) = Slot{};
        return S_OK;
    }
    HRESULT NewSource() override { return Log("NewSource"), S_OK; }
    HRESULT DeleteStaticSource() override { return S_OK; }

    // ---- ICVODvdNavigator
    HRESULT PlayTitle(LONG nFG, LONG title, LONG audio, LONG sub) override { return Log("PlayTitle", nFG, title, audio, sub), S_OK; }
    HRESULT GetCurrentBookmark(BSTR*) override { return E_NOTIMPL; }
    // The file's content is read during the call, so a test can check it even if the caller
    // removes the file afterwards. Only the slot number is logged; the path goes to bookmarkFiles.
    HRESULT GoToBookmark(LONG nFG, BSTR file) override
    {
        const wxString path = StringFromBstr(file);
        Log("GoToBookmark", nFG);
        bookmarkFiles.push_back(path);
        std::string bytes;
        if (FILE* f = fopen(path.utf8_str(), "rb")) {
            char buffer[256];
            size_t n;
            while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
                bytes.append(buffer, n);
            fclose(f);
        }
        // Pushed even when the file could not be opened, as an empty string, so entry n here
        // belongs to entry n of bookmarkFiles.
        bookmarkBytes.push_back(bytes);
        return bookmarkAnswer;
    }

    std::vector<BYTE> lastPicture;

private:
    // Mapping every value but 1 to slot 0 keeps the index in range, whatever the caller passes.
    Slot& slot(LONG nFG) { return slots[nFG == 1 ? 1 : 0]; }

    // Joins the arguments with commas, so Log("Play", 0, 500) records "Play(0,500)". The text is
    // built before the lock is taken, which keeps the locked part to the one push.
    template <class... A>
    void Log(const char* name, A... args)
    {
        std::string text = name;
        text += '(';
        bool first = true;
        ((text += (first ? "" : ","), text += ToText(args), first = false), ...);
        text += ')';
        std::lock_guard lock(m_lock);
        m_calls.push_back(text);
    }
    // Strings need this overload because std::to_string takes numbers only; it is preferred to the
    // template when both match equally well.
    static std::string ToText(const std::string& s) { return s; }
    template <class T>
    static std::string ToText(T v) { return std::to_string(v); }

    ComRefCount m_refs;
    std::mutex m_lock;
    std::vector<std::string> m_calls;
};
