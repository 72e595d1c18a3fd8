// The DVD selector without its window: the drive and folder list, title and chapter,
// the In, Out and Thumb marks, the streams and the disc's menus, driven by the DVD
// preview control and its events. The window (dialogs/media/DVDSelector) shows the
// state kept here and hands the user's input and the control's events to it; tests
// drive it with a fake control.
#pragma once

#include "modules/discview/DiscviewInterfaces.h"

#include <wx/string.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

class CMediaData;

// A failed call of the preview control that the control reports as an exception.
class CDvdControlError : public std::runtime_error {
public:
    explicit CDvdControlError(HRESULT hr) : std::runtime_error("DVD preview control call failed"), m_hr(hr) {}
    HRESULT Result() const { return m_hr; }

private:
    HRESULT m_hr;
};

// The calls the selector makes on the preview control. Members that report failure as
// an exception throw CDvdControlError; the others answer the control's result.
class IDvdPreviewControl {
public:
    virtual ~IDvdPreviewControl() = default;

    void Play() { m_speedStep = 1; DoPlay(); }
    void Pause(bool flag) { m_speedStep = 1; DoPause(flag); }
    virtual void RenderDVD(const wxString& path) = 0;
    virtual void SetMute(bool mute) = 0;
    virtual long GetTitlesCount() = 0;
    virtual long GetChaptersCount(long title) = 0;
    virtual uint32_t GetTimecode() = 0;
    virtual long GetState() = 0;
    virtual HRESULT PlayTitle(long title) = 0;
    virtual HRESULT PlayChapterInTitle(long title, long chapter) = 0;
    virtual wxString GetCurrentBookmark() = 0;
    virtual void GoToBookmark(const wxString& path) = 0;
    virtual uint32_t GetCurrentAudioStreamId() = 0;
    virtual HRESULT SelectAudioStream(uint32_t stream) = 0;
    virtual HRESULT GetTotalTitleTime(uint32_t& packed) = 0;
    virtual HRESULT PlayInTime(uint32_t packed) = 0;
    virtual void ShowMenu(uint32_t id) = 0;
    virtual void ResumeMenu() = 0;
    virtual uint32_t GetStartChapterTime(uint32_t chapter) = 0;
    virtual uint32_t GetCurrentSubpictureStreamId() = 0;
    virtual HRESULT SelectSubpictureStream(uint32_t stream) = 0;
    virtual void GetTitleAttributes(long title, DVD_MenuAttributes& menu, DVD_TitleAttributes& attributes) = 0;
    virtual void CloseDVDVolume() = 0;

    // Scan speed in steps: -1 backwards at 1, 1 normal, 3 forwards at 3; a step outside
    // -1..3 changes nothing.
    void StepSpeed(int delta);
    int GetSpeedStep() const { return m_speedStep; }
    bool IsAtMaxForwardSpeed() const { return m_speedStep >= 3; }
    bool IsScanningBackward() const { return m_speedStep < 0; }

protected:
    virtual void DoPlay() = 0;
    virtual void DoPause(bool flag) = 0;
    virtual HRESULT RewindForward(long speed) = 0;
    virtual HRESULT RewindBackward(long speed) = 0;
    void ResetSpeedStep() { m_speedStep = 1; }

private:
    int m_speedStep = 1;
};

// The control over the component's interface.
class CDiscviewControl : public IDvdPreviewControl {
public:
    explicit CDiscviewControl(ComPtr<IDiscviewHelper> helper) : m_helper(std::move(helper)) {}
    IDiscviewHelper* Helper() const { return m_helper.Get(); }

    void RenderDVD(const wxString& path) override;
    void SetMute(bool mute) override;
    long GetTitlesCount() override;
    long GetChaptersCount(long title) override;
    uint32_t GetTimecode() override;
    long GetState() override;
    HRESULT PlayTitle(long title) override;
    HRESULT PlayChapterInTitle(long title, long chapter) override;
    wxString GetCurrentBookmark() override;
    void GoToBookmark(const wxString& path) override;
    uint32_t GetCurrentAudioStreamId() override;
    HRESULT SelectAudioStream(uint32_t stream) override;
    HRESULT GetTotalTitleTime(uint32_t& packed) override;
    HRESULT PlayInTime(uint32_t packed) override;
    void ShowMenu(uint32_t id) override;
    void ResumeMenu() override;
    uint32_t GetStartChapterTime(uint32_t chapter) override;
    uint32_t GetCurrentSubpictureStreamId() override;
    HRESULT SelectSubpictureStream(uint32_t stream) override;
    void GetTitleAttributes(long title, DVD_MenuAttributes& menu, DVD_TitleAttributes& attributes) override;
    void CloseDVDVolume() override;

protected:
    void DoPlay() override;
    void DoPause(bool flag) override;
    HRESULT RewindForward(long speed) override;
    HRESULT RewindBackward(long speed) override;

private:
    ComPtr<IDiscviewHelper> m_helper;
};

