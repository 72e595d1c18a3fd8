// "Reconcile Lyric Cue": a lyric cue beside its song's library record (name, created,
// modified, which is more recent), with Refresh (the cue takes the record), Update (the
// record takes the cue), Add (the cue becomes a new song) and Ignore, and the box that
// makes the answer hold for the rest of the pass. One dialog serves a whole pass; its
// window is built the first time a cue is shown (most passes never show one).
#pragma once

#include "library/UpdateLyricDialog.h"
#include "dialogs/library/SongRecordDialogs.h"

#include <wx/dialog.h>
#include <wx/weakref.h>

#include <memory>

class wxButton;
class wxCheckBox;
class wxStaticBox;
class wxStaticText;

class CUpdateLyricDialogWnd : public CUpdateLyricDialog {
public:
    enum : int {
        IDC_CUE_NEWER = 1905, IDC_CUE_NAME = 1906, IDC_MESSAGE = 1907, IDC_CUE_MODIFIED = 1908, IDC_NOTE = 1909,
        IDC_RECORD_NEWER = 1910, IDC_RECORD_NAME = 1911, IDC_RECORD_MODIFIED = 1912, IDC_RECORD_GROUP = 1913,
        IDC_CUE_CREATED = 1914, IDC_REFRESH = 1915, IDC_PROCESS_ALL = 1916, IDC_UPDATE = 1919, IDC_ADD = 1920,
        IDC_RECORD_CREATED = 1890,
    };
    // templateId: 510 or 22987 (the same layout); location: where the cues are.
    CUpdateLyricDialogWnd(wxWindow* parent, int templateId, const wxString& location);
    ~CUpdateLyricDialogWnd() override;
    CUpdateLyricDialogWnd(const CUpdateLyricDialogWnd&) = delete;
    CUpdateLyricDialogWnd& operator=(const CUpdateLyricDialogWnd&) = delete;

    bool RunModal() override;
    void EndModal(bool changed) override;
    bool PromptSaveToLibrary(CLyricItem& cue, bool makeUniqueId) override;

    int GetTemplateId() const { return m_templateId; }
    // The button that is the default for the cue shown (for the tests).
    wxButton* GetDefaultButton() const { return m_default; }
    // The window once a cue was shown; null before.
    wxDialog* GetWindow() const { return m_window.get(); }

private:
    void BuildWindow();
    // Fills the two sides from CueSong and LibrarySong.
    void ShowCue();
    void OnButton(int answer);

    wxWindow* m_parent;
    int m_templateId;
    // Gone with its parent, should that close first.
    wxWeakRef<wxDialog> m_window;
    bool m_shown = false;
    std::unique_ptr<CCreateNewSongDialog> m_newSong;
    wxStaticText* m_message = nullptr;
    wxStaticText* m_cueNewer = nullptr;
    wxStaticText* m_recordNewer = nullptr;
    wxStaticText* m_cueName = nullptr;
    wxStaticText* m_recordName = nullptr;
    wxStaticText* m_cueCreated = nullptr;
    wxStaticText* m_cueModified = nullptr;
    wxStaticText* m_recordCreated = nullptr;
    wxStaticText* m_recordModified = nullptr;
    wxStaticText* m_note = nullptr;
    wxStaticBox* m_recordBox = nullptr;
    wxCheckBox* m_processAll = nullptr;
    wxButton* m_refresh = nullptr;
    wxButton* m_update = nullptr;
    wxButton* m_add = nullptr;
    wxButton* m_ignore = nullptr;
    wxButton* m_default = nullptr;
};
