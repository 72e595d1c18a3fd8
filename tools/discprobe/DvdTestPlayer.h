// A verbose DVD test: plays a disc through the video module's DVD chain (libdvdnav
// feeding the programme-stream demuxer, the decoders and the subpicture overlay) into
// the tool's video area, tracing every step to the log so that a failing set-up can be
// found step by step. Steps are traced as "FAILED(hr=0x%x) in <step>\n<error>" or
// "<step>  Succeeded.".
#pragma once

#include "modules/stagevid/StagevidInterfaces.h"

#include <wx/string.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CPlayer;
typedef struct dvdnav_s dvdnav_t;

// Shows a message (text, caption): the tool's window installs its message box, tests
// answer it; without one nothing is shown.
using DvdTestMessageFn = std::function<void(const wxString&, const wxString&)>;
void SetDvdTestMessageBox(DvdTestMessageFn show);
// Element factories the test treats as absent (tests); empty shows them all.
void SetHiddenDvdElements(std::vector<std::string> names);
// What "DVD" opens: the first optical drive with a disc unless tests name another
// source here (an empty result is "no drive"); an empty function restores the drives.
void SetDefaultDvdDriveFinder(std::function<wxString()> find);

// The name of a DVD text type ("Struct_Volume", "General_name", ... "Unknown").
const char* DvdTextTypeName(int type);

// The head of a disc's text data as libdvdread reads it from the video manager: the disc
// name and the number of text languages (none without text data). libdvdread reads no
// further: the languages' own strings stay on the disc. False when the video manager of
// the disc or folder does not open.
struct DvdTextHeader {
    std::string discName;
    int languages = 0;
};
bool ReadDvdTextHeader(const std::string& source, DvdTextHeader& header);

class CDvdTestPlayer {
public:
    CDvdTestPlayer();
    virtual ~CDvdTestPlayer();
    CDvdTestPlayer(const CDvdTestPlayer&) = delete;
    CDvdTestPlayer& operator=(const CDvdTestPlayer&) = delete;

    // Reports the GStreamer version and binds the video area; VFW_E_WRONG_STATE when
    // already bound.
    HRESULT Initialize(IRenderTarget* video);
    // "DVD" opens the first drive with a disc; anything else is a device or folder.
    virtual HRESULT OpenDvd(const wxString& path);
    virtual HRESULT Run();
    virtual int GetTitleCount();
    virtual int GetChapterCount();
    virtual wxString GetTitleName(int index);
    virtual wxString GetChapterName(int index);
    virtual void PlayTitle(int title);
    virtual void PlayChapter(int chapter);
    bool DumpDvdText();

    // How long OpenDvd waits for the first picture (tests shorten it).
    void SetPictureTimeout(int ms) { m_pictureTimeoutMs = ms; }
    // Run while OpenDvd waits for the first picture, so the window that shows it keeps
    // painting; the steps' traces stay in their order.
    void SetWaitPump(std::function<void()> pump) { m_waitPump = std::move(pump); }
    // Where on the disc the pictures shown are: its title and chapter (0 outside them).
    ULONG CurrentTitle();
    ULONG CurrentChapter();

private:
    HRESULT CheckDecoders();
    HRESULT CheckVideoConnection();

    IRenderTarget* m_hwndVideo = nullptr;
    std::unique_ptr<CPlayer> m_pPlayer;
    dvdnav_t* m_pDVDNav = nullptr;
    wxString m_wcPath;
    std::string m_source;
    std::vector<std::string> m_titles;
    std::vector<std::string> m_chapters;
    bool m_opened = false;
    int m_pictureTimeoutMs = 8000;
    std::function<void()> m_waitPump;
};
