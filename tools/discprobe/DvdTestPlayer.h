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

// A disc's text data (the video manager's text data table), read from the bytes of its
// VIDEO_TS.IFO: per language unit its language code, character set and strings.
struct DvdTextString {
    int type = 0;              // the text type (Struct_Volume, General_name, ...)
    std::string bytes;         // the text as the disc holds it (types above 0x20 only)
    bool located = true;       // false: the string's place lies outside its unit
};
struct DvdTextLanguage {
    std::string code;          // the two letters of its language
    int charSet = 0;           // 0x01 ISO 646, 0x11 ISO 8859-1, 0x12 Shift JIS, ...
    bool read = false;         // false: its unit lies outside the text data
    std::vector<DvdTextString> strings;
};
struct DvdTextData {
    std::string id;            // the text data's identifier (the disc's name)
    std::vector<DvdTextLanguage> languages;
};
// The text data of a video manager file's bytes; none (no languages) when the file has no
// text data or it lies outside the file.
DvdTextData ParseDvdTextData(const std::vector<uint8_t>& ifo);
// The same from a disc, device or VIDEO_TS folder; false when its video manager file does
// not open.
bool ReadDvdTextData(const std::string& source, DvdTextData& text);
// A string in Unicode by its language's character set; false for a set this reader cannot
// turn into Unicode, or bytes that set does not allow.
bool DvdTextToUnicode(const std::string& bytes, int charSet, wxString& text);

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
