// The slide import wizard ("Import Slides": Select Slides, Add Song Data, Add Lyrics and
// the result) and the lyric import ("Import Song": Add Song Data, Add Lyrics), one page
// at a time over the frame's placeholder; the progress dialog of slide reading and cue
// making; the entry points the program calls.
#pragma once

#include "controls/gui/ProgressDisplays.h"
#include "impex/slides/SlideImportRules.h"
#include "impex/slides/SlidePresentation.h"
#include "platform/gui/DialogOwner.h"

#include <wx/dialog.h>
#include <wx/timer.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CChildTemplateDialog;
class CContentListBox;
class CMainItem;
class CPlayOrderTreeCtrl;
class CTabCheckListBox;
class wxBitmapButton;
class wxButton;
class wxCheckBox;
class wxCheckListBox;
class wxChoice;
class wxGauge;
class wxPGProperty;
class wxPropertyGrid;
class wxPropertyGridEvent;
class wxPropertyGridManager;
class wxSpinButton;
class wxStaticBitmap;
class wxStaticText;
class wxTextCtrl;

// The progress dialog (629) while slides are read or converted.
class CSlideImportStatusBar : public COwnerPlaced<wxDialog> {
public:
    enum { IDD = 629, IDC_PROGRESS = 2194, IDC_PERCENT = 2195, IDC_PERCENT_SIGN = 2196, IDC_STEP_TEXT = 2197 };
    CSlideImportStatusBar(wxWindow* owner, const wxString& stepText, int total);
    void SetStepText(const wxString& text) { m_stepText = text; }
    void SetRange(int total);
    void SetStep(int step) { m_step = step; }
    void UpdateProgress();
    wxString GetPercentText() const;
    int GetTotal() const { return m_total; }

private:
    wxString m_stepText;
    int m_total = 0;
    int m_step = 0;
    wxGauge* m_gauge = nullptr;
    wxStaticText* m_percent = nullptr;
    wxStaticText* m_step_text = nullptr;
};

class CSlideGraphicDialog;
class CSlideTextDialog;
class SlideLyricDialog;

// The frame (621): shows one page at a time over the placeholder 1188.
class SlideImport : public COwnerPlaced<wxDialog> {
public:
    enum { IDD = 621, IDC_PLACEHOLDER = 1188 };
    SlideImport(wxWindow* parent, const wxString& sourcePath);
    ~SlideImport() override;

    // Builds the pages and shows the first (the frame's initialisation).
    virtual void Init();
    void ShowPage(int index);
    virtual void Navigate(int code);
    void ShowPageForStep(int step);
    int GetCurrentPage() const { return m_current; }
    CSlideImportPage* GetPage(int index) const;
    int GetPageCount() const { return int(m_factories.size()); }
    const wxFont& GetTitleFont() const { return m_titleFont; }
    const wxString& GetSourcePath() const { return m_sourcePath; }
    bool IsSlideMode() const { return m_slideMode; }
    // Ends the modal run (Cancel on a page, OK on the result page).
    void Finish(int code);
    // The library record an Import of this run saved although no script took its cue
    // (-1: none); the next Import saves over it.
    int GetSavedSongRecord() const { return m_savedSongRecord; }
    void SetSavedSongRecord(int record) { m_savedSongRecord = record; }

    CSlideGraphicDialog* GetGraphicPage() const;
    CSlideTextDialog* GetTextPage() const;
    SlideLyricDialog* GetLyricPage() const;

protected:
    using PageFactory = std::function<CSlideImportPage*(wxWindow* parent)>;
    void AddPage(PageFactory factory) { m_factories.push_back(std::move(factory)); m_pages.push_back(nullptr); }
    void CreateTitleFont();
    void Restart();
    template <class Page>
    Page* FindPage() const;

    bool m_slideMode = true;
    std::vector<PageFactory> m_factories;
    std::vector<CSlideImportPage*> m_pages;
    int m_current = -1;
    wxFont m_titleFont;
    wxString m_sourcePath;
    wxWindow* m_placeholder = nullptr;
    int m_savedSongRecord = -1;
};

// "Import Song": the song pages over a pasted or dropped text.
class CLyricImport : public SlideImport {
public:
    explicit CLyricImport(wxWindow* parent);
    void Init() override;
    void Navigate(int code) override;
};

