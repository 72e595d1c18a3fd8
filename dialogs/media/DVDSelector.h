// The DVD selector: the child form the media open dialog shows in place of its file
// list for a video DVD. It hosts the DVD preview component in a CCVOSimpleDiscview and
// shows the state of CDvdSelectorModel.
#pragma once

#include "media/DvdSelectorModel.h"
#include "dialogs/media/Selector.h"
#include "modules/stagevid/gui/WindowRenderTarget.h"

#include <wx/window.h>

#include <array>
#include <climits>
#include <cstdint>
#include <memory>
#include <mutex>
#include <tuple>

class wxChoice;
class wxSlider;
class wxStaticText;
class wxRadioButton;
class wxCheckBox;
class wxButton;
class CIconButton;
class CTimeCtrl;
class CTooltipComboBox;

// A DVD event of the preview component, queued to the selector's thread (message 1324).
wxDECLARE_EVENT(EVT_DVD_NOTIFY, wxCommandEvent);

// Hands the component's events (on its listener thread) to a window's queue; the window
// detaches it when it goes, so a late event finds no window instead of a freed one.
class CDiscviewEventForwarder final : public IDiscviewNotify {
public:
    explicit CDiscviewEventForwarder(wxEvtHandler* target) : m_target(target) {}
    HRESULT QueryInterface(REFIID iid, void** ppv) override;
    ULONG AddRef() override { return m_refs.Increment(); }
    ULONG Release() override;
    void OnDvdNotify(LONG param1, LONG eventCode) override;
    void Detach();

private:
    ComRefCount m_refs;
    std::mutex m_lock;
    wxEvtHandler* m_target;
};

// The preview window: it shows the component's pictures scaled into itself, hands mouse
// moves and clicks to the component in picture coordinates, shows the hand over a menu
// button, and queues the component's events to its parent.
class CCVOSimpleDiscview : public CWindowRenderTarget, public CDiscviewControl {
public:
    CCVOSimpleDiscview(wxWindow* parent, wxWindowID id, ComPtr<IDiscviewHelper> helper);
    ~CCVOSimpleDiscview() override;

    // The picture position under a window position; false outside the picture.
    bool ToPicture(const wxPoint& window, wxPoint& picture) const;
    bool IsHovering() const { return m_hover; }
    // Mouse input as the window gets it (tests call these with window positions).
    void MouseMoveTo(const wxPoint& position);
    void ClickAt(const wxPoint& position);

private:
    ComPtr<CDiscviewEventForwarder> m_events;
    bool m_hover = false;
};

class CDVDSelector : public CSelector, public IDvdSelectorOwner {
public:
    // helper may be null: the selector then runs without preview.
    CDVDSelector(wxWindow* parent, IDvdSelectorOwner& owner, ComPtr<IDiscviewHelper> helper);
    ~CDVDSelector() override;
    bool Destroy() override;

    CDvdSelectorModel& Model() { return *m_model; }
    CCVOSimpleDiscview* Preview() const { return m_preview; }
    wxString GetSelectionName() const override { return m_model->GetSelectionName(); }
    // Reads the typed marks, writes the result into the layer's media data, closes the
    // preview; the caller ends the open dialog and removes the selector.
    void ApplySelection() override;
    // Shows the model's state in the controls.
    void ShowState();
    // The popup of the "Menus" button; false when none could be built.
    bool ShowMenusPopup();
    // Disc changes (what WM_DEVICECHANGE tells on Windows): arrival true.
    void OnDeviceChange(bool arrival);

    // IDvdSelectorOwner, forwarded to the open dialog.
    CMediaData* GetLayerMedia() override { return m_owner.GetLayerMedia(); }
    void EnableOk(bool enable) override { m_owner.EnableOk(enable); }
    void SwitchMediaKind(int typeButtonId) override { m_owner.SwitchMediaKind(typeButtonId); }

private:
    void BuildControls();
    bool OnInitDialog() override;
    void OnDvdNotify(wxCommandEvent& event);
    void OnButton(wxCommandEvent& event);
    void OnMenuCommand(wxCommandEvent& event);
    void OnSlider(wxScrollEvent& event);
    void ClosePreview();
    // The three mark fields with their marks and what each showed last.
    std::array<std::tuple<CTimeCtrl*, int32_t, int32_t*>, 3> MarkFields();
    // Hands marks typed into the fields to the selector; a refused one is shown as it was.
    void CheckTypedMarks();
    void StartDiscMonitor();
    void StopDiscMonitor();

    IDvdSelectorOwner& m_owner;
    CCVOSimpleDiscview* m_preview = nullptr;
    std::unique_ptr<CDvdSelectorModel> m_model;
    wxStaticText* m_placeholder = nullptr;
    wxSlider* m_slider = nullptr;
    CTooltipComboBox* m_drives = nullptr;
    wxChoice* m_titles = nullptr;
    wxChoice* m_chapters = nullptr;
    wxStaticText* m_position = nullptr;
    CTimeCtrl* m_in = nullptr;
    CTimeCtrl* m_out = nullptr;
    CTimeCtrl* m_thumb = nullptr;
    wxCheckBox* m_alternative = nullptr;
    wxRadioButton* m_rangeTitle = nullptr;
    wxRadioButton* m_rangeChapter = nullptr;
    CIconButton* m_mute = nullptr;
    bool m_showing = false;
    bool m_sliderReleased = false;
    int32_t m_shownMarks[3] = {INT32_MIN, INT32_MIN, INT32_MIN};
    // The disc notice the selector listens to (0: none).
    int m_discNotice = 0;
};
