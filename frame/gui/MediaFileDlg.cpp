/*
 * Runs the dialog in which a cue's picture, animation, video, sound, document, DVD title or live
 * input is chosen. The ChooseMedia functions at the end hand a working cue to RunMediaDialog; the
 * dialog picks its template from the cue, builds the controls and restores the saved view. The
 * source buttons then switch between the file chooser and a selector window, with m_nSource as the
 * state that the other methods read. Previewing and accepting write into the working cue's layer,
 * so callers pass a cue they can throw away. Selectors and editors come from a set of callbacks,
 * each tested before it is called.
 */
#include "frame/gui/MediaFileDlg.h"

#include "base/GlobalHelpers.h"
#include "controls/FileKinds.h"
#include "controls/gui/IconButton.h"
#include "controls/gui/TimeCtrl.h"
#include "media/DeviceNotice.h"
#include "media/DvdDrives.h"
#include "media/MediaData.h"
#include "media/MediaEnvironment.h"
#include "model/ItemFactory.h"
#include "model/MediaItem.h"
#include "output/gui/PreviewWnd.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filectrl.h>
#include <wx/filename.h>
#include <wx/listbox.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>
#include <wx/utils.h>

namespace {

// The one set of callbacks shared by all dialogs. It is made at first use, so it does not depend
// on the order in which static objects are set up.
MediaFileDlgServices& Services()
{
    static MediaFileDlgServices services;
    return services;
}

// A button's position here is its source number: SourceOfButton returns the index and
// UpdateSourceButtons compares it with m_nSource. The order must therefore match the kMediaSource
// values.
constexpr int kVisualButtons[] = {IDC_MFD_SRC_GRAPHIC, IDC_MFD_SRC_ANIMATION, IDC_MFD_SRC_VIDEO, IDC_MFD_SRC_DVD,
                                  IDC_MFD_SRC_FEED};
// Here the order only places the buttons in their row. The pressed one is remembered by its id, in
// m_soundSourceButton.
constexpr int kSoundButtons[] = {IDC_MFD_SRC_AUDIO, IDC_MFD_SRC_CD, IDC_MFD_SRC_DVD, IDC_MFD_SRC_FEED};

// Button labels: "Graphic", "Animation", "Video", "Video DVD", "Video Feed" and the sound
// sources "Audio File", "CD", "DVD", "External".
unsigned LabelOf(int templateId, int id)
{
    // The DVD and feed buttons have the same ids in both templates, so the template picks their
    // text: DVD reads 63208 among the sound sources and 63204 among the visual ones.
    switch (id) {
    case IDC_MFD_SRC_GRAPHIC: return 63201;
    case IDC_MFD_SRC_ANIMATION: return 63202;
    case IDC_MFD_SRC_VIDEO: return 63203;
    case IDC_MFD_SRC_DVD: return templateId == kMediaTemplateSound ? 63208 : 63204;
    case IDC_MFD_SRC_FEED: return templateId == kMediaTemplateSound ? 63209 : 63205;
    case IDC_MFD_SRC_AUDIO: return 63206;
    case IDC_MFD_SRC_CD: return 63207;
    default: return 0;
    }
}

// The sound-only buttons are not in the table and give kMediaSourceNone, which ApplySourceButton
// ignores.
int SourceOfButton(int id)
{
    for (int i = 0; i < 5; ++i)
        if (kVisualButtons[i] == id)
            return i;
    return kMediaSourceNone;
}

// DVD and feed fall to the background kind. Their filter is never seen, because the file chooser
// is hidden for both.
unsigned KindOfSource(int source)
{
    switch (source) {
    case kMediaSourcePicture: return FILE_KIND_GRAPHIC;
    case kMediaSourceAnimation: return FILE_KIND_ANIMATION;
    case kMediaSourceVideo: return FILE_KIND_VIDEO;
    default: return FILE_KIND_BACKGROUND;
    }
}

// Joins the entries into the toolkit's form, text and patterns in turn: two entries give
// "A|patterns of A|B|patterns of B". The chooser's filter indexes then match the positions in
// m_entries.
wxString ChooserWildcardOf(const std::vector<wxString>& entries)
{
    wxString wildcard;
    for (const wxString& entry : entries) {
        if (!wildcard.empty())
            wildcard << '|';
        wxString patterns = FilterEntryPatterns(entry);
        // Outside Windows "*.*" matches only names with a dot in them; "*" matches them all.
        if (patterns == "*.*")
            patterns = "*";
        wildcard << entry.BeforeFirst('|') << '|' << MakeCaseInsensitivePatterns(patterns);
    }
    return wildcard.empty() ? wxString(wxFileSelectorDefaultWildcardStr) : wildcard;
}

// The cue type the layer shows.
int LayerCueType(CMainItem* item, CMediaData* media, int layer)
{
    // Only the background can hold a medium of another type than the cue, so only there is the
    // medium asked. Without an item the type is kNoCueType.
    const int cueType = item ? item->GetCueType() : kNoCueType;
    if (layer == kLayerBackground && media)
        return media->GetCueTypeForLayer(cueType, layer);
    return cueType;
}

bool IsVisualCueType(int cueType)
{
    return cueType == CueTypeImage || cueType == CueTypeVideo || cueType == CueTypeAnimation;
}

} // namespace