// Page 0 of the slide import: the slides of the presentation and what they become.
class CSlideGraphicDialog : public CSlideImportPage {
public:
    enum { IDD = 623, IDC_CAPTION = 2138, IDC_SOURCE = 2139, IDC_SLIDES = 1672, IDC_CHECK_ALL = 2140,
           IDC_UNCHECK_ALL = 1284, IDC_PREVIEW = 2150, IDC_FIRST = 2168, IDC_PREVIOUS = 2171, IDC_NEXT_SLIDE = 2151,
           IDC_LAST = 2147, IDC_BROWSE_FILE = 2153, IDC_BROWSE_FOLDER = 2144, IDC_CUE_TYPE = 2172,
           IDC_CUE_TYPE_LABEL = 2184, IDC_PAGINATION = 2173, IDC_PAGINATION_LABEL = 2174,
           IDC_BACKGROUNDS = 1796, IDC_FOLDER_NOTE = 2175, IDC_FOLDER_NAME_LABEL = 2180, IDC_FOLDER_NAME = 2176,
           IDC_PLACE_LABEL = 2177, IDC_PLACE = 2179, IDC_GALLERY = 1002, IDC_HELP = 2143, IDC_BACK = 2142,
           IDC_NEXT = 1, IDC_CANCEL = 2 };
    enum CueType { kGraphic = 0, kText = 1, kLyric = 2 };
    CSlideGraphicDialog(SlideImport* wizard);
    ~CSlideGraphicDialog() override;

    // False (with 817 or the missing-LibreOffice message shown) when it cannot be read.
    bool LoadPresentation(const wxString& path);
    void OnNext();
    void UncheckAll();
    void CheckAll();
    void SetChecked(int index, bool check);
    void SelectSlide(int index);
    void SetCueType(int type);
    int GetCueType() const;
    void SetPagination(bool singleCue);
    void SetConvertBackgrounds(bool on);
    void SetFolderName(const wxString& name);
    void SetPlaceFolder(const wxString& folder);
    void UpdateCounts();

    bool IsLoaded() const { return m_loaded; }
    CSlidePresentation& GetPresentation() { return m_presentation; }
    CTabCheckListBox* GetSlideList() const { return m_slides; }
    wxButton* GetNextButton() const { return m_next; }
    wxButton* GetCheckAllButton() const { return m_checkAll; }
    wxButton* GetUncheckAllButton() const { return m_uncheckAll; }
    wxStaticBitmap* GetPreview() const { return m_preview; }
    CChildTemplateDialog* GetGallery() const { return m_gallery; }
    const wxString& GetPlaceFolder() const { return m_placeFolder; }
    CMainItem* GetSample(int cueType) const { return m_samples[size_t(cueType)].get(); }

private:
    void UpdateCueTypeControls();
    // Nothing is loaded any more: the list and the preview are emptied.
    void ForgetPresentation();
    void ShowPreview();
    void MakeThumbnails();
    // Makes the pictures of the checked slides; returns the base of their names, empty
    // when the folder could not be made.
    wxString MakeSlidePictures(int kind, const wxString& folder, CSlideImportStatusBar* progress);
    bool MakeFolder(wxString& folder);
    bool IsChecked(int index) const;
    wxString TemplateOf(int cueType) const;
    // False when no cue was made.
    bool RunJob(int command, SlideConversionJob& job, CSlideImportStatusBar& progress);

    SlideImport* m_wizard;
    CSlidePresentation m_presentation;
    bool m_loaded = false;
    wxString m_folderName;
    wxString m_placeFolder;
    wxString m_baseName;
    std::array<std::unique_ptr<CMainItem>, 3> m_samples;
    CChildTemplateDialog* m_gallery = nullptr;
    // The size the preview was last drawn at.
    wxSize m_previewSize;
    // The "Apply Template?" switch as it was before the page turned the question off.
    int32_t m_savedTemplateWarningOff = 0;
    wxTextCtrl* m_source = nullptr;
    CTabCheckListBox* m_slides = nullptr;
    wxButton* m_checkAll = nullptr;
    wxButton* m_uncheckAll = nullptr;
    wxStaticBitmap* m_preview = nullptr;
    wxButton* m_first = nullptr;
    wxButton* m_previous = nullptr;
    wxButton* m_nextSlide = nullptr;
    wxButton* m_last = nullptr;
    wxChoice* m_cueType = nullptr;
    wxStaticText* m_cueTypeLabel = nullptr;
    wxChoice* m_pagination = nullptr;
    wxStaticText* m_paginationLabel = nullptr;
    wxCheckBox* m_backgrounds = nullptr;
    std::vector<wxWindow*> m_folderControls;
    wxTextCtrl* m_folderEdit = nullptr;
    wxTextCtrl* m_placeEdit = nullptr;
    wxButton* m_next = nullptr;
};

// "Add Song Data": the song's record fields and groups.
class CSlideTextDialog : public CSlideImportPage {
public:
    enum { IDD = 622, IDC_CAPTION = 2137, IDC_GROUPS_CAPTION = 2167, IDC_TEXT = 2139, IDC_NOTE = 1001,
           IDC_GROUP_MANAGER = 2153, IDC_GRID = 2155, IDC_GROUPS = 2188, IDC_HELP = 2151, IDC_BACK = 2134,
           IDC_NEXT = 1, IDC_CANCEL = 2 };
    explicit CSlideTextDialog(SlideImport* wizard, bool songGiven = false);
    ~CSlideTextDialog() override;
    void OnActivatePage() override;
    void ClearFields();
    void FillGroups();
    // The in-place button of a field: the selection of the converted text goes in.
    void PasteSelection(int field);
    // "Next >": false when the page stays.
    bool OnNext();
    void FillSong();

