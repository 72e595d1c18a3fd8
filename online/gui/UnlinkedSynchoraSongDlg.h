// "Unlinked Synchora Song": a song of the Synchora service that no library song is linked
// to yet. The service's song on the left; in the middle the library song the operator
// picks in the song finder on the right, with a preview of its slides or the text of its
// stanzas. The operator links the two, makes a new library song with the new-song wizard,
// skips the song, ignores it for good, or stops the import.
#pragma once

#include "controls/gui/BaseDialog.h"
#include "frame/gui/SelectEngine.h"

#include <memory>

class CLyricItem;
class CPageSongFinder;
class CSynchoraSong;
class wxButton;
class wxListBox;
class wxTextCtrl;
class wxToggleButton;

class CUnlinkedSynchoraSongDlg : public CBaseDialog, protected CSelectEngine {
public:
    enum {
        IDD = 606, IDC_LIBRARY_TITLE = 1000, IDC_LIBRARY_ID = 1001, IDC_SERVICE_TITLE = 1002,
        IDC_SERVICE_ID = 1003, IDC_STANZAS = 1041, IDC_TEXT_VIEW_BUTTON = 1088, IDC_PREVIEW_BUTTON = 1089,
        IDC_TEXT_VIEW = 1118, IDC_NEW = 1297, IDC_FINDER_PLACE = 1848, IDC_SERVICE_LYRICS = 2121,
        IDC_SERVICE_DETAILS = 2122, IDC_LIBRARY_DETAILS = 2123,
        // Buttons and results.
        IDC_LINK = 1, IDC_CANCEL = 2, IDC_SKIP = 4, IDC_IGNORE = 5,
    };

    // Neither the record nor the offered song is owned; the preview shows a copy of the
    // offered song until a library song is picked.
    CUnlinkedSynchoraSongDlg(const CSynchoraSong* record, CLyricItem* offered, wxWindow* parent);
    ~CUnlinkedSynchoraSongDlg() override;
    // 1 Link, 2 Cancel, 4 Skip (also after a new song was made), 5 Ignore.
    int DoModal() { return ShowModal(); }

    // The finder's selection changed: its first selected row becomes the library song.
    void OnLibrarySongPicked();
    // "C": the stanza text instead of the slide preview; "P": the slide preview.
    void ShowTextView();
    void ShowSlidePreview();
    void OnStanzaClicked();
    // "New...": the new-song wizard on a copy of the offered song.
    void OnNewSong();

    // The library record of the picked song, -1 before one was picked.
    int GetChosenRecord() const { return m_chosenRecord; }
    CLyricItem* GetPreviewSong() const { return m_item.get(); }
    CPageSongFinder* GetFinder() const { return m_finder; }
    wxTextCtrl* GetTextView() const { return m_textView; }
    wxListBox* GetStanzaList() const { return m_stanzaList; }

    // The preview engine's item is the dialog's song.
    CMainItem* GetItem() override;

private:
    void ShowSelectedStanza();
    wxTextCtrl* Field(int id) const;

    const CSynchoraSong* m_record;
    CLyricItem* m_offered;
    std::unique_ptr<CLyricItem> m_item;
    CPageSongFinder* m_finder = nullptr;
    wxListBox* m_stanzaList = nullptr;
    wxTextCtrl* m_textView = nullptr;
    wxWindow* m_previewFrame = nullptr;
    wxToggleButton* m_textViewButton = nullptr;
    wxToggleButton* m_previewButton = nullptr;
    wxButton* m_link = nullptr;
    int m_chosenRecord = -1;
};