// Replaces the whole set, not single callbacks. One left empty switches its feature off: no
// selector opens, no program starts, or no view is saved.
void SetMediaFileDlgServices(MediaFileDlgServices services)
{
    Services() = std::move(services);
}

const MediaFileDlgServices& GetMediaFileDlgServices()
{
    return Services();
}

// The base starts without title and filters, because both depend on the layer's medium, which is
// looked up in the body. knownFiles may be null; otherwise it holds a picture, a video and an
// animation in that order, which is not the order of the buttons.
CSelectFileDlg::CSelectFileDlg(CMainItem* item, int layer, const wxString knownFiles[3], long flags,
                               wxWindow* parent)
    : CSelectFileDialog(wxString(), 0, nullptr, (flags & OFN_ALLOWMULTISELECT) != 0, parent),
      CSelectEngine(false, false, item),
      m_nLayer(layer),
      m_dialogFlags(flags)
{
    m_layer = layer;
    for (int i = 0; i < 3; ++i)
        m_knownFiles[i] = knownFiles ? knownFiles[i] : wxString();
    CMediaData* media = CSelectEngine::GetLayerMedia();
    const int cueType = item ? item->GetCueType() : kNoCueType;
    const int sourceType = media ? media->SourceType : kSourceFile;
    const int layerType = LayerCueType(item, media, layer);
    // False only for a background that has a file whose type is not visual. The layout is then
    // chosen by the cue's own type instead of the layer's.
    const bool fits = layer != kLayerBackground || !media || media->Path.empty() || IsVisualCueType(layerType);

    // The kind decides the title and the filters.
    m_kindId = GetDialogKindForCue(cueType, sourceType, layer);
    m_strTitle = m_kindId ? LoadResString(m_kindId) : wxString();
    SetDialogTitle(m_strTitle);
    m_entries = SplitFilterText(BuildKindFilter(m_kindId));
    // Filter numbers count from 1 here, so 2 is the second entry. It is preselected as soon as
    // there is more than one, as in SetKindFilter.
    SetInitialFilterIndex(m_entries.size() > 1 ? 2 : 1);

    // Fills m_nSource and m_templateId, on which BuildTemplate and OnInitDone depend later.
    ChooseMediaDialogLayout(layer, fits ? layerType : cueType, sourceType, fits, m_nSource, m_templateId);
    // An existing file is shown with its full path. A disc, a live input or a file that has gone
    // shows the layer's medium name instead.
    if (media && !media->Path.empty()) {
        wxString audio;
        const wxString name = GetLayerMediaName(audio);
        if (sourceType == kSourceFile && wxFileName::FileExists(media->Path))
            m_fileName = media->Path;
        else
            m_fileName = name;
    }
}

CSelectFileDlg::~CSelectFileDlg()
{
    // The notices stop first, since their callback uses this dialog. The selector goes next, while
    // the dialog it was given a reference to is still whole.
    StopListeningForDeviceNotices(m_deviceNotice);
    DestroySelector();
    ReleasePreview();
}

int CSelectFileDlg::DoModal()
{
    return CSelectFileDialog::DoModal();
}

// The order matters: the template's controls must exist before the engine is attached to them and
// before a source is applied, because ApplySourceKind and UpdateSourceButtons look them up by id.
void CSelectFileDlg::OnInitDone()
{
    CSelectFileDialog::OnInitDone();
    BuildTemplate();
    AttachToDialog(m_template);
    PlacePreview();

    if (m_templateId == kMediaTemplateVisual) {
        const int source = m_nSource;
        // ApplySourceButton does nothing for the source already set, so the source is cleared to
        // make it run in full. The cleared value also tells it that this is the first source,
        // which keeps the layer's own medium. A source outside 0 to 4 opens as the first button.
        m_nSource = kMediaSourceNone;
        ApplySourceButton(kVisualButtons[source >= 0 && source < 5 ? source : 0]);
    } else {
        // The sound and document templates have no visual button to press. They take their source
        // as the constructor found it, and the layer and cue type name the settings file.
        ApplySourceKind();
        wxString fileName, defaultFolder;
        GetMediaDialogStateSource(m_nLayer, m_item ? m_item->GetCueType() : kNoCueType, fileName, defaultFolder);
        LoadViewState(0, fileName, defaultFolder, m_nSource, true);
    }
    UpdateSourceButtons();
    RefreshPreview(0);

    // A disc put in or taken out, a camera plugged in or out: the sources follow.
    m_deviceNotice = ListenForDeviceNotices([this](int, bool) { UpdateSourceButtons(); });

    m_fileCtrl->Bind(wxEVT_FILECTRL_SELECTIONCHANGED, [this](wxFileCtrlEvent&) { OnFileNameChange(); });
    // The toolkit counts filters from 0 and m_nFilterIndex from 1: the first filter arrives as 0
    // and is kept as 1.
    m_fileCtrl->Bind(wxEVT_FILECTRL_FILTERCHANGED,
                     [this](wxFileCtrlEvent& event) { SelectFilterIndex(event.GetFilterIndex() + 1); });
    // The sizers move the preview frame only after this handler has let the event pass, so the
    // preview follows once the event is done. Placed at once, it would take the old rectangle.
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        CallAfter([this] { PlacePreview(); });
    });
}