// Creates the DVD preview component: registers the program folder's libdiscview.so when
// its ProgID is not known yet. Null when the component is missing or cannot be loaded.
ComPtr<IDiscviewHelper> CreateDiscviewComponent(const wxString& programFolder);

// What the selector needs of the media open dialog that hosts it.
class IDvdSelectorOwner {
public:
    virtual ~IDvdSelectorOwner() = default;
    // The media data of the layer being edited; null without one.
    virtual CMediaData* GetLayerMedia() = 0;
    // The open dialog's OK button (id 1).
    virtual void EnableOk(bool enable) = 0;
    // Message 548: switch the media kind to the type button's.
    virtual void SwitchMediaKind(int typeButtonId) = 0;
};

// Control ids of the selector (dialog 365).
enum DvdSelectorId : int {
    IDC_DVD_PLACEHOLDER = 1514, IDC_DVD_SLIDER = 1001, IDC_DVD_RANGE_TITLE = 1989, IDC_DVD_RANGE_CHAPTER = 1014,
    IDC_DVD_DRIVES = 1937, IDC_DVD_TITLES = 1007, IDC_DVD_PREV_TITLE = 1078, IDC_DVD_NEXT_TITLE = 1077,
    IDC_DVD_CHAPTERS = 1006, IDC_DVD_PREV_CHAPTER = 1080, IDC_DVD_NEXT_CHAPTER = 1079, IDC_DVD_MENUS = 1967,
    IDC_DVD_POSITION = 1973, IDC_DVD_PLAY = 1364, IDC_DVD_PAUSE = 1366, IDC_DVD_STOP = 1365,
    IDC_DVD_SCAN_BACK = 1082, IDC_DVD_SCAN_FORWARD = 1081, IDC_DVD_MUTE = 1021, IDC_DVD_IN = 1684,
    IDC_DVD_OUT = 1587, IDC_DVD_THUMB = 1588, IDC_DVD_SET_IN = 1076, IDC_DVD_SET_OUT = 1054,
    IDC_DVD_SET_THUMB = 1063, IDC_DVD_BROWSE = 1002, IDC_DVD_ALTERNATIVE = 2046, IDC_DVD_TYPE_GROUP = 1872,
    IDC_TYPE_GRAPHIC = 1686, IDC_TYPE_ANIMATION = 1687, IDC_TYPE_VIDEO = 1059, IDC_TYPE_DVD = 1693,
    IDC_TYPE_FEED = 1060,
};

// Commands of the "Menus" popup.
enum DvdMenuCommand : int {
    ID_DVD_SUBTITLES_ENABLED = 33391, ID_DVD_SUBTITLE_FIRST = 33392, ID_DVD_AUDIO_FIRST = 33401,
    ID_DVD_MENU_ROOT = 33352, ID_DVD_MENU_TITLES = 33353, ID_DVD_MENU_CHAPTERS = 33354, ID_DVD_MENU_AUDIO = 33355,
    ID_DVD_MENU_SUBTITLES = 33382, ID_DVD_MENU_RESUME = 33356,
};

// One entry of the "Menus" popup: a command, a separator (id 0, no submenu) or a submenu.
struct DvdPopupItem {
    int id = 0;
    wxString text;
    bool enabled = true;
    bool checked = false;
    std::vector<DvdPopupItem> submenu;
    bool isSubmenu = false;
};

class CDvdSelectorModel {
public:
    CDvdSelectorModel(IDvdSelectorOwner& owner, IDvdPreviewControl* control);

