// The missing-media dialogs: the notice that cues of a document use files that were not
// found ("Missing Media"), and the question for one missing file of one layer of one cue
// ("Replace Media File?" with a file of the same name found elsewhere, "Missing Media
// File" without one).
#pragma once

#include "model/MissingMedia.h"
#include "platform/gui/DialogOwner.h"

#include <wx/dialog.h>

#include <functional>
#include <memory>

class CMediaItem;
class wxButton;
class wxCheckBox;
class wxSizer;
class wxStaticText;
class wxTextCtrl;
struct MissingMediaState;

// The notice: its prompt (control 1179), and the two search options it reads on
// construction and writes back on "&Find Missing Files".
class CMissingMediaDialog : public COwnerPlaced<wxDialog> {
public:
    // Template 131 for scripts and decks, 23003 for songs.
    CMissingMediaDialog(int templateId, wxWindow* parent, int& includeOtherDrives, int& promptBeforeReplace);

    void FormatPrompt(int count, unsigned singularId, unsigned pluralId, const wxString& document);
    bool TransferDataFromWindow() override;

    int GetTemplateId() const { return m_templateId; }
    wxString GetPrompt() const;

private:
    int m_templateId;
    int& m_includeOtherDrives;
    int& m_promptBeforeReplace;
    wxStaticText* m_prompt = nullptr;
    wxCheckBox* m_otherDrives = nullptr;
    wxCheckBox* m_promptReplace = nullptr;
};

// The preview of the candidate (the select engine of the media dialogs), made by the
// application over the dialog's preview frame 1011 and its transport buttons.
class IMissingMediaPreview {
public:
    virtual ~IMissingMediaPreview() = default;
    virtual void Reload() = 0;
    virtual void DataExchange(bool save) = 0;
};
using MissingMediaPreviewFactory =
    std::function<std::unique_ptr<IMissingMediaPreview>(wxWindow* host, CMediaItem& cue, int layer)>;
void SetMissingMediaPreviewFactory(MissingMediaPreviewFactory factory);

// One missing file. The cue is a working copy: the candidate is tried on it for the
// preview, and every ending but "&Replace" takes the missing path back.
class CMissingMediaFileDialog : public COwnerPlaced<wxDialog> {
public:
    // Template 186 when a candidate was found, 411 when not. Layer 0 background,
    // 1 foreground, 2 soundtrack.
    CMissingMediaFileDialog(int templateId, CMediaItem& cue, int layer, MissingMediaState& state, wxWindow* parent);
    ~CMissingMediaFileDialog() override;

    // Set by the caller before the dialog shows.
    void SetCandidate(const wxString& path) { m_candidate = path; }
    // The initialisation (ShowModal runs it first): tentative assignment, buttons.
    void InitializeDialog();
    int ShowModal() override;

    // The buttons.
    void OnReplace();
    void OnBrowse();
    void OnSkip();
    void OnCancelSearch();
    void OnDeleteTemplate();

    const wxString& GetMissingPath() const { return m_missing; }
    const wxString& GetCandidate() const { return m_candidate; }
    wxString GetUsageText() const;
    // Where a failed template delete is reported; tests answer instead of a box.
    std::function<void(const wxString& reason)> ShowError;

private:
    wxSizer* BuildPreviewArea();
    void Finish(int result);
    void ShowCandidate();
    void UndoTentative();

    int m_templateId;
    CMediaItem& m_cue;
    int m_layer;
    MissingMediaState& m_state;
    wxString m_missing;
    wxString m_candidate;
    bool m_initialized = false;
    std::unique_ptr<IMissingMediaPreview> m_preview;
    wxTextCtrl* m_missingEdit = nullptr;
    wxTextCtrl* m_usageEdit = nullptr;
    wxTextCtrl* m_folderEdit = nullptr;
    wxCheckBox* m_noPrompt = nullptr;
    wxButton* m_replace = nullptr;
    wxButton* m_cancel = nullptr;
    wxButton* m_deleteTemplate = nullptr;
};

// Shows the file dialog for the missing-media search (template 186 with a candidate, 411
// without) and returns its result.
int AskForMissingFile(MissingMediaState& state, CMediaItem& cue, int layer, const wxString& candidate,
                      wxWindow* parent);