// The template decides the rows: source buttons for visual and sound, page buttons and a page list
// for documents, and In, Out and Thumb marks for everything but documents.
void CSelectFileDlg::BuildTemplate()
{
    m_template = new wxPanel(this, wxID_ANY);
    auto* column = new wxBoxSizer(wxVERTICAL);
    const wxSizerFlags tight = wxSizerFlags().Border(wxALL, 2);

    auto addSources = [&](const int* ids, size_t count) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        for (size_t i = 0; i < count; ++i) {
            auto* button = new wxToggleButton(m_template, ids[i], LoadResString(LabelOf(m_templateId, ids[i])));
            const int id = ids[i];
            // The toolkit has already flipped the button when this runs. Clicking the pressed one
            // would let it pop out although its source is unchanged; UpdateSourceButtons at the
            // end sets all of them by the current state again.
            button->Bind(wxEVT_TOGGLEBUTTON, [this, id](wxCommandEvent&) {
                if (m_templateId == kMediaTemplateSound)
                    ApplySoundSource(id);
                else
                    ApplySourceButton(id);
                UpdateSourceButtons();
            });
            row->Add(button, tight);
        }
        column->Add(row, wxSizerFlags().Border(wxBOTTOM, 4));
    };
    if (m_templateId == kMediaTemplateVisual)
        addSources(kVisualButtons, std::size(kVisualButtons));
    else if (m_templateId == kMediaTemplateSound)
        addSources(kSoundButtons, std::size(kSoundButtons));

    auto* create = new wxButton(m_template, IDC_MFD_CREATE, LoadResString(63210));
    create->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCreateMedia(); });
    column->Add(create, tight);

    // The engine puts its preview window over this frame.
    column->Add(new wxStaticText(m_template, kSelPreviewFrame, wxString(), wxDefaultPosition,
                                 m_template->FromDIP(wxSize(320, 240))),
                wxSizerFlags().Border(wxALL, 2));

    auto* checks = new wxBoxSizer(wxHORIZONTAL);
    m_previewCheck = new wxCheckBox(m_template, kSelPreviewCheck, LoadResString(63211));
    checks->Add(m_previewCheck, tight);
    checks->Add(new wxCheckBox(m_template, kSelMute, LoadResString(63212)), tight);
    column->Add(checks);

    auto* transport = new wxBoxSizer(wxHORIZONTAL);
    for (int id : {int(kSelPlay), int(kSelPause), int(kSelStop)})
        transport->Add(new CIconButton(m_template, id, wxString()), tight);
    transport->Add(new wxSlider(m_template, kSelPosition, 0, 0, 100), wxSizerFlags(1).Expand());
    column->Add(transport, wxSizerFlags().Expand());

    if (m_templateId == kMediaTemplateDocument) {
        auto* pages = new wxBoxSizer(wxHORIZONTAL);
        for (int id : {int(kSelFirstPage), int(kSelPreviousPage), int(kSelNextPage), int(kSelLastPage)})
            pages->Add(new CIconButton(m_template, id, wxString()), tight);
        column->Add(pages);
        column->Add(new wxListBox(m_template, kSelPageList, wxDefaultPosition, m_template->FromDIP(wxSize(320, 80))),
                    wxSizerFlags().Expand().Border(wxALL, 2));
    } else {
        // In, Out and Thumb with their mark buttons.
        auto* marks = new wxFlexGridSizer(3, 2, 2);
        // Rows, names and labels go together by index: row 1 is the label kSelOutLabel with
        // "Out:", the field kSelOutPoint and the button kSelMarkOut.
        const std::pair<int, int> rows[] = {{kSelInPoint, kSelMarkIn}, {kSelOutPoint, kSelMarkOut},
                                            {kSelThumbPoint, kSelMarkThumb}};
        const unsigned names[] = {64383, 64384, 64385};   // "In:", "Out:", "Thumb:"
        // The labels carry the ids the engine shows and hides with their fields.
        const int labels[] = {kSelInLabel, kSelOutLabel, kSelThumbLabel};
        for (size_t i = 0; i < 3; ++i) {
            marks->Add(new wxStaticText(m_template, labels[i], LoadResString(names[i])), wxSizerFlags().CentreVertical());
            marks->Add(new CTimeCtrl(m_template, rows[i].first));
            marks->Add(new CIconButton(m_template, rows[i].second, "M"));
        }
        column->Add(marks, wxSizerFlags().Border(wxALL, 2));
    }
    m_template->SetSizer(column);

    // The chooser and the selectors on the left, the template on the right.
    wxSizer* top = GetSizer();
    // A window may sit in one sizer only, so the chooser leaves the dialog's sizer before it joins
    // the row. Detaching does not destroy it. The row then goes in at position 0, above what the
    // sizer still holds.
    top->Detach(m_fileCtrl);
    m_row = new wxBoxSizer(wxHORIZONTAL);
    m_row->Add(m_fileCtrl, wxSizerFlags(1).Expand().Border());
    m_row->Add(m_template, wxSizerFlags().Expand().Border());
    top->Insert(0, m_row, wxSizerFlags(1).Expand());
    SetSize(FromDIP(wxSize(1100, 600)));
    Layout();
}

