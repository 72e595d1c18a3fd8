/*
 * Runs the DVD page of the media open dialog: the live preview, the title, chapter and mark
 * controls, and the Menus popup. Control events go to CDvdSelectorModel, and ShowState then copies
 * the model's state back into the controls. Disc events take a longer way: the component calls
 * CDiscviewEventForwarder, which queues them to the selector, so the model hears them on the
 * window's thread. m_showing and m_shownMarks keep the two directions apart, so that a refresh is
 * not taken for typing. The model must let go of the preview before that window is destroyed,
 * which ClosePreview sees to.
 */
#include "dialogs/media/DVDSelector.h"

#include "base/CommandIds.h"
#include "controls/gui/IconButton.h"
#include "controls/gui/TimeCtrl.h"
#include "controls/gui/TooltipControls.h"
#include "media/DeviceNotice.h"
#include "media/DvdDrives.h"

#include <wx/artprov.h>
#include <wx/busyinfo.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dirdlg.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/utils.h>

wxDEFINE_EVENT(EVT_DVD_NOTIFY, wxCommandEvent);

namespace {
constexpr int kPreviewId = 12342;
constexpr int kDeferredStartId = 1127;
} // namespace

// ---- preview window ---------------------------------------------------------------------

CCVOSimpleDiscview::CCVOSimpleDiscview(wxWindow* parent, wxWindowID id, ComPtr<IDiscviewHelper> helper)
    : CWindowRenderTarget(parent, id, true, wxS("Discview")), CDiscviewControl(std::move(helper))
{
    Bind(wxEVT_MOTION, [this](wxMouseEvent& e) { MouseMoveTo(e.GetPosition()); });
    Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) { ClickAt(e.GetPosition()); });
    // The selector (this window's parent) takes the component's events.
    m_events = ComPtr<CDiscviewEventForwarder>(new CDiscviewEventForwarder(parent->GetEventHandler()));
    // The component now holds this window and the forwarder, so the destructor has to take both
    // back with Init(nullptr, nullptr).
    Helper()->Init(this, m_events.Get());
    ResetSpeedStep();
}

CCVOSimpleDiscview::~CCVOSimpleDiscview()
{
    // Detaching comes first, because closing the volume can still raise events and the selector
    // should get none from a window that is going.
    m_events->Detach();
    if (Helper()) {
        Helper()->CloseDVDVolume();
        Helper()->Init(nullptr, nullptr);
    }
}

HRESULT CDiscviewEventForwarder::QueryInterface(REFIID iid, void** ppv)
{
    return ComQueryInterface<IDiscviewNotify>(this, iid, ppv);
}

ULONG CDiscviewEventForwarder::Release()
{
    // The count is kept in a local because m_refs is gone once the object has deleted itself.
    const ULONG count = m_refs.Decrement();
    if (count == 0)
        delete this;
    return count;
}

void CDiscviewEventForwarder::OnDvdNotify(LONG param1, LONG eventCode)
{
    // The lock is held until the event is queued, so Detach cannot return while m_target is still
    // in use here.
    std::lock_guard lock(m_lock);
    if (!m_target)
        return;
    auto* event = new wxCommandEvent(EVT_DVD_NOTIFY);
    event->SetInt(param1);
    event->SetExtraLong(eventCode);
    // wxQueueEvent may be called from any thread and takes ownership of the event, so it is not
    // deleted here.
    wxQueueEvent(m_target, event);
}

void CDiscviewEventForwarder::Detach()
{
    std::lock_guard lock(m_lock);
    m_target = nullptr;
}

// Scales by the ratio of frame size to client size, separately in each direction, just as the
// picture is stretched. In a client area 352 wide showing a frame 720 wide, x = 176 becomes 176 *
// 720 / 352 = 360. The product is formed in 64 bits so that it cannot overflow. Before the first
// frame there is nothing to scale to, and the answer is false.
bool CCVOSimpleDiscview::ToPicture(const wxPoint& window, wxPoint& picture) const
{
    const std::shared_ptr<const CVideoFrame> frame = CurrentFrame();
    const wxSize size = GetClientSize();
    if (!frame || frame->width <= 0 || size.x <= 0 || size.y <= 0)
        return false;
    picture.x = int(int64_t(window.x) * frame->width / size.x);
    picture.y = int(int64_t(window.y) * frame->height / size.y);
    return picture.x >= 0 && picture.y >= 0 && picture.x < frame->width && picture.y < frame->height;
}

