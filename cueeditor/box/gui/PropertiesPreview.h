// The preview page of the cue properties box: the player showing the edited copy (text
// typed in place on the foreground page, the stage layout on the stage page), page
// buttons, a transport for the medium of the edited layer, toggles that leave out the
// foreground or the background, mute, and "Preview" for a web cue's address. It also
// hosts the text palette and the text operation bar where the page edits text, and the
// picture tool bar (picture format and rotation) where the page shows a picture.
#pragma once

#include "media/Observer.h"

#include <wx/panel.h>
#include <wx/timer.h>

#include <functional>
#include <memory>

class CCueEditorPreview;
class CMainItem;
class CIconButton;
class CMediaData;
class CPictureToolbarCPB;
class CPaneTextTools;
class CTimeCtrl;
class wxButton;
class wxSlider;
struct CueEditContext;

// What the page asks of the desktop; tests replace it.
struct PropertiesPreviewHooks {
    // The program that opens an address in the desktop's browser; it gets the address as
    // its one argument.
    wxString browser = "xdg-open";
};
PropertiesPreviewHooks& GetPropertiesPreviewHooks();

// Control ids of the page.
enum PropertiesPreviewControl : int {
    kPreviewPlaceholder = 1011, kPreviewForegroundToggle = 1008, kPreviewWebButton = 1119,
    kPreviewFirstPage = 1269, kPreviewPreviousPage = 1270, kPreviewNextPage = 1271, kPreviewLastPage = 1272,
    kPreviewPlay = 1364, kPreviewStop = 1365, kPreviewPause = 1366, kPreviewSlider = 1367, kPreviewMute = 1368,
    kPreviewBackgroundToggle = 1551, kPreviewRemaining = 1586, kPreviewElapsed = 1683,
    kPreviewPaletteFrame = 1877, kPreviewOperationFrame = 1892,
    // The box's "Style..." beside the text tools: the text style over the whole cue.
    kPreviewTextStyle = 1414,
};
constexpr int kPreviewTimerId = 256;
constexpr int kPreviewTimerMs = 300;

class CPropertiesPreview : public wxPanel {
public:
    CPropertiesPreview();
    ~CPropertiesPreview() override;

    // Made in the box over the rectangle (empty: only moved to its corner).
    bool Create(wxWindow* box, const wxRect& rect);
    void SetRecord(CueEditContext* record);
    void ShowRecord();
    void SetToggle(bool value, bool foreground);
    long GetCurrentPosition();
    void StopMedia(bool value);
    void StoreEditedText();
    bool RouteCommand(int id);
    // The thumbnail frame of the shown medium: the player's position.
    bool TakeThumbnailFrame(int& value);

    // Page buttons (also the selection engine's 1532 and 1533).
    void GoToPage(int page);
    void OnPageButton(int id);
    bool IsPageButtonEnabled(int id) const;
    // Which controls show for the record.
    void UpdateControls();
    // The width its widest row needs: the picture tool bar, the text operation bar, or
    // the bottom row with all its controls shown.
    int NaturalWidth() const;
    // The time fields as wide as the time they show.
    void FitTimeFields();
    // The web cue's address to the browser; 798 when it cannot go.
    void OpenWebAddress();

    CCueEditorPreview* GetPlayer() const { return m_player.get(); }
    CueEditContext* GetRecord() const { return m_record; }
    bool IsTimerRunning() const { return m_timer.IsRunning(); }
    bool IsMuted() const { return m_muted; }
    CPaneTextTools* GetTextTools() const { return m_textTools.get(); }
    CPictureToolbarCPB* GetPictureBar() const { return m_pictureBar; }
    // The medium the picture tool bar edits for the record (none where the bar is hidden)
    // and whether the bar takes edits for it.
    CMediaData* GetPictureMedium(bool* enabled = nullptr) const;

private:
    void BuildControls();
    void LayOut(const wxSize& size);
    void PlaceBottomRow(int width, int bottom);
    void NotifyBox(unsigned flags);
    void UpdatePosition();
    void UpdateToggleIcons();
    int LayerOfPage() const;
    void OnButton(wxCommandEvent& event);
    void OnUpdateUI(wxUpdateUIEvent& event);
    void OnSlider(wxCommandEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnSize(wxSizeEvent& event);
    void UpdatePictureBar();
    CPictureToolbarState PictureSettings() const;
    void OnPictureChanged(const CPictureToolbarState& state);

    // The page's side of the picture tool bar: the bar and the page meet through a
    // subject the page owns, so no window stays attached to a record the box frees; the
    // medium is found again from the record at every change.
    class CPictureLink : public CObserver {
    public:
        explicit CPictureLink(CPropertiesPreview& page) : m_page(page) {}
        void Update(const CPictureToolbarState* hint, CItem* value) override;
        CPictureToolbarState GetState() override { return m_page.PictureSettings(); }

    private:
        CPropertiesPreview& m_page;
    };

    CueEditContext* m_record = nullptr;
    std::unique_ptr<CCueEditorPreview> m_player;
    std::unique_ptr<CPaneTextTools> m_textTools;
    CMainItem* m_toolsItem = nullptr;
    wxWindow* m_placeholder = nullptr;
    wxSlider* m_slider = nullptr;
    CTimeCtrl* m_elapsed = nullptr;
    CTimeCtrl* m_remaining = nullptr;
    CIconButton* m_foreground = nullptr;
    CIconButton* m_background = nullptr;
    CIconButton* m_mute = nullptr;
    wxButton* m_web = nullptr;
    wxButton* m_style = nullptr;
    wxTimer m_timer;
    CSubject m_pictureSubject;
    CPictureLink m_pictureLink{*this};
    CPictureToolbarCPB* m_pictureBar = nullptr;
    bool m_pictureGuard = false;
    bool m_muted = false;
    bool m_laidOut = false;
};