// Lays the preview over the empty frame control. The rectangle is in the template's coordinates,
// so it fits only a preview window that is a child of the template. Until both exist, nothing
// happens. Call it after each change of layout.
void CSelectFileDlg::PlacePreview()
{
    CPreviewWnd* preview = GetPreviewWnd();
    wxWindow* frame = m_template ? m_template->FindWindow(kSelPreviewFrame) : nullptr;
    if (preview && preview->GetHandle() && frame)
        preview->SetSize(frame->GetRect());
}

// A hidden window takes no room in a sizer, so the selector gets the chooser's place.
void CSelectFileDlg::ShowExplorerParts(bool show)
{
    m_fileCtrl->Show(show);
    Layout();
}

void CSelectFileDlg::DestroySelector()
{
    if (!m_selector.window)
        return;
    if (m_row)
        m_row->Detach(m_selector.window);
    m_selector.window->Destroy();
    // Clearing the whole record drops the callbacks with the window. Other methods test
    // m_selector.window to know whether a selector is in use.
    m_selector = MediaSelectorWindow();
}

// Overwrites the record without destroying an earlier window, so DestroySelector has to run first,
// as both source methods do. A selector without a window leaves that side of the row empty.
void CSelectFileDlg::ShowSelector(MediaSelectorWindow selector)
{
    m_selector = std::move(selector);
    if (!m_selector.window)
        return;
    m_row->Insert(0, m_selector.window, wxSizerFlags(1).Expand().Border());
    Layout();
}

// Brings the window in line with m_nSource: removes the old selector, shows or hides the preview,
// mute and create controls, then puts up either the chooser or a selector. Set m_nSource before
// calling it.
void CSelectFileDlg::ApplySourceKind()
{
    DestroySelector();
    const bool dvd = m_nSource == kMediaSourceDvd;
    const bool feed = m_nSource == kMediaSourceFeed;
    if (wxWindow* check = m_template->FindWindow(kSelPreviewCheck))
        check->Show(!dvd);
    if (wxWindow* mute = m_template->FindWindow(kSelMute))
        mute->Show(m_nSource == kMediaSourceVideo || feed);
    if (wxWindow* create = m_template->FindWindow(IDC_MFD_CREATE))
        create->Show(!dvd && !feed);
    if (dvd) {
        ShowExplorerParts(false);
        if (Services().createDvdSelector)
            ShowSelector(Services().createDvdSelector(this, *this));
    } else if (feed) {
        ShowExplorerParts(false);
        RefreshPreview(0);
        ShowExternalSelector(false);
    } else {
        ShowExplorerParts(true);
    }
    UpdateCreateButton();
    // Showing and hiding controls moves the preview frame, so the template is laid out first and
    // the preview placed after it.
    m_template->Layout();
    PlacePreview();
}

void CSelectFileDlg::SetKindFilter(unsigned kind)
{
    m_entries = SplitFilterText(BuildKindFilter(kind));
    m_fileCtrl->SetWildcard(ChooserWildcardOf(m_entries));
    if (m_entries.size() > 1) {
        // Index 1 for the toolkit and 2 for m_nFilterIndex are the same second entry.
        m_fileCtrl->SetFilterIndex(1);
        m_nFilterIndex = 2;
    } else {
        m_nFilterIndex = 1;
    }
}

// Takes the number counted from 1; one outside the present entries is ignored and the old choice
// stays.
void CSelectFileDlg::SelectFilterIndex(int n)
{
    if (n >= 1 && static_cast<int>(m_entries.size()) >= n)
        m_nFilterIndex = n;
}

// Switches the visual template to another source: layout, filters, the medium in the preview and
// the saved view of that kind. A repeated click on the current source ends at the first test, so
// the chosen file is not lost.
void CSelectFileDlg::ApplySourceButton(int id)
{
    const int source = SourceOfButton(id);
    if (source == kMediaSourceNone || source == m_nSource)
        return;
    // The first source the dialog applies keeps the layer's own medium in the preview.
    const bool switched = m_nSource != kMediaSourceNone;
    m_nSource = source;
    // Only animation and video have codes of their own; picture, DVD and feed all get "0".
    m_strKindCode = source == kMediaSourceAnimation ? "1" : source == kMediaSourceVideo ? "2" : "0";
    ApplySourceKind();
    SetKindFilter(KindOfSource(source));

    // The caller's file of that kind, if any, in the preview.
    const int known = source == kMediaSourcePicture ? 0 : source == kMediaSourceVideo ? 1
                      : source == kMediaSourceAnimation ? 2 : -1;
    // There are three outcomes: the caller's file for this kind is loaded, or after a switch the
    // layer is emptied, or at the first source the layer stays as it is. DVD and feed have no such
    // file, so switching to them empties the layer.
    if (known >= 0 && !m_knownFiles[known].empty()) {
        SetLayerMediaFile(m_knownFiles[known], wxString());
        m_strPreviewFile = m_knownFiles[known];
    } else if (switched) {
        // A file of the other kind no longer belongs in the preview.
        SetLayerMediaFile(wxString(), wxString());
        m_strPreviewFile.clear();
    }

    // The video values also serve DVD and feed; only picture and animation replace them.
    wxString fileName = kVideoDlgFile, folder = "Cantable Library/Velmora/Videos";
    if (source == kMediaSourcePicture) {
        fileName = kGraphicDlgFile;
        folder = "Cantable Library/Velmora/Graphics";
    } else if (source == kMediaSourceAnimation) {
        fileName = kAnimationDlgFile;
        folder = "Cantable Library/Velmora/Animations";
    }
    // The last argument keeps the source just applied. Otherwise LoadViewState would apply the
    // stored one and come back into this method.
    LoadViewState(0, fileName, folder, source, true);
    UpdateSourceButtons();
}