void CCVOSimpleDiscview::MouseMoveTo(const wxPoint& position)
{
    wxPoint p;
    // The component is asked only when ToPicture has filled p. Only S_OK counts as a hit; another
    // success code such as S_FALSE leaves the normal cursor.
    m_hover = ToPicture(position, p) && Helper()->DVDSelectAtPosition(p.x, p.y) == S_OK;
    SetCursor(m_hover ? wxCursor(wxCURSOR_HAND) : wxNullCursor);
}

void CCVOSimpleDiscview::ClickAt(const wxPoint& position)
{
    wxPoint p;
    if (ToPicture(position, p))
        Helper()->DVDActivateAtPosition(p.x, p.y);
    // The click may have changed the menu under the pointer, so the hand goes away until the next
    // mouse move finds a button again.
    m_hover = false;
    SetCursor(wxNullCursor);
}

// ---- selector -------------------------------------------------------------------------------

CDVDSelector::CDVDSelector(wxWindow* parent, IDvdSelectorOwner& owner, ComPtr<IDiscviewHelper> helper)
    : CSelector(365, parent), m_owner(owner)
{
    // The preview is a child window, so wx owns it and m_preview is a plain pointer. It has to
    // exist before the model, which is given it as its control (null without a helper), and before
    // BuildControls, which puts it into the layout.
    if (helper)
        m_preview = new CCVOSimpleDiscview(this, kPreviewId, std::move(helper));
    m_model = std::make_unique<CDvdSelectorModel>(*this, m_preview);
    BuildControls();
    // Command and scroll events climb from the child controls to this window, so one binding per
    // event type serves them all and the handlers tell the controls apart by id.
    Bind(EVT_DVD_NOTIFY, &CDVDSelector::OnDvdNotify, this);
    Bind(wxEVT_BUTTON, &CDVDSelector::OnButton, this);
    Bind(wxEVT_CHECKBOX, &CDVDSelector::OnButton, this);
    Bind(wxEVT_RADIOBUTTON, &CDVDSelector::OnButton, this);
    Bind(wxEVT_MENU, &CDVDSelector::OnMenuCommand, this);
    Bind(wxEVT_SCROLL_CHANGED, &CDVDSelector::OnSlider, this);
    Bind(wxEVT_SCROLL_THUMBTRACK, &CDVDSelector::OnSlider, this);
    Bind(wxEVT_SCROLL_THUMBRELEASE, &CDVDSelector::OnSlider, this);
    Bind(wxEVT_CHOICE, [this](wxCommandEvent& e) {
        if (e.GetId() == IDC_DVD_TITLES)
            m_model->OnTitleListSelect(e.GetSelection());
        else if (e.GetId() == IDC_DVD_CHAPTERS)
            m_model->OnChapterListSelect(e.GetSelection());
        ShowState();
    });
    Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& e) {
        if (e.GetId() != IDC_DVD_DRIVES)
            return;
        wxBusyCursor wait;
        // The model gets the row in the list here, not the drive index that ShowState stores as
        // the row's item data.
        m_model->OnDriveChosen(m_drives->GetSelection());
        ShowState();
    });
    // A typed mark counts once it is complete: a step of the field's arrows, Enter, or
    // the focus going elsewhere.
    Bind(wxEVT_TEXT, [this](wxCommandEvent& e) {
        if (!m_showing && (e.GetId() == IDC_DVD_IN || e.GetId() == IDC_DVD_OUT || e.GetId() == IDC_DVD_THUMB))
            CheckTypedMarks();
    });
    Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent& e) {
        CheckTypedMarks();
        e.Skip();
    });
    Bind(wxEVT_CHILD_FOCUS, [this](wxChildFocusEvent& e) {
        if (!m_showing)
            CheckTypedMarks();
        e.Skip();
    });
    // Called by hand once the controls exist and the handlers are bound, since it ends in
    // ShowState, which uses nearly every control.
    OnInitDialog();
    StartDiscMonitor();
}

CDVDSelector::~CDVDSelector()
{
    StopDiscMonitor();
    ClosePreview();
}

// Does the same clean-up as the destructor, which covers a deletion that does not come through
// here. Running both is fine for the preview: ClosePreview returns at once when m_preview is
// already null.
bool CDVDSelector::Destroy()
{
    StopDiscMonitor();
    ClosePreview();
    return CBaseForm::Destroy();
}

