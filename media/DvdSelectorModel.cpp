/*
 * The model behind the DVD selector: it opens a disc or a copied folder in the preview control,
 * follows the control's events and turns positions into in, out and thumbnail marks for the
 * layer's CMediaData. OnInitDialog and DeferredStart load the stored marks and pick a drive;
 * OnDvdEvent then keeps domain, title, chapter and prohibited current, and UpdateForDomain and
 * UpdateControls derive the enabled states from them. ApplySelection writes the result back and
 * closes the volume. CDiscviewControl wraps the component that CreateDiscviewComponent loads.
 * Browsed folders sit behind the system drives in drives and labels, so both lists and m_folders
 * must change together.
 */
#include "media/DvdSelectorModel.h"

#include "media/DvdDrives.h"
#include "media/DvdLanguages.h"
#include "media/MediaData.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"

#include <wx/filename.h>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace {

// Stands for "no subtitle stream": it is what the current stream is compared with, and selecting
// it switches subtitles off.
constexpr uint32_t kNoStream = 0xFFFFFFFF;
// Label of a browsed folder.
constexpr char kFolderLabel[] = "XXX";

// Scales in 64 bits and rounds halves away from zero by adding half the divisor with the sign of
// the result: 5 * 1 / 2 gives (5 + 1) / 2 = 3, and -5 gives -3. A zero divisor gives -1, which is
// what the slider gets while a title's length is still 0.
int MulDiv(int64_t a, int64_t b, int64_t c)
{
    return c == 0 ? -1 : int((a * b + (((a * b) < 0) != (c < 0) ? -c / 2 : c / 2)) / c);
}

// Turns a failed HRESULT into an exception; success codes other than S_OK pass. Wrappers that
// return the HRESULT instead leave it to the caller to treat a refusal by the disc as a normal
// answer.
void Check(HRESULT hr)
{
    if (FAILED(hr))
        throw CDvdControlError(hr);
}

DvdPopupItem Item(int id, const wxString& text, bool enabled, bool checked)
{
    DvdPopupItem item;
    item.id = id;
    item.text = text;
    item.enabled = enabled;
    item.checked = checked;
    return item;
}

void ShowBox(const wxString& text, const wxString& caption, unsigned type)
{
    MessageBoxRequest request;
    request.text = text;
    request.caption = caption;
    request.type = type;
    PlatformMessageBox(request);
}

} // namespace

// ---- the control -------------------------------------------------------------------------

void IDvdPreviewControl::StepSpeed(int delta)
{
    // The steps run from -1 (backward) to 3 (fastest forward), and a request outside them is
    // ignored. From 0, a delta of -1 calls RewindBackward(1); from there +1 returns to step 0
    // through RewindForward(0). UpdateScanButtons disables its buttons at the same two limits.
    const int step = m_speedStep + delta;
    if (step < -1 || step > 3)
        return;
    m_speedStep = step;
    if (step >= 0)
        RewindForward(step);
    else
        RewindBackward(-step);
}

void CDiscviewControl::DoPlay() { Check(m_helper->Play()); }
void CDiscviewControl::DoPause(bool flag) { Check(m_helper->Pause(flag ? 1 : 0)); }
void CDiscviewControl::RenderDVD(const wxString& path)
{
    // The string object must live until the call returns, because the component gets only its raw
    // pointer.
    ComBSTR text(path);
    Check(m_helper->RenderDVD(text.Get()));
}
void CDiscviewControl::SetMute(bool mute) { Check(m_helper->SetMute(mute ? 1 : 0)); }
long CDiscviewControl::GetTitlesCount()
{
    LONG count = 0;
    Check(m_helper->GetTitlesCount(&count));
    return count;
}
long CDiscviewControl::GetChaptersCount(long title)
{
    LONG count = 0;
    Check(m_helper->GetChaptersCount(LONG(title), &count));
    return count;
}
uint32_t CDiscviewControl::GetTimecode()
{
    ULONG code = 0;
    Check(m_helper->get_timecode(&code));
    return code;
}
long CDiscviewControl::GetState()
{
    LONG state = 0;
    Check(m_helper->get_curr_state(&state));
    return state;
}
// Returns the result instead of throwing, so that SelectTitle can fall back to the old selection
// when the disc refuses.
HRESULT CDiscviewControl::PlayTitle(long title) { return m_helper->PlayTitle(LONG(title)); }
HRESULT CDiscviewControl::PlayChapterInTitle(long title, long chapter)
{
    return m_helper->PlayChapterInTitle(LONG(title), LONG(chapter));
}
wxString CDiscviewControl::GetCurrentBookmark()
{
    ComBSTR path;
    Check(m_helper->GetCurrentBookmark(path.Put()));
    return path.ToString();
}
void CDiscviewControl::GoToBookmark(const wxString& path)
{
    ComBSTR text(path);
    Check(m_helper->GoToBookmark(text.Get()));
}
uint32_t CDiscviewControl::GetCurrentAudioStreamId()
{
    ULONG stream = 0;
    Check(m_helper->GetCurrentAudioStreamId(&stream));
    return stream;
}
HRESULT CDiscviewControl::SelectAudioStream(uint32_t stream) { return m_helper->SelectAudioStream(stream); }
HRESULT CDiscviewControl::GetTotalTitleTime(uint32_t& packed)
{
    ULONG value = 0;
    const HRESULT hr = m_helper->GetTotalTitleTime(&value);
    // Written on failure too, so the time is only meaningful when the returned HRESULT succeeded,
    // as both callers in OnDvdEvent check.
    packed = value;
    return hr;
}
HRESULT CDiscviewControl::PlayInTime(uint32_t packed) { return m_helper->PlayInTime(packed); }
void CDiscviewControl::ShowMenu(uint32_t id) { Check(m_helper->ShowMenu(id)); }
void CDiscviewControl::ResumeMenu() { Check(m_helper->ResumeMenu()); }
uint32_t CDiscviewControl::GetStartChapterTime(uint32_t chapter)
{
    ULONG ms = 0;
    Check(m_helper->GetStartChapterTimeInCurrentTitle(chapter, &ms));
    return ms;
}
uint32_t CDiscviewControl::GetCurrentSubpictureStreamId()
{
    ULONG stream = 0;
    Check(m_helper->GetCurrentSubpictureStreamId(&stream));
    return stream;
}
HRESULT CDiscviewControl::SelectSubpictureStream(uint32_t stream) { return m_helper->SelectSubpictureStream(stream); }
void CDiscviewControl::GetTitleAttributes(long title, DVD_MenuAttributes& menu, DVD_TitleAttributes& attributes)
{
    Check(m_helper->GetTitleAttributes(ULONG(title), &menu, &attributes));
}
void CDiscviewControl::CloseDVDVolume() { Check(m_helper->CloseDVDVolume()); }
HRESULT CDiscviewControl::RewindForward(long speed) { return m_helper->RewindForward(LONG(speed)); }
HRESULT CDiscviewControl::RewindBackward(long speed) { return m_helper->RewindBackward(LONG(speed)); }