    SongDataFields& Fields() { return m_fields; }
    wxTextCtrl* GetTextEdit() const { return m_text; }
    wxPropertyGrid* GetGrid() const { return m_grid; }
    wxPropertyGridManager* GetGridManager() const { return m_gridManager; }
    wxCheckListBox* GetGroupList() const { return m_groups; }
    // Shows the fields in the grid again.
    void ShowFields();

private:
    wxString* FieldString(int field);
    void StoreGrid();

    SlideImport* m_wizard;
    bool m_songGiven;
    // A "Next >" of this run made the current song, from this lyric text.
    bool m_songMade = false;
    wxString m_songText;
    wxString m_songTemplate;
    SongDataFields m_fields;
    wxTextCtrl* m_text = nullptr;
    wxPropertyGridManager* m_gridManager = nullptr;
    wxPropertyGrid* m_grid = nullptr;
    wxCheckListBox* m_groups = nullptr;
};

// "Add Lyrics": stanzas tagged from the text and the play order.
class SlideLyricDialog : public CSlideImportPage {
public:
    enum { IDD = 624, IDC_CAPTION = 2152, IDC_PLAY_ORDER_CAPTION = 2161, IDC_TEXT = 2139, IDC_VERSE = 2123,
           IDC_CHORUS = 2124, IDC_BRIDGE = 2125, IDC_ENDING = 2144, IDC_OTHER = 2145, IDC_VERSE_NUMBER = 2128,
           IDC_CHORUS_NUMBER = 2148, IDC_BRIDGE_NUMBER = 1015, IDC_ENDING_NUMBER = 1016, IDC_OTHER_NUMBER = 2157,
           IDC_OTHER_KIND = 2189, IDC_RESTORE = 2129, IDC_CONTENTS = 2194, IDC_TREE = 2192, IDC_ADD = 1279,
           IDC_REMOVE = 2149, IDC_DELETE_ALL = 1074, IDC_HELP = 2151, IDC_BACK = 2134, IDC_IMPORT = 1,
           IDC_CANCEL = 2 };
    explicit SlideLyricDialog(SlideImport* wizard);
    ~SlideLyricDialog() override;
    void OnActivatePage() override;
    void ResetTags();
    void Restore();
    // A stanza button: 0..3 the fixed kinds, 4 "Other".
    void TagStanza(int button);
    void SelectOtherKind(int index);
    void InsertIntoPlayOrder(int position);
    void AddSelected();
    void RemoveSelected();
    void DeleteAll();
    // "Import": false when the page stays.
    bool OnImport();
    void UpdateButtons();

    wxTextCtrl* GetTextEdit() const { return m_text; }
    wxTextCtrl* GetNumber(int button) const { return m_numbers[size_t(button)]; }
    wxChoice* GetOtherKind() const { return m_otherKind; }
    CContentListBox* GetContents() const { return m_contents; }
    CPlayOrderTreeCtrl* GetTree() const { return m_tree; }
    CLyricTagger& GetTagger() { return m_tagger; }
    wxButton* GetAddButton() const { return m_add; }
    wxButton* GetRemoveButton() const { return m_remove; }
    wxButton* GetDeleteAllButton() const { return m_deleteAll; }

private:
    // Writes a stanza number into its edit and keeps the arrows beside it in step.
    void SetNumber(size_t button, int number);
    void RefillContents();
    void Reload();
    void Clear();

    SlideImport* m_wizard;
    CLyricTagger m_tagger;
    int m_contentsSelection = -1;
    wxTextCtrl* m_text = nullptr;
    std::array<wxTextCtrl*, 5> m_numbers{};
    std::array<wxSpinButton*, 5> m_spins{};
    wxChoice* m_otherKind = nullptr;
    CContentListBox* m_contents = nullptr;
    CPlayOrderTreeCtrl* m_tree = nullptr;
    wxButton* m_add = nullptr;
    wxButton* m_remove = nullptr;
    wxButton* m_deleteAll = nullptr;
    wxTimer m_timer;
};

// "PowerPoint files" (".ppt", ".pps", ".pptx", ".ppsx" and ".odp"); false when cancelled.
bool PickPresentationFile(wxWindow* owner, wxString& path);
// Runs the slide import on the presentation (asks for one when the path is empty).
void RunSlideImport(wxWindow* parent, const wxString& path);
// Runs "Import Song" on the text; false (nothing shown) for tagged song text.
bool RunLyricImport(wxWindow* parent, const wxString& text);
// The song library's slide import: song mode for the run.
void RunSlideImportAsLyrics(wxWindow* parent);

// How the wizards run (tests drive them modelessly); the default runs them modally.
struct SlideImportRunners {
    std::function<int(SlideImport& wizard)> run;
    // Stands in for the file dialog of a run without a path.
    std::function<bool(wxWindow* owner, wxString& path)> pickFile;
};
SlideImportRunners& GetSlideImportRunners();