void CDVDSelector::ClosePreview()
{
    if (!m_preview)
        return;
    // The selector keeps its choice (the drive, title and marks) for its owner to read.
    if (m_model)
        m_model->DetachControl();
    // The model was detached above, so it no longer holds the control when the window goes. The
    // preview's destructor then closes the disc volume.
    m_preview->Destroy();
    m_preview = nullptr;
    // During deletion the layout is left alone; otherwise the placeholder fills the space the
    // preview leaves.
    if (m_placeholder && !IsBeingDeleted()) {
        m_placeholder->Show();
        Layout();
    }
}

void CDVDSelector::BuildControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    const wxSizerFlags border = wxSizerFlags().Border(wxALL, FromDIP(3)).CentreVertical();
    auto iconButton = [this](int id, const wxArtID& art, const wxString& label, unsigned type = BUTTON_TYPE_PUSH) {
        auto* button = new CIconButton(this, id, label, type);
        button->SetIcon(wxArtProvider::GetBitmap(art, wxART_BUTTON));
        return button;
    };

    // Preview and its placeholder.
    m_placeholder = new wxStaticText(this, IDC_DVD_PLACEHOLDER, wxString(), wxDefaultPosition, FromDIP(wxSize(352, 288)));
    m_placeholder->SetBackgroundColour(*wxBLACK);
    // Placeholder and preview share one sizer and ShowState shows one of them at a time. A hidden
    // window takes no room in a sizer, so they appear in the same place.
    auto* picture = new wxBoxSizer(wxVERTICAL);
    picture->Add(m_placeholder, wxSizerFlags(1).Expand());
    if (m_preview) {
        m_preview->SetMinSize(FromDIP(wxSize(352, 288)));
        picture->Add(m_preview, wxSizerFlags(1).Expand());
    }
    top->Add(picture, wxSizerFlags(1).Expand().Border(wxALL, FromDIP(3)));

    // The scale runs from 0 to 200 whatever the length of the title or chapter; ShowState clamps
    // the model's position to the same limits, so the two must change together.
    m_slider = new wxSlider(this, IDC_DVD_SLIDER, 0, 0, 200);
    m_slider->SetPageSize(10);
    top->Add(m_slider, wxSizerFlags().Expand());
    auto* rangeRow = new wxBoxSizer(wxHORIZONTAL);
    rangeRow->Add(new wxStaticText(this, wxID_ANY, "Range:"), border);
    m_rangeTitle = new wxRadioButton(this, IDC_DVD_RANGE_TITLE, "Title", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    m_rangeChapter = new wxRadioButton(this, IDC_DVD_RANGE_CHAPTER, "Chapter");
    rangeRow->Add(m_rangeTitle, border);
    rangeRow->Add(m_rangeChapter, border);
    m_position = new wxStaticText(this, IDC_DVD_POSITION, "00:00:00");
    m_position->SetFont(wxFont(wxFontInfo(wxSize(0, FromDIP(32))).Bold().FaceName("Arial")));
    rangeRow->AddStretchSpacer();
    rangeRow->Add(m_position, border);
    top->Add(rangeRow, wxSizerFlags().Expand());

    auto* transport = new wxBoxSizer(wxHORIZONTAL);
    transport->Add(iconButton(IDC_DVD_PLAY, wxART_GO_FORWARD, "Play"), border);
    transport->Add(iconButton(IDC_DVD_PAUSE, wxART_MINUS, "Pause"), border);
    transport->Add(iconButton(IDC_DVD_STOP, wxART_CROSS_MARK, "Stop"), border);
    transport->Add(iconButton(IDC_DVD_SCAN_BACK, wxART_GO_BACK, wxString()), border);
    transport->Add(iconButton(IDC_DVD_SCAN_FORWARD, wxART_GO_FORWARD, wxString()), border);
    m_mute = iconButton(IDC_DVD_MUTE, wxART_CLOSE, wxString(), BUTTON_TYPE_CHECKBOX);
    transport->Add(m_mute, border);
    transport->AddStretchSpacer();
    transport->Add(new wxButton(this, IDC_DVD_MENUS, "Menus"), border);
    top->Add(transport, wxSizerFlags().Expand());

    auto* grid = new wxFlexGridSizer(4, FromDIP(wxSize(4, 4)));
    grid->AddGrowableCol(1);
    m_drives = new CTooltipComboBox(this, IDC_DVD_DRIVES);
    grid->Add(new wxStaticText(this, wxID_ANY, "Disk:"), border);
    grid->Add(m_drives, wxSizerFlags().Expand());
    // An empty cell keeps this row at four cells, so that the title row starts in the first
    // column.
    grid->AddSpacer(0);
    grid->Add(new wxButton(this, IDC_DVD_BROWSE, "Browse DVD Folder..."), border);
    m_titles = new wxChoice(this, IDC_DVD_TITLES);
    grid->Add(new wxStaticText(this, wxID_ANY, "Title:"), border);
    grid->Add(m_titles, wxSizerFlags().Expand());
    grid->Add(iconButton(IDC_DVD_PREV_TITLE, wxART_GO_UP, wxString()), border);
    grid->Add(iconButton(IDC_DVD_NEXT_TITLE, wxART_GO_DOWN, wxString()), border);
    m_chapters = new wxChoice(this, IDC_DVD_CHAPTERS);
    grid->Add(new wxStaticText(this, wxID_ANY, "Chapter:"), border);
    grid->Add(m_chapters, wxSizerFlags().Expand());
    grid->Add(iconButton(IDC_DVD_PREV_CHAPTER, wxART_GO_UP, wxString()), border);
    grid->Add(iconButton(IDC_DVD_NEXT_CHAPTER, wxART_GO_DOWN, wxString()), border);
    top->Add(grid, wxSizerFlags().Expand().Border(wxALL, FromDIP(3)));

    // Each mark takes three cells, so the nine cells fill one and a half rows: In and Out side by
    // side, Thumb below.
    auto* marks = new wxFlexGridSizer(6, FromDIP(wxSize(4, 4)));
    m_in = new CTimeCtrl(this, IDC_DVD_IN);
    m_out = new CTimeCtrl(this, IDC_DVD_OUT);
    m_thumb = new CTimeCtrl(this, IDC_DVD_THUMB);
    const std::tuple<const char*, CTimeCtrl*, int> rows[] = {
        {"In:", m_in, IDC_DVD_SET_IN}, {"Out:", m_out, IDC_DVD_SET_OUT}, {"Thumb:", m_thumb, IDC_DVD_SET_THUMB}};
    for (const auto& [label, field, setId] : rows) {
        marks->Add(new wxStaticText(this, wxID_ANY, label), border);
        marks->Add(field, border);
        marks->Add(iconButton(setId, wxART_TICK_MARK, wxString()), border);
    }
    top->Add(marks, wxSizerFlags().Border(wxALL, FromDIP(3)));
    m_alternative = new wxCheckBox(this, IDC_DVD_ALTERNATIVE, "Use alternative method for setting frame marks");
    top->Add(m_alternative, wxSizerFlags().Border(wxALL, FromDIP(3)));

    auto* typeBox = new wxStaticBoxSizer(wxHORIZONTAL, this, "Type");
    const std::pair<int, const char*> types[] = {{IDC_TYPE_GRAPHIC, "Graphic"}, {IDC_TYPE_ANIMATION, "Animation"},
                                                 {IDC_TYPE_VIDEO, "Video"},     {IDC_TYPE_DVD, "Video DVD"},
                                                 {IDC_TYPE_FEED, "Video Feed"}};
    // Only the first radio button opens a group; the others join it, which makes the five exclude
    // one another.
    bool first = true;
    for (const auto& [id, label] : types) {
        auto* radio = new wxRadioButton(typeBox->GetStaticBox(), id, label, wxDefaultPosition, wxDefaultSize,
                                        first ? wxRB_GROUP : 0);
        radio->SetValue(id == IDC_TYPE_DVD);
        typeBox->Add(radio, border);
        first = false;
    }
    top->Add(typeBox, wxSizerFlags().Expand().Border(wxALL, FromDIP(3)));
    SetSizerAndFit(top);
}