void CSelectFileDlg::ShowExternalSelector(bool audio)
{
    if (Services().createExternalSelector)
        ShowSelector(Services().createExternalSelector(this, *this, audio));
}

// The sound template's counterpart of ApplySourceButton. It remembers the button as well as the
// source, because CD leaves m_nSource at kMediaSourceNone and could not be told by the source
// alone.
void CSelectFileDlg::ApplySoundSource(int id)
{
    DestroySelector();
    m_soundSourceButton = id;
    if (id == IDC_MFD_SRC_AUDIO) {
        m_nSource = kMediaSourceSound;
        ShowExplorerParts(true);
        // The DVD source hid the preview check; a file has a preview again.
        if (m_previewCheck)
            m_previewCheck->Show();
        m_template->Layout();
        RefreshPreview(0);
    } else if (id == IDC_MFD_SRC_DVD) {
        m_nSource = kMediaSourceDvd;
        ShowExplorerParts(false);
        if (wxWindow* mute = m_template->FindWindow(kSelMute))
            mute->Hide();
        if (m_previewCheck)
            m_previewCheck->Hide();
        // The file shown so far and its name go; the layer waits for the disc.
        SetLayerMediaFile(wxString(), wxString());
        m_strPreviewFile.clear();
        m_fileCtrl->SetFilename(wxString());
        if (CMediaData* media = GetLayerMedia())
            media->SourceType = kSourceDvd;
        if (Services().createDvdSelector)
            ShowSelector(Services().createDvdSelector(this, *this));
    } else if (id == IDC_MFD_SRC_CD) {
        // CD shows neither chooser nor selector, and AcceptSelection refuses it. With no source
        // set, the create button opens the default editor.
        m_nSource = kMediaSourceNone;
        ShowExplorerParts(false);
    } else if (id == IDC_MFD_SRC_FEED) {
        m_nSource = kMediaSourceFeed;
        ShowExplorerParts(false);
        if (m_nLayer == kLayerForeground)
            if (CMediaData* media = GetLayerMedia())
                media->SourceType = kSourceCapture;
        ShowExternalSelector(true);
    }
    UpdateCreateButton();
}

// Changes only which buttons are enabled and pressed, never the source, so device notices may call
// it at any time. A source whose device was removed stays chosen while its button turns grey.
void CSelectFileDlg::UpdateSourceButtons()
{
    if (m_templateId == kMediaTemplateDocument)
        return;
    std::vector<wxString> drives, labels;
    const bool dvdPlaying = Services().isDvdPlayingOnOutput && Services().isDvdPlayingOnOutput();
    // While the output plays a DVD the drives are not searched at all, and the button stays
    // disabled.
    const bool dvd = !dvdPlaying && FindDvdDrives(drives, labels) > 0;
    const bool capture = Services().isCaptureDevicePresent && Services().isCaptureDevicePresent();
    auto set = [this](int id, bool enable, bool pressed) {
        if (auto* button = dynamic_cast<wxToggleButton*>(m_template->FindWindow(id))) {
            button->Enable(enable);
            // Setting the value from code sends no toggle event, so this does not run the button's
            // handler again.
            button->SetValue(pressed);
        }
    };
    if (m_templateId == kMediaTemplateVisual) {
        // The three file sources are always open. DVD at index 3 needs a disc found, and feed at
        // index 4 needs a capture device.
        for (int i = 0; i < 5; ++i)
            set(kVisualButtons[i], i < 3 || (i == 3 && dvd) || (i == 4 && capture), m_nSource == i);
    } else {
        set(IDC_MFD_SRC_AUDIO, true, m_soundSourceButton == IDC_MFD_SRC_AUDIO);
        set(IDC_MFD_SRC_CD, true, m_soundSourceButton == IDC_MFD_SRC_CD);
        set(IDC_MFD_SRC_DVD, dvd, m_soundSourceButton == IDC_MFD_SRC_DVD);
        set(IDC_MFD_SRC_FEED, capture, m_soundSourceButton == IDC_MFD_SRC_FEED);
    }
}

int CSelectFileDlg::ProgramSourceFor() const
{
    return m_nSource;
}