    // ---- state the window shows ----
    struct ComboEntry {
        wxString text;
        int driveIndex;
    };
    std::vector<wxString> drives;  // device nodes, or browsed VIDEO_TS folders
    std::vector<wxString> labels;
    std::vector<ComboEntry> driveCombo;
    int selectedDrive = -1;
    bool driveComboEnabled = false;
    std::vector<wxString> titleList;
    int titleSelection = -1;
    std::vector<wxString> chapterList;
    int chapterSelection = -1;
    std::map<int, bool> enabled; // by control id
    bool placeholderShown = true;
    bool alternativeChecked = false;
    int range = 0; // 0 title, 1 chapter
    int sliderPosition = 0;
    bool sliderTracking = false;
    wxString positionText = wxS("00:00:00");
    bool muteChecked = false;

    int32_t markIn = 0, markOut = 0, markThumb = 0;
    wxString inBookmark, thumbBookmark;
    long title = 0, chapter = 0;
    long domain = kDomainFirstPlay;
    ULONG prohibited = 0;
    uint32_t titleLength = 0;
    bool restorePending = true;
    bool alternativeMethod = false;
    wxString openedSource; // what RenderDVD was last given

    // ---- what the window hands over ----
    // Dialog initialisation; hasPreview false when the component could not be created.
    void OnInitDialog(bool hasPreview);
    // The deferred start (message 1127). Answers whether message 1323 is to be posted
    // with postTitle and postMs.
    bool DeferredStart(long& postTitle, int32_t& postMs);
    bool OpenSelectedDrive();
    void GoToTitleAndTime(long title, int32_t ms); // message 1323
    void OnDvdEvent(LONG code, LONG param);        // message 1324
    void UpdateForDomain();
    void UpdateControls();
    void UpdateScanButtons();
    void ResetMarks();
    void FillTitleList();
    void FillChapterList();
    bool SelectTitle(long n);
    bool SelectChapter(long titleNumber, long n);
    void OnTitleListSelect(int index);
    void OnChapterListSelect(int index);
    void OnPrevNextTitle(int delta);
    void OnPrevNextChapter(int delta);
    void OnPlay();
    void OnPause();
    void OnStop();
    void OnScan(int delta);
    void OnMute(bool checked);
    void ShowPosition(uint32_t timecode, bool force);
    void OnSliderScroll(bool thumbTrack, bool endScroll, int position);
    void OnRangeChange(int newRange);
    void OnSetIn();
    void OnSetOut();
    void OnSetThumb();
    // A typed mark; false when it was refused (the field shows the old value again).
    bool OnTypedMark(int fieldId, int32_t value);
    void OnAlternativeMethod(bool checked);
    // Device arrival (true) or removal; rescans the drives.
    void OnDeviceChange(bool arrival);
    void OnDriveChosen(int comboIndex);
    // A folder chosen with "Browse DVD Folder...": listed, chosen and opened.
    void OnBrowseFolder(const wxString& folder);
    void OnTypeButton(int buttonId);
    wxString GetSelectionName() const;
    // Writes the result into the layer's media data and closes the disc.
    void ApplySelection();

    // The "Menus" popup; empty when the control cannot describe the title.
    std::optional<std::vector<DvdPopupItem>> BuildMenusPopup();
    void OnMenuCommand(int id);
    // Update state of a popup command (enabled, checked).
    bool IsMenuCommandEnabled(int id) const;
    bool IsMenuCommandChecked(int id) const;

    // The preview is going: later calls find no control.
    void DetachControl() { m_control = nullptr; }
    bool HasControl() const { return m_control != nullptr; }
    IDvdPreviewControl* Control() const { return m_control; }
    // Runs a handler, swallowing a failing control call so the dialog stays as it was.
    template <class F>
    bool Guard(F f)
    {
        if (!m_control)
            return false;
        try {
            f();
            return true;
        } catch (const CDvdControlError&) {
            return false;
        }
    }

private:
    bool TimePositioningPossible() const;
    uint32_t CurrentPositionMs();
    void FillDriveCombo();
    void TakeBookmark(wxString& text);
    size_t SystemDriveCount() const { return drives.size() - std::min(m_folders, drives.size()); }

    IDvdSelectorOwner& m_owner;
    IDvdPreviewControl* m_control;
    // The drives come first in the list, the last m_folders entries are browsed folders.
    size_t m_folders = 0;
    uint32_t m_lastSliderPosition = 0;
    wxString m_lastDriveLetter;
    DVD_MenuAttributes m_menuAttributes;
    DVD_TitleAttributes m_titleAttributes;
    uint32_t m_currentSubpicture = 0xFFFFFFFF;
    uint32_t m_currentAudio = 0;
};