bool CDVDSelector::OnInitDialog()
{
    wxBusyCursor wait;
    CBaseForm::OnInitDialog();
    m_model->OnInitDialog(m_preview != nullptr);
    ShowState();
    // The drives are looked at once the window is up (the deferred start).
    CallAfter([this] {
        wxBusyCursor busy;
        long title = 0;
        int32_t ms = 0;
        const bool post = m_model->DeferredStart(title, ms);
        ShowState();
        // DeferredStart only reports where to go. The jump waits for one more turn of the event
        // loop, after the state is shown and events already queued are handled. Title and time are
        // captured by value because the locals are gone by then.
        if (post)
            CallAfter([this, title, ms] {
                m_model->GoToTitleAndTime(title, ms);
                ShowState();
            });
    });
    return true;
}

void CDVDSelector::ShowState()
{
    if (!m_model)
        return;
    // Setting a mark field can raise a text event in the middle of this method. The flag makes the
    // text and focus handlers ignore it, or CheckTypedMarks would see a value that differs from
    // the recorded one and hand it to the model as typed.
    m_showing = true;
    CDvdSelectorModel& m = *m_model;
    for (const auto& [id, on] : m.enabled)
        if (wxWindow* w = FindWindow(id))
            w->Enable(on);
    // After ClosePreview there is no preview to switch with, and the placeholder stays as that
    // method left it.
    if (m_preview) {
        m_placeholder->Show(m.placeholderShown);
        m_preview->Show(!m.placeholderShown);
    }
    // Lists are filled again only when they changed.
    auto fill = [](wxChoice* choice, const std::vector<wxString>& items, int selection) {
        // This runs on every disc event, so the texts are compared first: a needless Clear would
        // drop the selection each time.
        bool same = choice->GetCount() == items.size();
        for (size_t i = 0; same && i < items.size(); ++i)
            same = choice->GetString(unsigned(i)) == items[i];
        if (!same) {
            choice->Clear();
            for (const wxString& item : items)
                choice->Append(item);
        }
        // An index outside the list, such as -1, selects nothing. SetSelection raises no choice
        // event, so the model is not called back from here.
        if (selection >= 0 && selection < int(items.size()))
            choice->SetSelection(selection);
    };
    fill(m_titles, m.titleList, m.titleSelection);
    fill(m_chapters, m.chapterList, m.chapterSelection);
    if (m_drives->GetCount() != m.driveCombo.size()) {
        m_drives->Clear();
        for (size_t i = 0; i < m.driveCombo.size(); ++i) {
            m_drives->InsertItem(int(i), m.driveCombo[i].text);
            m_drives->SetItemData(int(i), wxUIntPtr(m.driveCombo[i].driveIndex));
        }
    }
    m_drives->Enable(m.driveComboEnabled);
    // selectedDrive is a drive index, not a row, so the row is searched for. With entries for
    // drives 2 and 5 and selectedDrive 5, row 1 is selected.
    for (size_t i = 0; i < m.driveCombo.size(); ++i)
        if (m.driveCombo[i].driveIndex == m.selectedDrive)
            m_drives->SetSelection(int(i));
    // A field shows its mark again only when the mark changed: the time events of every
    // second must not overwrite what the user is typing.
    for (const auto& [field, mark, shown] : MarkFields())
        if (mark != *shown) {
            field->SetValue(mark);
            *shown = mark;
        }
    m_alternative->SetValue(m.alternativeChecked);
    m_rangeTitle->SetValue(m.range == 0);
    m_rangeChapter->SetValue(m.range == 1);
    m_position->SetLabel(m.positionText);
    // While the thumb is dragged, the playing position must not pull it away from the mouse.
    // Otherwise a position of 205 is shown as 200 and one of -3 as 0.
    if (!m.sliderTracking)
        m_slider->SetValue(std::clamp(m.sliderPosition, 0, 200));
    m_mute->SetCheck(m.muteChecked ? 1 : 0);
    Layout();
    m_showing = false;
}