namespace {
// Called by the component across a C interface, hence the UTF-16 text pointers. The component is
// answered IDOK; the button the user pressed is not passed on.
extern "C" int ForwardDiscviewMessageBox(const char16_t* text, const char16_t* caption, unsigned type)
{
    ShowBox(StringFromBstr(text), StringFromBstr(caption), type);
    return IDOK;
}
} // namespace

// Loads the component's library from the program folder, registers it if needed and creates the
// helper. Each failure on the way gives a null pointer, so the caller needs a single check to
// learn that there is no preview.
ComPtr<IDiscviewHelper> CreateDiscviewComponent(const wxString& programFolder)
{
    ComPtr<IDiscviewHelper> helper;
    wxString path = programFolder;
    if (!path.empty() && !path.EndsWith("/"))
        path += "/";
    path += "libdiscview.so";
    std::error_code error;
    // The path is made canonical because it is compared with the registered library path below;
    // another spelling of the same file would cause a new registration each time. If that fails,
    // the path is used as built.
    const auto canonical = std::filesystem::weakly_canonical(std::filesystem::path(path.utf8_string()), error);
    if (!error)
        path = wxString::FromUTF8(canonical.string());
    if (!wxFileName::FileExists(path))
        return helper;
    // The component stays loaded for the whole run, as COM-lite keeps it once created.
    void* handle = ::dlopen(path.utf8_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return helper;
    // Set before the registration and the creation of the helper, so that messages from either
    // already reach the program's own message box. A library without this entry point is still
    // used.
    if (auto setPresenter = reinterpret_cast<DiscviewSetMessagePresenterFn>(::dlsym(handle, kDiscviewSetPresenterName)))
        setPresenter(&ForwardDiscviewMessageBox);
    ComServerRegistration registered;
    // Registers again when the component is unknown or registered from another place, so that the
    // instance below comes from the library just loaded.
    if (FAILED(LookupServer(kDiscviewProgId, registered)) || registered.libraryPath != path) {
        auto registerServer = reinterpret_cast<DiscviewRegisterServerFn>(::dlsym(handle, kDiscviewRegisterName));
        if (!registerServer || FAILED(registerServer()))
            return helper;
    }
    if (FAILED(CreateInstanceByProgID(kDiscviewProgId, helper)))
        helper.Reset();
    return helper;
}

// ---- the selector ----------------------------------------------------------------------------

CDvdSelectorModel::CDvdSelectorModel(IDvdSelectorOwner& owner, IDvdPreviewControl* control)
    : m_owner(owner), m_control(control)
{
}

// One prohibited operation of the three is enough to rule out addressing a position by time; the
// marks then need a bookmark. It decides between the two methods in UpdateControls, ResetMarks and
// the OnSet methods.
bool CDvdSelectorModel::TimePositioningPossible() const
{
    return domain == kDomainTitle &&
           (prohibited & (UOP_FLAG_Play_Title_Or_AtTime | UOP_FLAG_Play_Title | UOP_FLAG_Play_Chapter_Or_AtTime)) == 0;
}

// Can throw CDvdControlError through GetTimecode, so callers run it inside Guard or a try block.
// Without a control the position is 0.
uint32_t CDvdSelectorModel::CurrentPositionMs()
{
    return m_control ? DvdTimeCodeToMs(m_control->GetTimecode()) : 0;
}

void CDvdSelectorModel::OnInitDialog(bool hasPreview)
{
    // The marks are copied into the model and reach the media data again only in ApplySelection,
    // so until then the stored cue keeps its values.
    if (CMediaData* data = m_owner.GetLayerMedia()) {
        markIn = data->PlayFrom;
        markOut = data->PlayTo;
        markThumb = data->PiconMark;
        inBookmark = data->InBookmark;
        thumbBookmark = data->ThumbBookmark;
    }
    if (!hasPreview) {
        m_control = nullptr;
        ShowBox(StringTable::Load(51830), StringTable::Load(57344), MB_OK);
    } else {
        placeholderShown = false;
    }
    UpdateForDomain();
}

void CDvdSelectorModel::FillDriveCombo()
{
    driveCombo.clear();
    for (size_t i = 0; i < drives.size(); ++i) {
        // A browsed folder is its VIDEO_TS folder; the list names the folder that holds
        // it, with its trailing separator.
        wxString shown = drives[i];
        // Takes the eight characters of "VIDEO_TS" off a browsed folder:
        // "/home/me/Easter/VIDEO_TS" is shown as "XXX (/home/me/Easter/)". drives keeps the full
        // path, since that is what gets opened.
        if (i >= SystemDriveCount() && shown.length() >= 8)
            shown.RemoveLast(8);
        driveCombo.push_back({labels[i] + " (" + shown + ")", int(i)});
    }
    driveComboEnabled = !drives.empty();
}

// Lists the drives, selects the one the layer's media names and opens it. True means that the disc
// is open and the caller still has to seek to postTitle and postMs, which are set only then. False
// covers more than failure: no drive, no matching disc, a new cue, or a position already restored
// from a bookmark.
bool CDvdSelectorModel::DeferredStart(long& postTitle, int32_t& postMs)
{
    FindDvdDrives(drives, labels);
    m_folders = 0;
    CMediaData* data = m_owner.GetLayerMedia();
    // A layer that did not hold a DVD has no title marks to bring back: the first title
    // shown sets them afresh.
    if (!data || data->SourceType != kSourceDvd)
        restorePending = false;
    const wxString name = data ? data->GetSourceDisplayName() : wxString(StringTable::Load(41802));
    // A cue made from a browsed DVD folder names that folder: it joins the list again as
    // it did when it was browsed, so the cue reopens where it was (with or without drives).
    const bool storedFolder = IsDvdFolderPath(name) && IsDvdPresent(name);
    if (storedFolder) {
        drives.push_back(name);
        labels.push_back(kFolderLabel);
        m_folders = 1;
    }
    if (drives.empty()) {
        ShowBox(StringTable::Load(51831), StringTable::Load(51832), MB_OK | MB_ICONINFORMATION);
        return false;
    }
    bool stored = false;
    // The string 41802 and "DVD" name no particular disc, so the first entry is taken and nothing
    // stored is restored. The list cannot be empty here.
    if (name == StringTable::Load(41802) || name == "DVD") {
        selectedDrive = 0;
    } else if (storedFolder) {
        // The stored folder was appended last above, so it is the final index.
        selectedDrive = int(drives.size()) - 1;
        stored = true;
    } else {
        selectedDrive = -1;
        wxString device, label;
        if (SplitDvdSourcePath(name, device, label)) {
            // The first pass wants the drive and the label; the second accepts the label alone. A
            // disc that has moved from one drive to another is thus still found, and so is a
            // Windows path, whose device is empty and matches nothing in the first pass.
            for (size_t i = 0; i < drives.size() && selectedDrive < 0; ++i)
                if (labels[i] == label && drives[i] == device)
                    selectedDrive = int(i);
            for (size_t i = 0; i < drives.size() && selectedDrive < 0; ++i)
                if (labels[i] == label)
                    selectedDrive = int(i);
            stored = selectedDrive >= 0;
        }
    }
    FillDriveCombo();
    // The list is filled before this exit, so the user can still choose a drive when the stored
    // disc is in none of them.
    if (selectedDrive < 0)
        return false;
    bool post = false;
    Guard([&] {
        OpenSelectedDrive();
        if (!stored || !data)
            return;
        // A refusal is ignored here: the disc may not have reached a title yet, and
        // GoToTitleAndTime selects both streams again.
        m_control->SelectAudioStream(uint32_t(data->AudioStream));
        m_control->SelectSubpictureStream(uint32_t(data->Subtitles));
        if (!inBookmark.empty()) {
            // Only the path matters: the control's fresh bookmark file is overwritten with the
            // stored bytes, and GoToBookmark then reads them from there.
            const wxString path = m_control->GetCurrentBookmark();
            if (!path.empty()) {
                if (HexStringToFile(inBookmark, path)) {
                    m_control->GoToBookmark(path);
                    m_control->Pause(false);
                }
                wxRemoveFile(path); // read once; nothing is left in the temporary folder
            }
            alternativeChecked = true;
            // Takes the in and thumbnail marks anew at the position just reached, through OnSetIn
            // and OnSetThumb.
            OnAlternativeMethod(true);
        } else {
            post = true;
            postTitle = data->DVDTitle;
            postMs = data->PlayFrom;
        }
    });
    return post;
}

// True means the selected source is open, either from before or by this call. RenderDVD can throw,
// so callers wrap this in Guard.
bool CDvdSelectorModel::OpenSelectedDrive()
{
    if (selectedDrive < 0 || selectedDrive >= int(drives.size()) || !m_control)
        return false;
    const long state = m_control->GetState();
    // A drive is handed over as its device node, a browsed folder as its VIDEO_TS folder.
    const wxString source = drives[size_t(selectedDrive)];
    // The same source is not rendered twice, which would start it from the beginning, unless the
    // control is in state 0 or 3. m_lastDriveLetter holds the whole source path, a device node or
    // a VIDEO_TS folder, not a letter.
    if (!m_lastDriveLetter.empty() && source == m_lastDriveLetter && state != 0 && state != 3)
        return true;
    m_control->RenderDVD(source);
    // Recorded only after RenderDVD has returned: if it throws, the next attempt does not take the
    // source for an open one.
    openedSource = source;
    m_lastDriveLetter = source;
    return true;
}

// Brings the preview to a stored title and time, the step DeferredStart asks for by returning
// true. The order matters: first out of the opening part, then the title, its streams, and last
// the time within it.
void CDvdSelectorModel::GoToTitleAndTime(long titleNumber, int32_t ms)
{
    Guard([&] {
        // Where a title cannot be started directly, a menu is requested first. Menu 3 is the root
        // menu and 2 the title menu, as in OnMenuCommand; the title menu is used when the root
        // menu is prohibited or throws.
        if (domain == kDomainFirstPlay || (prohibited & UOP_FLAG_Play_Title)) {
            if (prohibited & UOP_FLAG_ShowMenu_Root) {
                m_control->ShowMenu(2);
            } else {
                try {
                    m_control->ShowMenu(3);
                } catch (const CDvdControlError&) {
                    m_control->ShowMenu(2);
                }
            }
            // Blocks the calling thread for 100 ms between the menu request and the title request.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (title != titleNumber)
            m_control->PlayTitle(titleNumber);
        // The cue's streams, which the disc refused while it was opening (streams are
        // chosen in a title): a cue confirmed unchanged keeps them.
        if (CMediaData* data = m_owner.GetLayerMedia()) {
            m_control->SelectAudioStream(uint32_t(data->AudioStream));
            m_control->SelectSubpictureStream(uint32_t(data->Subtitles));
        }
        // A negative time is raised to 0 before the unsigned conversion, which would otherwise
        // make a huge value of it. Time codes made here carry no frames, so the seek goes to a
        // whole second.
        m_control->PlayInTime(MsToDvdTimeCode(uint32_t(std::max(ms, 0))));
        m_control->Pause(false);
    });
}

// Marks the whole title, so titleLength must already belong to the new title. The thumbnail goes
// to 1000 ms when positions can be addressed by time, otherwise to 0; old bookmarks are dropped
// because they point into the previous title.
void CDvdSelectorModel::ResetMarks()
{
    markOut = int32_t(titleLength);
    markIn = 0;
    markThumb = TimePositioningPossible() && !alternativeMethod ? 1000 : 0;
    inBookmark.clear();
    thumbBookmark.clear();
}

// Receives the control's events and is where domain, title, chapter and prohibited are updated.
// State is stored before the update methods run, since those read the members and not the event.
void CDvdSelectorModel::OnDvdEvent(LONG code, LONG param)
{
    Guard([&] {
        switch (code) {
        case EC_DVD_DOMAIN_CHANGE:
            if (param == domain)
                break;
            // Runs once the opening part is left, while domain still holds the old value. The
            // numbers of titles count from 1 and the list from 0, so title 3 selects index 2; a
            // title outside the list selects nothing (-1).
            if (domain == kDomainFirstPlay) {
                m_control->SetMute(muteChecked);
                FillTitleList();
                titleSelection = title >= 1 && title <= long(titleList.size()) ? int(title - 1) : -1;
            }
            domain = param;
            UpdateForDomain();
            break;
        case EC_DVD_TITLE_CHANGE: {
            title = param;
            uint32_t packed = 0;
            // The length and the chapter list come first: ResetMarks below uses the length, and
            // UpdateControls the number of chapters.
            titleLength = SUCCEEDED(m_control->GetTotalTitleTime(packed)) ? DvdTimeCodeToMs(packed) : 0;
            titleSelection = title >= 1 && title <= long(titleList.size()) ? int(title - 1) : -1;
            FillChapterList();
            UpdateControls();
            range = 0;
            CMediaData* data = m_owner.GetLayerMedia();
            // While the stored cue is being reopened, other titles may pass by first. They leave
            // the marks alone; only the cue's own title restores them and ends the waiting. After
            // that, each title change marks the whole new title.
            if (restorePending) {
                if (data && title == data->DVDTitle) {
                    markIn = data->PlayFrom;
                    markOut = data->PlayTo;
                    markThumb = data->PiconMark;
                    restorePending = false;
                    m_control->SetMute(muteChecked);
                }
            } else {
                ResetMarks();
            }
            break;
        }
        case EC_DVD_CHAPTER_START:
            chapter = param;
            chapterSelection = chapter >= 1 && chapter <= long(chapterList.size()) ? int(chapter - 1) : -1;
            UpdateControls();
            // The length may not have been available when the title changed. It is asked for again
            // here, and the out mark, which was set from the zero length, follows it.
            if (titleLength == 0) {
                uint32_t packed = 0;
                titleLength = SUCCEEDED(m_control->GetTotalTitleTime(packed)) ? DvdTimeCodeToMs(packed) : 0;
                markOut = int32_t(titleLength);
            }
            break;
        case EC_DVD_VALID_UOPS_CHANGE:
            // A set bit means that the operation is prohibited now, so buttons are enabled when
            // their bit is clear.
            prohibited = ULONG(param);
            UpdateControls();
            break;
        case EC_DVD_ERROR:
            ShowBox(GetDvdErrorText(param), StringTable::Load(57344), MB_OK);
            break;
        case EC_DVD_WARNING:
            ShowBox(GetDvdWarningText(param), StringTable::Load(57344), MB_OK);
            break;
        case EC_DVD_NO_FP_PGC:
            UpdateForDomain();
            break;
        case EC_DVD_CURRENT_HMSF_TIME:
            ShowPosition(uint32_t(param), false);
            break;
        default:
            break;
        }
    });
}

// Sets the coarse state for the current domain, then lets UpdateControls refine it. UpdateControls
// must come last, as it overwrites several of these entries; the out field, the thumbnail button,
// the menus button and the transport buttons keep what is set here.
void CDvdSelectorModel::UpdateForDomain()
{
    static const int kNavigation[] = {IDC_DVD_TITLES, IDC_DVD_CHAPTERS, IDC_DVD_PREV_TITLE, IDC_DVD_NEXT_TITLE,
                                      IDC_DVD_PREV_CHAPTER, IDC_DVD_NEXT_CHAPTER, IDC_DVD_MENUS};
    static const int kMarks[] = {IDC_DVD_SCAN_BACK, IDC_DVD_SCAN_FORWARD, IDC_DVD_IN, IDC_DVD_OUT, IDC_DVD_THUMB,
                                 IDC_DVD_SET_IN, IDC_DVD_SET_OUT, IDC_DVD_SET_THUMB, IDC_DVD_SLIDER};
    static const int kTransport[] = {IDC_DVD_PLAY, IDC_DVD_PAUSE, IDC_DVD_STOP};
    const bool firstPlay = domain == kDomainFirstPlay;
    const bool menu = domain == kDomainVideoManagerMenu || domain == kDomainTitleSetMenu;
    for (int id : kNavigation)
        enabled[id] = !firstPlay;
    for (int id : kMarks)
        enabled[id] = !firstPlay && !menu;
    for (int id : kTransport)
        enabled[id] = !menu;
    enabled[IDC_DVD_MUTE] = true;
    placeholderShown = firstPlay || !m_control;
    // A cue can only be confirmed inside a title, because the marks are positions in one.
    m_owner.EnableOk(domain == kDomainTitle);
    UpdateControls();
}

void CDvdSelectorModel::UpdateControls()
{
    const bool timePositioning = TimePositioningPossible();
    // The typed in and thumbnail times are open only when the marks are kept as times; with the
    // alternative method they rest on bookmarks.
    enabled[IDC_DVD_IN] = timePositioning && !alternativeMethod;
    enabled[IDC_DVD_THUMB] = timePositioning && !alternativeMethod;
    // Less strict than TimePositioningPossible: a ban on playing titles alone does not stop
    // seeking within the current one.
    enabled[IDC_DVD_SLIDER] = domain == kDomainTitle &&
                              (prohibited & (UOP_FLAG_Play_Title_Or_AtTime | UOP_FLAG_Play_Chapter_Or_AtTime)) == 0;
    enabled[IDC_DVD_ALTERNATIVE] = timePositioning;
    // Shown as checked where time positioning is impossible, without touching alternativeMethod.
    // The user's own choice reappears as soon as the disc allows time positions again.
    alternativeChecked = !timePositioning || alternativeMethod;
    const int titles = int(titleList.size());
    enabled[IDC_DVD_TITLES] = titles > 0;
    const bool titleMoves = domain != kDomainFirstPlay && !(prohibited & UOP_FLAG_Play_Title) && titles > 1;
    // With no selection (-1) both buttons can be enabled; OnPrevNextTitle checks the index itself,
    // so "previous" does nothing and "next" goes to the first title.
    enabled[IDC_DVD_PREV_TITLE] = titleMoves && titleSelection != 0;
    enabled[IDC_DVD_NEXT_TITLE] = titleMoves && titleSelection != titles - 1;
    const int chapters = int(chapterList.size());
    enabled[IDC_DVD_CHAPTERS] = chapters > 0;
    const bool chapterMoves = domain == kDomainTitle &&
                              !(prohibited & (UOP_FLAG_Play_Chapter | UOP_FLAG_Play_Chapter_Or_AtTime)) && chapters > 1;
    enabled[IDC_DVD_PREV_CHAPTER] = chapterMoves && chapterSelection != 0;
    enabled[IDC_DVD_NEXT_CHAPTER] = chapterMoves && chapterSelection != chapters - 1;
    enabled[IDC_DVD_RANGE_TITLE] = chapterMoves;
    enabled[IDC_DVD_RANGE_CHAPTER] = chapterMoves;
    // The marks follow the position only where the domain allows them at all.
    const bool marksAllowed = domain == kDomainTitle || domain == kDomainStop;
    if (!marksAllowed) {
        enabled[IDC_DVD_SET_IN] = enabled[IDC_DVD_SET_OUT] = false;
    } else if (m_control) {
        try {
            const uint32_t p = CurrentPositionMs();
            // Compared in 64 bits because the position is unsigned and the marks are signed. Both
            // tests are strict: at the out mark itself no in mark can be set, and the reverse. If
            // the position cannot be read, the two buttons keep their earlier state.
            enabled[IDC_DVD_SET_IN] = int64_t(p) < markOut;
            enabled[IDC_DVD_SET_OUT] = int64_t(p) > markIn;
        } catch (const CDvdControlError&) {
        }
    }
    UpdateScanButtons();
}

void CDvdSelectorModel::UpdateScanButtons()
{
    const bool scanDomain = domain == kDomainVideoManagerMenu || domain == kDomainTitleSetMenu || domain == kDomainTitle;
    // Without a control, step 1 lies inside both limits, so only the domain and the prohibited
    // operations decide.
    const int step = m_control ? m_control->GetSpeedStep() : 1;
    enabled[IDC_DVD_SCAN_FORWARD] = scanDomain && !(prohibited & UOP_FLAG_Play_Forwards) && step < 3;
    enabled[IDC_DVD_SCAN_BACK] = scanDomain && !(prohibited & UOP_FLAG_Play_Backwards) && step >= 0;
}

void CDvdSelectorModel::FillTitleList()
{
    titleList.clear();
    const long count = m_control->GetTitlesCount();
    for (long i = 1; i <= count; ++i)
        titleList.push_back(wxString::Format("Title %ld", i));
}

void CDvdSelectorModel::FillChapterList()
{
    chapterList.clear();
    // Titles count from 1; before the first title event there is nothing to ask the control for,
    // and the list stays empty.
    if (title < 1)
        return;
    const long count = m_control->GetChaptersCount(title);
    for (long i = 1; i <= count; ++i)
        chapterList.push_back(wxString::Format("Chapter %ld", i));
}

// Asks the disc to play a title and reports whether it agreed; the selection in the list is the
// caller's business. The known prohibitions are tested first, without calling the control.
bool CDvdSelectorModel::SelectTitle(long n)
{
    bool done = false;
    Guard([&] {
        if (domain == kDomainFirstPlay || (prohibited & UOP_FLAG_Play_Title))
            return;
        // Read before PlayTitle, since starting a title can change the state that has to be kept.
        const long state = m_control->GetState();
        if (FAILED(m_control->PlayTitle(n)))
            return;
        if (state != 2)
            m_control->Pause(true); // a paused preview stays paused
        done = true;
    });
    return done;
}

bool CDvdSelectorModel::SelectChapter(long titleNumber, long n)
{
    bool done = false;
    Guard([&] {
        if (domain == kDomainFirstPlay || (prohibited & UOP_FLAG_Play_Chapter))
            return;
        const long state = m_control->GetState();
        if (FAILED(m_control->PlayChapterInTitle(titleNumber, n)))
            return;
        if (state != 2)
            m_control->Pause(true);
        done = true;
    });
    return done;
}

void CDvdSelectorModel::OnTitleListSelect(int index)
{
    // A refused title puts the selection back on the one that is playing, so the list does not
    // show a title the disc never went to.
    if (!SelectTitle(index + 1))
        titleSelection = title >= 1 ? int(title - 1) : -1;
    else
        titleSelection = index;
}

void CDvdSelectorModel::OnChapterListSelect(int index)
{
    // The chapter is chosen within the current title; on refusal the list returns to the chapter
    // playing, or to no selection before the first chapter event.
    if (!SelectChapter(title, index + 1))
        chapterSelection = chapter >= 1 ? int(chapter - 1) : -1;
    else
        chapterSelection = index;
}

void CDvdSelectorModel::OnPrevNextTitle(int delta)
{
    // Goes through the list handler, so the buttons get the same checks and the same fallback as a
    // choice in the list. Steps past either end are ignored.
    const int index = titleSelection + delta;
    if (index >= 0 && index < int(titleList.size()))
        OnTitleListSelect(index);
}

void CDvdSelectorModel::OnPrevNextChapter(int delta)
{
    const int index = chapterSelection + delta;
    if (index >= 0 && index < int(chapterList.size()))
        OnChapterListSelect(index);
}

void CDvdSelectorModel::OnPlay()
{
    Guard([&] { m_control->Play(); });
    UpdateScanButtons();
}

void CDvdSelectorModel::OnPause()
{
    Guard([&] { m_control->Pause(false); });
    UpdateScanButtons();
}

void CDvdSelectorModel::OnStop()
{
    Guard([&] {
        // Time code 0 is the start of the current title. When the disc refuses a seek by time, the
        // title is started again by its number instead.
        if (FAILED(m_control->PlayInTime(0)))
            m_control->PlayTitle(title);
        m_control->Pause(true); // back at the start of the title, held there
    });
    UpdateScanButtons();
}

void CDvdSelectorModel::OnScan(int delta)
{
    Guard([&] { m_control->StepSpeed(delta); });
    UpdateScanButtons();
}

void CDvdSelectorModel::OnMute(bool checked)
{
    muteChecked = checked;
    Guard([&] { m_control->SetMute(checked); });
    UpdateScanButtons();
}

// Shows a time code as text and moves the slider, which runs from 0 to 200. With force the slider
// is recomputed even if the position has hardly moved. Chapter times are asked from the control,
// which can throw, so callers use Guard.
void CDvdSelectorModel::ShowPosition(uint32_t timecode, bool force)
{
    positionText = wxString::Format("%02u:%02u:%02u", timecode & 0xFF, timecode >> 8 & 0xFF, timecode >> 16 & 0xFF);
    // While the user drags the slider only the text follows playback; otherwise the slider would
    // be pulled from under the mouse.
    if (sliderTracking)
        return;
    const uint32_t p = DvdTimeCodeToMs(timecode);
    if (domain == kDomainTitle || domain == kDomainStop) {
        enabled[IDC_DVD_SET_IN] = int64_t(p) < markOut;
        enabled[IDC_DVD_SET_OUT] = int64_t(p) > markIn;
    }
    // Skips steps of up to 4 ms forward: after 1000, positions 1000 to 1004 change nothing, while
    // 999 (a jump back) and 1005 do.
    if (!force && p <= m_lastSliderPosition + 4 && p >= m_lastSliderPosition)
        return;
    m_lastSliderPosition = p;
    if (range == 0 || chapterList.size() < 2) {
        // Half an hour into a two-hour title is 1800000 * 200 / 7200000 = 50.
        sliderPosition = MulDiv(p, 200, titleLength);
        return;
    }
    // In the chapter range the scale runs from this chapter's start to the next one's. The first
    // chapter starts at 0 and the last ends with the title. For a chapter from 600000 to 1000000,
    // position 700000 gives 100000 * 200 / 400000 = 50.
    const uint32_t s = chapter <= 1 ? 0 : m_control->GetStartChapterTime(uint32_t(chapter));
    const uint32_t e = chapter >= long(chapterList.size()) ? titleLength : m_control->GetStartChapterTime(uint32_t(chapter + 1));
    sliderPosition = MulDiv(int64_t(p) - s, 200, int64_t(e) - s);
}

// Dragging only suspends the slider's following and the end of scrolling resumes it; the seek
// itself happens in calls that carry neither flag.
void CDvdSelectorModel::OnSliderScroll(bool thumbTrack, bool endScroll, int position)
{
    if (thumbTrack) {
        sliderTracking = true;
        return;
    }
    if (endScroll) {
        sliderTracking = false;
        return;
    }
    sliderPosition = position;
    Guard([&] {
        int64_t t = 0;
        if (range == 0 || chapterList.size() < 2) {
            // The reverse of ShowPosition: position 50 in a title of 7200000 ms is 1800000 ms. The
            // product is formed in 64 bits, as 32 would overflow for titles of about six hours.
            t = int64_t(titleLength) * position / 200;
        } else {
            const uint32_t s = chapter <= 1 ? 0 : m_control->GetStartChapterTime(uint32_t(chapter));
            const uint32_t e = chapter >= long(chapterList.size()) ? titleLength
                                                                    : m_control->GetStartChapterTime(uint32_t(chapter + 1));
            t = (int64_t(e) - s) * position / 200 + s;
        }
        m_control->PlayInTime(MsToDvdTimeCode(uint32_t(std::max<int64_t>(t, 0))));
    });
}

void CDvdSelectorModel::OnRangeChange(int newRange)
{
    range = newRange;
    // Forced, because the position is the same as before and only the scale has changed; the
    // small-step test would otherwise skip the update.
    Guard([&] { ShowPosition(m_control->GetTimecode(), true); });
}

// The control writes its bookmark to a file and returns the path; the bytes are kept as
// hexadecimal text. The old text is replaced in either case, so it becomes empty when no file was
// written or it could not be read.
void CDvdSelectorModel::TakeBookmark(wxString& text)
{
    const wxString path = m_control->GetCurrentBookmark();
    text = FileToHexString(path);
    if (!path.empty())
        wxRemoveFile(path); // the text keeps it; the file is not needed any more
}

void CDvdSelectorModel::OnSetIn()
{
    Guard([&] {
        const uint32_t p = CurrentPositionMs();
        markIn = int32_t(p);
        // An out mark before the new in mark would leave an empty range, so it moves to the end of
        // the title. With the out mark at 300000, setting the in mark at 600000 does this.
        if (markOut < int32_t(p))
            markOut = int32_t(titleLength);
        // A bookmark and a time are alternatives: when the time can be used, an old bookmark must
        // go, or DeferredStart would prefer it when the cue is opened again.
        if (TimePositioningPossible() && !alternativeMethod)
            inBookmark.clear();
        else
            TakeBookmark(inBookmark);
    });
}

void CDvdSelectorModel::OnSetOut()
{
    Guard([&] {
        const uint32_t p = CurrentPositionMs();
        // An out mark at or before the in mark moves the in mark to 0, but only where the start
        // can be reached by time; otherwise nothing changes. The out mark is a time alone and has
        // no bookmark.
        if (markIn >= int32_t(p)) {
            if (domain == kDomainFirstPlay || !TimePositioningPossible())
                return;
            markIn = 0;
        }
        markOut = int32_t(p);
    });
}

void CDvdSelectorModel::OnSetThumb()
{
    Guard([&] {
        markThumb = int32_t(CurrentPositionMs());
        // Looks only at what the disc allows, not at alternativeMethod: a thumbnail bookmark is
        // taken only where time positions are impossible.
        if (TimePositioningPossible())
            thumbBookmark.clear();
        else
            TakeBookmark(thumbBookmark);
    });
}

// Takes a time typed into a field. False leaves the marks unchanged, for an in time not before the
// out mark, an out time not after the in mark, or another field. Times past the end are cut to it:
// in a title of 5400000 ms an out time of 6000000 becomes 5400000.
bool CDvdSelectorModel::OnTypedMark(int fieldId, int32_t value)
{
    const int32_t limited = std::min<int32_t>(value, int32_t(titleLength));
    switch (fieldId) {
    case IDC_DVD_IN:
        if (value >= markOut)
            return false;
        markIn = limited;
        return true;
    case IDC_DVD_OUT:
        if (value <= markIn)
            return false;
        markOut = limited;
        return true;
    case IDC_DVD_THUMB:
        markThumb = limited;
        return true;
    default:
        return false;
    }
}

void CDvdSelectorModel::OnAlternativeMethod(bool checked)
{
    // Set before the calls below, because both UpdateControls and OnSetIn read it: OnSetIn stores
    // a bookmark only when it sees the new value.
    alternativeMethod = checked;
    UpdateControls();
    if (!checked) {
        inBookmark.clear();
        thumbBookmark.clear();
        return;
    }
    OnSetIn();
    OnSetThumb();
}

// Replaces the system drives after a disc came or went and keeps the selection on the same source.
// The change is located by d, the first index at which the old and new lists differ; if one of
// them is empty, d is 0.
void CDvdSelectorModel::OnDeviceChange(bool arrival)
{
    std::vector<wxString> newDrives, newLabels;
    FindDvdDrives(newDrives, newLabels);
    const size_t oldCount = SystemDriveCount();
    const size_t newCount = newDrives.size();
    size_t d = 0;
    if (newCount > 0 && oldCount > 0) {
        while (d < newCount && d < oldCount && newDrives[d] == drives[d])
            ++d;
    }
    // Browsed folders stay after the drives, and so does a folder being previewed.
    const bool folderSelected = selectedDrive >= 0 && size_t(selectedDrive) >= oldCount;
    newDrives.insert(newDrives.end(), drives.begin() + std::ptrdiff_t(oldCount), drives.end());
    newLabels.insert(newLabels.end(), labels.begin() + std::ptrdiff_t(oldCount), labels.end());
    drives = std::move(newDrives);
    labels = std::move(newLabels);
    FillDriveCombo();
    if (folderSelected) {
        // The folders move by the difference in drives: with two drives before and three now, a
        // folder at index 2 is found at 3. The preview goes on undisturbed.
        selectedDrive += int(newCount) - int(oldCount);
        return;
    }
    if (!arrival) {
        // A drive gone before the selected one shifts the selection down; the selected one itself
        // leaves nothing selected. From /dev/sr0 and /dev/sr1 to /dev/sr1 alone, d is 0, so
        // selection 1 becomes 0.
        if (int(d) < selectedDrive)
            --selectedDrive;
        else if (int(d) == selectedDrive)
            selectedDrive = -1;
        return;
    }
    // A disc listed before the selected one only shifts the selection. A disc at the selected
    // place, or any new one while nothing is selected, is opened at once. The test against
    // newCount covers an event that added no drive.
    if (int(d) < selectedDrive) {
        ++selectedDrive;
    } else if ((int(d) == selectedDrive || selectedDrive < 0) && d < newCount) {
        OnDriveChosen(int(d));
    }
}

void CDvdSelectorModel::OnDriveChosen(int comboIndex)
{
    // The index refers to driveCombo, so FillDriveCombo must have run since drives last changed.
    // An index outside the list clears the selection, and OpenSelectedDrive then opens nothing and
    // the marks stay.
    selectedDrive = comboIndex >= 0 && comboIndex < int(driveCombo.size()) ? driveCombo[size_t(comboIndex)].driveIndex : -1;
    Guard([&] {
        if (OpenSelectedDrive())
            ResetMarks();
    });
}

void CDvdSelectorModel::OnBrowseFolder(const wxString& chosen)
{
    // A chosen VIDEO_TS folder is listed by the folder that holds it: the chosen path less
    // the eight characters of "VIDEO_TS", and that folder's VIDEO_TS is what opens. Any
    // other folder is cut and opened the same way; the disc's own error tells the user
    // when there is nothing to play. Each choice is a new entry of the list.
    wxString folder = chosen;
    while (folder.length() > 1 && folder.EndsWith(wxS("/")))
        folder.RemoveLast();
    // "/home/me/Easter/VIDEO_TS/" loses its final separator and then eight characters, which
    // leaves "/home/me/Easter/". A path of eight characters or fewer leaves an empty holder.
    const wxString holder = folder.Left(folder.length() > 8 ? folder.length() - 8 : 0);
    drives.push_back(holder + wxS("VIDEO_TS"));
    labels.push_back(kFolderLabel);
    // Counts the entry just added, so that it is treated as a folder and survives the next
    // OnDeviceChange.
    ++m_folders;
    selectedDrive = int(drives.size()) - 1;
    FillDriveCombo();
    Guard([&] { OpenSelectedDrive(); });
}

void CDvdSelectorModel::OnTypeButton(int buttonId)
{
    if (buttonId != IDC_TYPE_DVD)
        m_owner.SwitchMediaKind(buttonId);
}

// Names the selected source in the form DeferredStart reads back: a folder by its own path, a
// drive by its node and label, and "DVD" when nothing is selected.
wxString CDvdSelectorModel::GetSelectionName() const
{
    if (drives.empty() || selectedDrive < 0 || selectedDrive >= int(drives.size()))
        return wxS("DVD");
    const size_t i = size_t(selectedDrive);
    if (i >= SystemDriveCount())
        return drives[i];
    return MakeDvdSourcePath(drives[i], labels[i]);
}

// Stores the selection in the layer's media and closes the disc. The streams are asked for first,
// as they cannot be read once the volume is closed.
void CDvdSelectorModel::ApplySelection()
{
    CMediaData* data = m_owner.GetLayerMedia();
    Guard([&] {
        m_control->Pause(false);
        if (data) {
            // No subtitles (0xFFFFFFFF) is stored as -1, and the cast back to unsigned when the
            // cue is reopened gives the same value again.
            data->AudioStream = int32_t(m_control->GetCurrentAudioStreamId());
            data->Subtitles = int32_t(m_control->GetCurrentSubpictureStreamId());
        }
    });
    if (data) {
        data->InBookmark = inBookmark;
        data->ThumbBookmark = thumbBookmark;
        data->Duration = int32_t(titleLength);
        data->PlayFrom = markIn;
        // An out mark of 0 was never set and stands for the end of the title.
        data->PlayTo = markOut == 0 ? int32_t(titleLength) : markOut;
        data->PiconMark = markThumb;
        data->DVDTitle = int32_t(title);
        data->DVDChapter = int32_t(chapter);
    }
    Guard([&] { m_control->CloseDVDVolume(); });
}

// ---- the "Menus" popup ---------------------------------------------------------------------------

std::optional<std::vector<DvdPopupItem>> CDvdSelectorModel::BuildMenusPopup()
{
    // No value means that no popup can be shown. The attributes and current streams read below are
    // kept in members, from which IsMenuCommandEnabled and IsMenuCommandChecked answer, so they
    // must be read before the items are built.
    if (!m_control)
        return std::nullopt;
    uint32_t subpictures = 0, audios = 0;
    try {
        m_control->GetTitleAttributes(title, m_menuAttributes, m_titleAttributes);
        subpictures = m_titleAttributes.ulNumberOfSubpictureStreams;
        audios = m_titleAttributes.ulNumberOfAudioStreams;
        // Some discs claim every stream: count the ones that can really be chosen.
        if (subpictures == 32) {
            const uint32_t remembered = m_control->GetCurrentSubpictureStreamId();
            for (int n = 31; n >= 0; --n) {
                if (SUCCEEDED(m_control->SelectSubpictureStream(uint32_t(n)))) {
                    m_control->SelectSubpictureStream(remembered);
                    break;
                }
                --subpictures;
            }
        }
        // The same search for sound streams, of which a disc can claim at most eight.
        if (audios == 8) {
            const uint32_t remembered = m_control->GetCurrentAudioStreamId();
            for (int n = 7; n >= 0; --n) {
                if (SUCCEEDED(m_control->SelectAudioStream(uint32_t(n)))) {
                    m_control->SelectAudioStream(remembered);
                    break;
                }
                --audios;
            }
        }
        // Read after the trials, so that the check marks show the restored streams.
        m_currentSubpicture = m_control->GetCurrentSubpictureStreamId();
        m_currentAudio = m_control->GetCurrentAudioStreamId();
    } catch (const CDvdControlError&) {
        // No popup rather than an exception through the toolkit.
        return std::nullopt;
    }
    std::vector<DvdPopupItem> items;
    if (!(prohibited & UOP_FLAG_ShowMenu_SubPic) && subpictures > 0) {
        DvdPopupItem sub = Item(0, wxS("Subtitles"), true, false);
        sub.isSubmenu = true;
        sub.submenu.push_back(Item(ID_DVD_SUBTITLES_ENABLED, wxS("Enabled"), IsMenuCommandEnabled(ID_DVD_SUBTITLES_ENABLED),
                                   IsMenuCommandChecked(ID_DVD_SUBTITLES_ENABLED)));
        sub.submenu.push_back(DvdPopupItem()); // separator
        // Eight entries at most, because the menu ids reserved for subtitles span eight values;
        // IsMenuCommandChecked and OnMenuCommand test the same range.
        for (uint32_t i = 0; i < std::min<uint32_t>(subpictures, 8); ++i) {
            const DVD_SubpictureAttributes& a = m_titleAttributes.SubpictureAttributes[i];
            wxString text = a.Type == DVD_SPType_NotSpecified ? StringTable::Load(50153)
                          : a.Type == DVD_SPType_Language     ? GetDvdLanguageName(a.Language)
                                                              : StringTable::Load(50154);
            text += GetDvdSubpictureExtensionText(a.LanguageExtension);
            const int id = ID_DVD_SUBTITLE_FIRST + int(i);
            sub.submenu.push_back(Item(id, text, true, IsMenuCommandChecked(id)));
        }
        items.push_back(std::move(sub));
    }
    // Needs two streams, unlike the subtitles: a single sound stream offers no choice, while a
    // single subtitle stream can still be switched on and off.
    if (!(prohibited & UOP_FLAG_ShowMenu_Audio) && audios >= 2) {
        DvdPopupItem audio = Item(0, wxS("Audio"), true, false);
        audio.isSubmenu = true;
        for (uint32_t i = 0; i < std::min<uint32_t>(audios, 8); ++i) {
            const DVD_AudioAttributes& a = m_titleAttributes.AudioAttributes[i];
            const int id = ID_DVD_AUDIO_FIRST + int(i);
            audio.submenu.push_back(Item(id, GetDvdLanguageName(a.Language) + GetDvdAudioExtensionText(a.LanguageExtension),
                                         true, IsMenuCommandChecked(id)));
        }
        items.push_back(std::move(audio));
    }
    items.push_back(DvdPopupItem());
    const std::pair<int, const char*> commands[] = {{ID_DVD_MENU_ROOT, "&Root"},       {ID_DVD_MENU_TITLES, "&Titles"},
                                                    {ID_DVD_MENU_CHAPTERS, "&Chapters"}, {ID_DVD_MENU_AUDIO, "&Audio"},
                                                    {ID_DVD_MENU_SUBTITLES, "&Subtitles"}};
    for (const auto& [id, text] : commands)
        items.push_back(Item(id, text, IsMenuCommandEnabled(id), false));
    items.push_back(DvdPopupItem());
    items.push_back(Item(ID_DVD_MENU_RESUME, wxS("R&esume"), IsMenuCommandEnabled(ID_DVD_MENU_RESUME), false));
    return items;
}

bool CDvdSelectorModel::IsMenuCommandEnabled(int id) const
{
    switch (id) {
    case ID_DVD_MENU_ROOT:
        return !(prohibited & UOP_FLAG_ShowMenu_Root);
    case ID_DVD_MENU_TITLES:
        return !(prohibited & UOP_FLAG_ShowMenu_Title);
    case ID_DVD_MENU_CHAPTERS:
        return !(prohibited & UOP_FLAG_ShowMenu_Chapter);
    // Needs both the disc's own audio menu attribute and permission at this moment; the attribute
    // is the one last read by BuildMenusPopup.
    case ID_DVD_MENU_AUDIO:
        return m_menuAttributes.fAudioPresent && !(prohibited & UOP_FLAG_ShowMenu_Audio);
    case ID_DVD_MENU_SUBTITLES:
        return m_menuAttributes.fSubpicPresent && !(prohibited & UOP_FLAG_ShowMenu_SubPic);
    // Resuming makes sense only from a menu, back into the title that was left for it.
    case ID_DVD_MENU_RESUME:
        return !(prohibited & UOP_FLAG_Resume) && (domain == kDomainVideoManagerMenu || domain == kDomainTitleSetMenu);
    case ID_DVD_SUBTITLES_ENABLED:
        return m_menuAttributes.fSubpicPresent != 0;
    default:
        return true;
    }
}

// Compares with the streams cached by BuildMenusPopup. The stream number is the distance from the
// first id of its range; with subtitles off, the cached value matches none of the eight.
bool CDvdSelectorModel::IsMenuCommandChecked(int id) const
{
    if (id == ID_DVD_SUBTITLES_ENABLED)
        return m_currentSubpicture != kNoStream;
    if (id >= ID_DVD_SUBTITLE_FIRST && id < ID_DVD_SUBTITLE_FIRST + 8)
        return m_currentSubpicture == uint32_t(id - ID_DVD_SUBTITLE_FIRST);
    if (id >= ID_DVD_AUDIO_FIRST && id < ID_DVD_AUDIO_FIRST + 8)
        return m_currentAudio == uint32_t(id - ID_DVD_AUDIO_FIRST);
    return false;
}

void CDvdSelectorModel::OnMenuCommand(int id)
{
    Guard([&] {
        switch (id) {
        case ID_DVD_MENU_ROOT:
            // After the root menu is shown, playback is started unless the control is in state 2
            // already; the other menus are only shown.
            m_control->ShowMenu(3);
            if (m_control->GetState() != 2)
                m_control->Play();
            break;
        case ID_DVD_MENU_TITLES:
            m_control->ShowMenu(2);
            break;
        case ID_DVD_MENU_CHAPTERS:
            m_control->ShowMenu(7);
            break;
        case ID_DVD_MENU_AUDIO:
            m_control->ShowMenu(5);
            break;
        case ID_DVD_MENU_SUBTITLES:
            m_control->ShowMenu(4);
            break;
        case ID_DVD_MENU_RESUME:
            m_control->ResumeMenu();
            break;
        case ID_DVD_SUBTITLES_ENABLED:
            // Asks the control for the stream now and not the cached value, which dates from the
            // building of the popup. Switching on selects stream 0, not the stream that was on
            // before.
            if (m_control->GetCurrentSubpictureStreamId() != kNoStream)
                m_control->SelectSubpictureStream(kNoStream);
            else
                m_control->SelectSubpictureStream(0);
            break;
        default:
            // Reverses the numbering of BuildMenusPopup: the third subtitle entry,
            // ID_DVD_SUBTITLE_FIRST + 2, selects stream 2. Other ids do nothing.
            if (id >= ID_DVD_SUBTITLE_FIRST && id < ID_DVD_SUBTITLE_FIRST + 8)
                m_control->SelectSubpictureStream(uint32_t(id - ID_DVD_SUBTITLE_FIRST));
            else if (id >= ID_DVD_AUDIO_FIRST && id < ID_DVD_AUDIO_FIRST + 8)
                m_control->SelectAudioStream(uint32_t(id - ID_DVD_AUDIO_FIRST));
            break;
        }
    });
}
