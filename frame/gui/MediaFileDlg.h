// The media open dialog: the program's open dialog with, beside the chooser, the source
// buttons of the medium's kind, a live preview of the chosen file (the select engine), a
// "Create" button that starts the configured outside editor, and for a DVD the DVD
// selector or the live-input selector in place of the file list. It remembers per kind which source, preview,
// filter and folder were used (see MediaFileDlgState.h).
#pragma once

#include "controls/gui/FileDialogs.h"
#include "frame/gui/MediaFileDlgState.h"
#include "frame/gui/SelectEngine.h"
#include "media/DvdSelectorModel.h"
#include "media/ExternalSelector.h"

#include <functional>
#include <memory>

class CMainItem;
class CMainItemArray;
class wxCheckBox;
class wxPanel;
class wxToggleButton;
class wxFileCtrlEvent;
class wxBoxSizer;

// A source selector window shown in place of the file list.
struct MediaSelectorWindow {
    wxWindow* window = nullptr;
    // Writes the choice into the layer's media.
    std::function<void()> apply;
    // The name of the chosen source.
    std::function<wxString()> selectionName;
};

// What the dialog needs from the application.
struct MediaFileDlgServices {
    // The user data folder (ends with a separator); the state files live below it.
    std::function<wxString()> userDataFolder;
    // The DVD selector over `parent` for the dialog (null window: none available).
    std::function<MediaSelectorWindow(wxWindow* parent, IDvdSelectorOwner& owner)> createDvdSelector;
    // The live-input selector over `parent` for the layer of `owner` (audio: the
    // soundtrack's "External" source; null window: none available).
    std::function<MediaSelectorWindow(wxWindow* parent, IExternalSelectorOwner& owner, bool audio)>
        createExternalSelector;
    // A capture device is present (the program's device list has one).
    std::function<bool()> isCaptureDevicePresent;
    // A DVD is playing on the output, so no second one can be chosen.
    std::function<bool()> isDvdPlayingOnOutput;
    // The outside editor for a source (0 picture, 1 animation, 2 video, 5 sound, 6 text)
    // of a cue type; empty when none is configured.
    std::function<wxString(int source, int cueType)> editorProgram;
    // Starts a program without a file.
    std::function<void(const wxString& program)> startProgram;
    // Opens the default editor (the documents' source).
    std::function<void()> openDefaultEditor;
    // The slide-show program is installed: a slide-show cue's "Create" opens a new
    // presentation in it (null: not installed).
    std::function<bool()> isPowerPointInstalled;
    std::function<void()> openNewPresentation;
};
void SetMediaFileDlgServices(MediaFileDlgServices services);
const MediaFileDlgServices& GetMediaFileDlgServices();

// Control ids of the controls beside the chooser.
enum MediaFileDlgId : int {
    IDC_MFD_SRC_GRAPHIC = 1686, IDC_MFD_SRC_ANIMATION = 1687, IDC_MFD_SRC_VIDEO = 1059, IDC_MFD_SRC_DVD = 1693,
    IDC_MFD_SRC_FEED = 1060, IDC_MFD_SRC_AUDIO = 1725, IDC_MFD_SRC_CD = 1695, IDC_MFD_CREATE = 1692,
};