// The mark in each entry is a copy taken at the time of the call, while the last element points
// into m_shownMarks so that callers can record what a field now shows. A caller that has changed
// the model must call this again to see the new mark.
std::array<std::tuple<CTimeCtrl*, int32_t, int32_t*>, 3> CDVDSelector::MarkFields()
{
    const CDvdSelectorModel& m = *m_model;
    return {{{m_in, m.markIn, &m_shownMarks[0]}, {m_out, m.markOut, &m_shownMarks[1]},
             {m_thumb, m.markThumb, &m_shownMarks[2]}}};
}

// Finds typed values by comparing each field with what it was last given. If In showed 5000 and
// now reads 7000, the model is offered 7000; the field then shows whatever mark the model holds,
// 7000 if accepted or 5000 if refused.
void CDVDSelector::CheckTypedMarks()
{
    if (!m_model)
        return;
    const int ids[] = {IDC_DVD_IN, IDC_DVD_OUT, IDC_DVD_THUMB};
    bool typed = false;
    for (size_t i = 0; i < 3; ++i) {
        auto [field, mark, shown] = MarkFields()[i];
        const int value = field->GetValue();
        // Focus changes and refreshes without typing end here, so the model is not bothered with
        // unchanged marks.
        if (value == *shown)
            continue;
        // A refused value gives way to the mark as it was.
        m_model->OnTypedMark(ids[i], value);
        *shown = std::get<1>(MarkFields()[i]);
        // The recorded value is set before the field, so a text event raised by this call finds
        // both equal and does not offer the mark a second time.
        field->SetValue(*shown);
        typed = true;
    }
    if (typed)
        ShowState();
}