// A PowerPoint cue works under the animation source, so the cue's type is needed to tell it from a
// real animation.
bool CSelectFileDlg::CreatesNewPresentation() const
{
    return m_nSource == kMediaSourceAnimation && m_item && m_item->GetCueType() == CueTypePowerPoint &&
           Services().isPowerPointInstalled && Services().isPowerPointInstalled();
}

void CSelectFileDlg::UpdateCreateButton()
{
    wxWindow* create = m_template ? m_template->FindWindow(IDC_MFD_CREATE) : nullptr;
    if (!create)
        return;
    // Sources outside the cases below keep the button enabled. For the listed ones, something must
    // be able to make the medium: a new presentation or a named editor program.
    bool enable = true;
    switch (m_nSource) {
    case kMediaSourcePicture: case kMediaSourceAnimation: case kMediaSourceVideo: case kMediaSourceSound:
    case kMediaSourceText:
        enable = CreatesNewPresentation() ||
                 (Services().editorProgram &&
                  !Services().editorProgram(m_nSource, m_item ? m_item->GetCueType() : kNoCueType).empty());
        break;
    default: break;
    }
    create->Enable(enable);
}

// Starts whatever can make a new medium: the default editor without a source, a new presentation
// for a PowerPoint cue, otherwise the program for the source. The dialog stays open, as the new
// file still has to be chosen.
void CSelectFileDlg::OnCreateMedia()
{
    if (m_nSource == kMediaSourceNone) {
        if (Services().openDefaultEditor)
            Services().openDefaultEditor();
        return;
    }
    if (CreatesNewPresentation()) {
        if (Services().openNewPresentation)
            Services().openNewPresentation();
        return;
    }
    const wxString program = Services().editorProgram
                                 ? Services().editorProgram(m_nSource, m_item ? m_item->GetCueType() : kNoCueType)
                                 : wxString();
    // The button is not disabled for every source without a program, so an empty name has to be
    // answered here.
    if (program.empty()) {
        ShowWindowMessageBox(this, LoadResString(63200), GetTitle(), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (Services().startProgram)
        Services().startProgram(program);
}

wxString CSelectFileDlg::ChooserPath() const
{
    if (!m_fileCtrl)
        return wxString();
    if (!m_fileCtrl->HasMultipleFileSelection())
        return m_fileCtrl->GetPath();
    // The toolkit's GetPath is not meant for a chooser that allows several files; there the first
    // of the list is taken.
    wxArrayString paths;
    m_fileCtrl->GetPaths(paths);
    return paths.empty() ? wxString() : paths[0];
}

// Asks in this order: the open selector, the paths already accepted, the file marked in the
// chooser. It returns false when the answer is empty.
bool CSelectFileDlg::GetSelectedPathName(wxString& path)
{
    if (m_selector.window)
        path = m_selector.selectionName ? m_selector.selectionName() : wxString();
    else if (!m_paths.empty())
        path = m_paths[0];
    else
        path = ChooserPath();
    return !path.empty();
}

// Start with position 0 and call until it is negative. With two paths, 0 gives the first and sets
// 1, then 1 gives the second and sets -1. A selector gives its single name and ends at once. The
// path may be empty, so the caller has to test it.
void CSelectFileDlg::GetNextSelectedPath(wxString& path, int& position)
{
    path.clear();
    if (position < 0)
        return;
    if (m_selector.window || m_paths.empty()) {
        if (position == 0)
            GetSelectedPathName(path);
        position = -1;
        return;
    }
    if (position < static_cast<int>(m_paths.size()))
        path = m_paths[static_cast<size_t>(position)];
    ++position;
    if (position >= static_cast<int>(m_paths.size()))
        position = -1;
}

wxString CSelectFileDlg::GetSelectorSource()
{
    return m_selector.window && m_selector.selectionName ? m_selector.selectionName() : wxString();
}

void CSelectFileDlg::OnFileNameChange()
{
    wxString path;
    if (m_selector.window || !m_fileCtrl)
        return;
    path = ChooserPath();
    // A pattern typed to filter the list is no file to preview.
    if (path.empty() || path.Contains("*") || path.Contains("?"))
        return;
    // Shortcuts and desktop entries stand for other files: the preview stays as it is.
    const wxString ext = wxFileName(path).GetExt().Lower();
    if (ext == "lnk" || ext == "desktop")
        return;
    // Folders and half-typed names fail all three tests and leave the preview alone.
    if (!IsDVDPath(path) && !IsCaptureDevicePresent(path) && !wxFileName::FileExists(path))
        return;
    wxBusyCursor wait;
    // Loading the file reloads the preview.
    SetLayerMediaFile(path, wxString());
    // Remembered so that AcceptSelection does not load the same file a second time, which would
    // reload the preview.
    m_strPreviewFile = path;
}

// A mark of 1 or more is kept. It needs the preview to be still there, so both ways through
// AcceptSelection call it before they finish.
void CSelectFileDlg::TakeMissingThumbnail()
{
    // A medium without a thumbnail frame gets the preview's current one (a live input: a
    // grabbed frame).
    if (CMediaData* media = GetLayerMedia(); media && !media->Path.empty() && media->PiconMark < 1)
        CaptureThumbnailPosition();
}

// Takes the choice either from the open selector or from the file chooser, and leaves it in
// m_paths for GetNextSelectedPath. False means that nothing was accepted.
bool CSelectFileDlg::AcceptSelection()
{
    if (m_selector.window) {
        TakeMissingThumbnail();
        DataExchange(true);
        if (m_selector.apply)
            m_selector.apply();
        // The selector applies its choice to the cue before its name is read. An empty name leaves
        // the list empty but still accepts; the ChooseMedia functions then treat it as no choice.
        m_paths.clear();
        const wxString name = m_selector.selectionName ? m_selector.selectionName() : wxString();
        if (!name.empty())
            m_paths.Add(name);
        m_folder = m_fileCtrl->GetDirectory();
        m_filterIndex = m_nFilterIndex;
        return true;
    }
    // A DVD or live source without its selector, or the CD source, has nothing to choose.
    if (m_templateId == kMediaTemplateVisual && (m_nSource == kMediaSourceDvd || m_nSource == kMediaSourceFeed))
        return false;
    if (m_templateId == kMediaTemplateSound && m_soundSourceButton != IDC_MFD_SRC_AUDIO)
        return false;
    // A name typed without extension gets the chosen filter's.
    const int filter = m_fileCtrl->GetFilterIndex();
    // This index counts from 0 and fits m_entries directly, unlike m_nFilterIndex. The extension
    // has to be set before the base class accepts the name.
    if (filter >= 0 && filter < static_cast<int>(m_entries.size()))
        m_defaultExt = FilterEntryFirstExtension(m_entries[static_cast<size_t>(filter)]);
    if (!CSelectFileDialog::AcceptSelection())
        return false;
    // The chosen file becomes the layer's medium even when the preview never showed it.
    if (GetPathName() != m_strPreviewFile && wxFileName::FileExists(GetPathName())) {
        SetLayerMediaFile(GetPathName(), wxString());
        m_strPreviewFile = GetPathName();
    }
    TakeMissingThumbnail();
    DataExchange(true);
    return true;
}

void CSelectFileDlg::EnableOk(bool enable)
{
    if (m_okButton)
        m_okButton->Enable(enable);
}

void CSelectFileDlg::SwitchMediaKind(int typeButtonId)
{
    // The selector that asks goes away with the switch: not while it is still calling.
    CallAfter([this, typeButtonId] {
        ApplySourceButton(typeButtonId);
        UpdateSourceButtons();
    });
}

void CSelectFileDlg::NavigateToFolder(const wxString& folder)
{
    if (m_fileCtrl && wxFileName::DirExists(folder))
        m_fileCtrl->SetDirectory(folder);
}

// Restores the preview switch, the filter and the folder from the settings file. Without a user
// data folder or a readable file, everything stays as it is.
void CSelectFileDlg::LoadViewState(int, const wxString& fileName, const wxString& defaultFolder, int source,
                                   bool keepSource)
{
    const wxString userData = Services().userDataFolder ? Services().userDataFolder() : wxString();
    if (userData.empty())
        return;
    MediaDialogState state;
    if (!ReadMediaDialogStateFile(userData + "V4/User Settings/" + fileName, state))
        return;
    if (!keepSource && m_templateId == kMediaTemplateVisual) {
        ApplySourceButton(kVisualButtons[state.source]);
        return;
    }
    (void)source;

    if (m_previewCheck) {
        m_previewCheck->SetValue(state.preview);
        SetProgramPreviewSetting(state.preview);
        if (GetPreviewWnd() && GetPreviewWnd()->GetHandle())
            GetPreviewWnd()->Show(state.preview);
    }

    // A stored number beyond the present list is dropped. Number 3 becomes index 2 for the
    // toolkit. While the dialog opens, the filter event is not bound yet, so m_nFilterIndex is set
    // here as well.
    if (state.filterIndex >= 1 && state.filterIndex <= static_cast<int>(m_entries.size())) {
        m_fileCtrl->SetFilterIndex(state.filterIndex - 1);
        SelectFilterIndex(state.filterIndex);
    }

    // A stored folder that has gone is replaced by the default one under the user data. If that is
    // missing too, the chooser stays where it is.
    wxString folder = state.folder;
    if (folder.empty() || !wxFileName::DirExists(folder))
        folder = userData + defaultFolder;
    if (wxFileName::DirExists(folder) && m_bNavigateToFolder)
        NavigateToFolder(folder);
}

// The cue's type and icon type choose the file, so each kind of medium can keep its own view.
// RunMediaDialog calls this only after OK; cancelling leaves the stored view unchanged.
void CSelectFileDlg::SaveViewState()
{
    const wxString userData = Services().userDataFolder ? Services().userDataFolder() : wxString();
    if (userData.empty() || !m_item)
        return;
    wxString fileName, code;
    GetMediaDialogStateTarget(m_item->GetCueType(), m_item->GetIconType(), fileName, code);
    WriteMediaDialogStateFile(userData + "V4/User Settings/" + fileName, code, GetProgramPreviewSetting(),
                              m_nFilterIndex, m_fileCtrl ? m_fileCtrl->GetDirectory() : wxString());
}

// ---------------------------------------------------------------- the cue's media chooser

std::unique_ptr<CMainItem> ChooseMediaForPage(int page, wxWindow* parent)
{
    // Pages without a case below get a text cue. The type decides the rest: page 4 makes a sound
    // cue, for which RunMediaDialog opens the soundtrack layer.
    int cueType = CueTypeText;
    switch (page) {
    case 2: cueType = CueTypeImage; break;
    case 3: cueType = CueTypeVideo; break;
    case 4: cueType = CueTypeSound; break;
    case 8: cueType = CueTypeAnimation; break;
    case 9: cueType = CueTypePowerPoint; break;
    default: break;
    }
    std::unique_ptr<CMainItem> work = CreateItemByCueType(cueType, true);
    if (!work)
        return nullptr;
    return ChooseMediaForCue(std::move(work), parent);
}

namespace {

// Runs the dialog for the working cue; after OK `paths` holds what was chosen and
// `fromSelector` tells that a selector chose it (and wrote it into the cue).
bool RunMediaDialog(CMainItem& work, bool allowMany, wxWindow* parent, std::vector<wxString>& paths,
                    bool& fromSelector)
{
    // Sound cues are edited on their soundtrack, all others on the foreground. An item that is not
    // a media cue has no data to look at, and then only allowMany decides about several files.
    auto* media = dynamic_cast<CMediaItem*>(&work);
    const int layer = media && media->GetCueType() == CueTypeSound ? kLayerSoundtrack : kLayerForeground;
    const CMediaData* data = media ? (layer == kLayerSoundtrack ? static_cast<const CMediaData*>(&media->Soundtrack)
                                                                : static_cast<const CMediaData*>(&media->Foreground))
                                   : nullptr;
    // A DVD source chooses one title.
    const bool many = allowMany && (!data || data->SourceType != kSourceDvd);
    // All three are empty: the dialog keeps the cue's own medium at the start and empties the
    // layer when the user switches to another kind.
    const wxString known[3];
    CSelectFileDlg dialog(&work, layer, known, many ? long(OFN_ALLOWMULTISELECT) : 0L, parent);
    if (dialog.DoModal() != wxID_OK)
        return false;
    dialog.SaveViewState();
    // Has to be asked while the dialog lives, since its destructor removes the selector.
    fromSelector = dialog.GetSelectorWindow() != nullptr;
    int position = 0;
    while (position >= 0) {
        wxString path;
        dialog.GetNextSelectedPath(path, position);
        if (!path.empty())
            paths.push_back(path);
    }
    return true;
}

// The cue of a single choice: the working cue itself when it took the choice with its
// marks, else a cue made from the chosen file.
std::unique_ptr<CMainItem> CueOfSingleChoice(std::unique_ptr<CMainItem> work, const wxString& path, bool fromSelector)
{
    // A new cue from the file would lose the In, Out and thumbnail marks set in the dialog. A
    // video cue whose foreground path equals the chosen path is therefore returned itself. Where
    // the path differs, the working cue is deleted and a new one is made.
    auto* media = dynamic_cast<CMediaItem*>(work.get());
    if (fromSelector || (media && IsVisualCueType(media->GetCueType()) && media->Foreground.Path == path) ||
        (media && media->GetCueType() == CueTypeSound && media->Soundtrack.Path == path))
        return work;
    return CreateMediaItemForFile(path);
}

} // namespace

// Takes over the cue. On cancel or an empty choice it is deleted and null returned; after OK the
// result may be another object than the one passed in.
std::unique_ptr<CMainItem> ChooseMediaForCue(std::unique_ptr<CMainItem> work, wxWindow* parent)
{
    std::vector<wxString> paths;
    bool fromSelector = false;
    if (!work || !RunMediaDialog(*work, false, parent, paths, fromSelector) || paths.empty())
        return nullptr;
    return CueOfSingleChoice(std::move(work), paths[0], fromSelector);
}

// Adds the chosen cues to the array and returns how many. The dialog works on a clone, so the
// template cue is not changed, even after a cancel.
int ChooseMediaForCues(const CMainItem& templ, bool allowMany, wxWindow* parent, CMainItemArray& chosen)
{
    std::unique_ptr<CMainItem> work = CloneItem(templ);
    std::vector<wxString> paths;
    bool fromSelector = false;
    if (!work || !RunMediaDialog(*work, allowMany, parent, paths, fromSelector) || paths.empty())
        return 0;
    // One path goes the single way to keep the marks made in the dialog.
    if (paths.size() == 1) {
        std::unique_ptr<CMainItem> cue = CueOfSingleChoice(std::move(work), paths[0], fromSelector);
        if (!cue)
            return 0;
        // The array holds a plain pointer, so the cue's ownership is given up here.
        chosen.Add(cue.release());
        return 1;
    }
    wxBusyCursor wait;
    // Several files are made from the untouched template cue, not from the clone, so marks set in
    // the dialog do not spread to them.
    return CreateItemsForChosenFiles(templ, paths, chosen);
}