class CSelectFileDlg : public CSelectFileDialog,
                       public CSelectEngine,
                       public IDvdSelectorOwner,
                       public IExternalSelectorOwner {
public:
    // `item` is the cue being chosen for (not owned; the engine edits its `layer`);
    // `knownFiles` the files the caller has for the picture, video and animation kinds;
    // OFN_ALLOWMULTISELECT in `flags` lets the file list choose several files.
    CSelectFileDlg(CMainItem* item, int layer, const wxString knownFiles[3], long flags, wxWindow* parent);
    ~CSelectFileDlg() override;

    int DoModal() override;

    // The selector's choice while a selector is shown, else the chooser's path.
    bool GetSelectedPathName(wxString& path);
    // The chosen paths one after the other: `position` starts at 0 and is -1 after the
    // last (a selector's choice is the only one).
    void GetNextSelectedPath(wxString& path, int& position);
    wxString GetSelectorSource();
    // Writes the state file of the cue's kind (after OK).
    void SaveViewState();
    // Reads a state file of the user settings folder.
    void LoadViewState(int kind, const wxString& fileName, const wxString& defaultFolder, int source, bool keepSource);
    // Opens the folder in the chooser.
    void NavigateToFolder(const wxString& folder);

    // IDvdSelectorOwner
    CMediaData* GetLayerMedia() override { return CSelectEngine::GetLayerMedia(); }
    void EnableOk(bool enable) override;
    void SwitchMediaKind(int typeButtonId) override;

    // IExternalSelectorOwner: the engine's layer.
    wxString GetLayerMediaName(wxString& audioDevice) override { return CSelectEngine::GetLayerMediaName(audioDevice); }
    void SetLayerMediaFile(const wxString& device, const wxString& audioDevice) override
    {
        CSelectEngine::SetLayerMediaFile(device, audioDevice);
    }

    int GetSource() const { return m_nSource; }
    int GetTemplateId() const { return m_templateId; }
    int GetFilterIndexChosen() const { return m_nFilterIndex; }
    wxString GetPreviewFile() const { return m_strPreviewFile; }
    wxWindow* GetSelectorWindow() const { return m_selector.window; }
    wxPanel* GetTemplatePanel() const { return m_template; }
    // The chooser's selection changed (the tests call it as the chooser does).
    void OnFileNameChange();
    void ApplySourceButton(int id);
    void ApplySoundSource(int id);
    // Enables the source buttons by the drives and devices there are now.
    void UpdateSourceButtons();
    // The "Create" button (1692).
    void OnCreateMedia();

    bool m_bNavigateToFolder = true;

protected:
    void OnInitDone() override;
    bool AcceptSelection() override;

private:
    void BuildTemplate();
    void ApplySourceKind();
    void ShowExplorerParts(bool show);
    void SetKindFilter(unsigned kind);
    void SelectFilterIndex(int n);
    void UpdateCreateButton();
    // A slide-show cue's "Create" opens a new presentation in the installed slide-show
    // program rather than starting the configured one.
    bool CreatesNewPresentation() const;
    void PlacePreview();
    void DestroySelector();
    void ShowSelector(MediaSelectorWindow selector);
    int ProgramSourceFor() const;
    void TakeMissingThumbnail();
    wxString ChooserPath() const;
    void ShowExternalSelector(bool audio);

    int m_nLayer;
    int m_templateId = kMediaTemplateDocument;
    MediaSelectorWindow m_selector;
    wxString m_strPreviewFile;
    wxString m_knownFiles[3];
    int m_nSource = kMediaSourceNone;
    int m_nFilterIndex = 2;
    wxString m_strKindCode = "0";
    long m_dialogFlags;
    // The pressed source button of the soundtrack sources.
    int m_soundSourceButton = IDC_MFD_SRC_AUDIO;
    // Disc and capture device notices while the dialog is open.
    int m_deviceNotice = 0;

    wxPanel* m_template = nullptr;
    wxBoxSizer* m_row = nullptr;
    wxCheckBox* m_previewCheck = nullptr;
};

// The media chooser of a cue: opens the dialog for a new cue of the chooser page's kind
// (2 pictures, 3 videos, 4 sounds, 8 animations, 9 slide shows, 0 documents) and, after
// OK, returns the cue made from the choice (null on Cancel).
std::unique_ptr<CMainItem> ChooseMediaForPage(int page, wxWindow* parent);
// The same for a working cue of the caller's making (an insert command's template, with
// its source kind): after OK the working cue itself when it took the choice, else a cue
// made from the chosen file; null on Cancel.
std::unique_ptr<CMainItem> ChooseMediaForCue(std::unique_ptr<CMainItem> work, wxWindow* parent);
// The insert commands' chooser: as ChooseMediaForCue for a copy of `templ`; with
// `allowMany` (and no DVD source) the file list takes several files, each of which
// becomes a copy of `templ` taking that file. The cues are appended to `chosen`; returns
// how many.
int ChooseMediaForCues(const CMainItem& templ, bool allowMany, wxWindow* parent, CMainItemArray& chosen);