// Runs on the window's thread, when the event that the forwarder queued is taken from the queue.
// The refresh at its end is what keeps the position and slider moving during play.
void CDVDSelector::OnDvdNotify(wxCommandEvent& event)
{
    // The event's number travels as the extra long, its first parameter as the int.
    m_model->OnDvdEvent(LONG(event.GetExtraLong()), LONG(event.GetInt()));
    ShowState();
}

void CDVDSelector::OnButton(wxCommandEvent& event)
{
    CDvdSelectorModel& m = *m_model;
    switch (event.GetId()) {
    case IDC_DVD_PLAY: m.OnPlay(); break;
    case IDC_DVD_PAUSE: m.OnPause(); break;
    case IDC_DVD_STOP: {
        wxBusyCursor wait;
        m.OnStop();
        break;
    }
    case IDC_DVD_SCAN_BACK: m.OnScan(-2); break;
    case IDC_DVD_SCAN_FORWARD: m.OnScan(2); break;
    case IDC_DVD_MUTE: m.OnMute(m_mute->GetCheck() != 0); break;
    case IDC_DVD_PREV_TITLE: m.OnPrevNextTitle(-1); break;
    case IDC_DVD_NEXT_TITLE: m.OnPrevNextTitle(1); break;
    case IDC_DVD_PREV_CHAPTER: m.OnPrevNextChapter(-1); break;
    case IDC_DVD_NEXT_CHAPTER: m.OnPrevNextChapter(1); break;
    case IDC_DVD_SET_IN: {
        wxBusyCursor wait;
        m.OnSetIn();
        break;
    }
    case IDC_DVD_SET_OUT: m.OnSetOut(); break;
    case IDC_DVD_SET_THUMB: m.OnSetThumb(); break;
    case IDC_DVD_ALTERNATIVE: m.OnAlternativeMethod(m_alternative->GetValue()); break;
    case IDC_DVD_RANGE_TITLE: m.OnRangeChange(0); break;
    case IDC_DVD_RANGE_CHAPTER: m.OnRangeChange(1); break;
    case IDC_DVD_MENUS: ShowMenusPopup(); break;
    case IDC_DVD_BROWSE: {
        wxDirDialog dialog(this, "Browse DVD Folder...", wxString(), wxDD_DIR_MUST_EXIST);
        if (dialog.ShowModal() == wxID_OK) {
            // The wait cursor starts only after the folder dialog has closed, so it does not cover
            // the dialog itself.
            wxBusyCursor wait;
            m.OnBrowseFolder(dialog.GetPath());
        }
        break;
    }
    case IDC_TYPE_GRAPHIC:
    case IDC_TYPE_ANIMATION:
    case IDC_TYPE_VIDEO:
    case IDC_TYPE_FEED:
        // Nothing of the selector is touched after this call, not even by ShowState, because the
        // owner may replace the form in answer to another media type.
        m.OnTypeButton(event.GetId());
        return;
    // Ids not handled here, the Video DVD type button among them, go on to the parent.
    default:
        event.Skip();
        return;
    }
    ShowState();
}

bool CDVDSelector::ShowMenusPopup()
{
    wxBusyCursor wait;
    const auto items = m_model->BuildMenusPopup();
    if (!items)
        return false;
    wxMenu menu;
    // A std::function, because a lambda has no name by which to call itself for the submenus.
    std::function<void(wxMenu&, const std::vector<DvdPopupItem>&)> add = [&](wxMenu& into, const std::vector<DvdPopupItem>& list) {
        for (const DvdPopupItem& item : list) {
            if (item.isSubmenu) {
                auto* sub = new wxMenu;
                add(*sub, item.submenu);
                into.AppendSubMenu(sub, item.text);
            } else if (item.id == 0) {
                // An id of 0 stands for a separator, but only in an entry that is not a submenu;
                // that is tested first.
                into.AppendSeparator();
            } else {
                // Subtitle and audio streams have eight ids each: ID_DVD_AUDIO_FIRST + 7 still
                // gets a check mark, + 8 does not. Only checkable items may be given a check
                // state, hence the same test below.
                const bool checkable = item.id == ID_DVD_SUBTITLES_ENABLED ||
                                       (item.id >= ID_DVD_SUBTITLE_FIRST && item.id < ID_DVD_SUBTITLE_FIRST + 8) ||
                                       (item.id >= ID_DVD_AUDIO_FIRST && item.id < ID_DVD_AUDIO_FIRST + 8);
                // The commands lie past the toolkit's ids: the items carry the toolkit's.
                wxMenuItem* entry = into.Append(MapCommandId(item.id), item.text, wxString(),
                                                checkable ? wxITEM_CHECK : wxITEM_NORMAL);
                entry->Enable(item.enabled);
                if (checkable)
                    entry->Check(item.checked);
            }
        }
    };
    add(menu, *items);
    if (wxWindow* button = FindWindow(IDC_DVD_MENUS)) {
        // The button's rectangle is in the selector's client coordinates, which PopupMenu also
        // expects, so the menu opens just under the button.
        const wxRect r = button->GetRect();
        PopupMenu(&menu, r.GetLeft(), r.GetBottom() + 1);
    }
    return true;
}

// Receives the choices from ShowMenusPopup; UnmapCommandId has to undo exactly the MapCommandId
// used there.
void CDVDSelector::OnMenuCommand(wxCommandEvent& event)
{
    wxBusyCursor wait;
    // A chosen item arrives under the toolkit's id of its command.
    m_model->OnMenuCommand(UnmapCommandId(event.GetId()));
    ShowState();
}

// Turns wx scroll events into one move of the disc per action. Dragging to 120 sends track events,
// then a release that goes to 120 and sets m_sliderReleased; a changed event after it only clears
// the flag. A page click from 120 to 130 sends just the changed event, which goes to 130 itself.
void CDVDSelector::OnSlider(wxScrollEvent& event)
{
    if (event.GetId() != IDC_DVD_SLIDER)
        return;
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_SCROLL_THUMBTRACK) {
        // Tells the model only that a drag is on; the position is passed as 0 and the disc is not
        // sent anywhere yet.
        m_model->OnSliderScroll(true, false, 0);
    } else if (type == wxEVT_SCROLL_THUMBRELEASE) {
        // The thumb's place: the disc goes there once, not again at the end of the drag.
        m_model->OnSliderScroll(false, false, event.GetPosition());
        m_sliderReleased = true;
    } else {
        // Ends a drag that the model still counts as running, or ShowState would go on leaving the
        // slider alone.
        if (m_model->sliderTracking)
            m_model->OnSliderScroll(false, true, 0);
        if (!m_sliderReleased)
            m_model->OnSliderScroll(false, false, event.GetPosition());
        m_sliderReleased = false;
    }
    ShowState();
}

void CDVDSelector::OnDeviceChange(bool arrival)
{
    m_model->OnDeviceChange(arrival);
    ShowState();
}

void CDVDSelector::ApplySelection()
{
    wxBusyCursor wait;
    // Typed marks count: the fields are read into the selector first.
    CheckTypedMarks();
    // The model does its work while the preview is still attached, since ClosePreview takes the
    // control away from it.
    m_model->ApplySelection();
    // The preview goes with the disc; the selector itself stays until its owner, which
    // still reads the choice, removes it.
    ClosePreview();
    wxMilliSleep(1000);
}

// ---- disc monitor ------------------------------------------------------------------------------

void CDVDSelector::StartDiscMonitor()
{
    // One registration at a time. The callback holds this selector's pointer, so StopDiscMonitor
    // must run before the selector goes.
    if (!m_discNotice)
        m_discNotice = ListenForDeviceNotices([this](int kind, bool arrival) {
            if (kind == kDeviceNoticeDisc)
                OnDeviceChange(arrival);
        });
}

void CDVDSelector::StopDiscMonitor()
{
    StopListeningForDeviceNotices(m_discNotice);
    // Zero means not listening, which lets StartDiscMonitor register again.
    m_discNotice = 0;
}
