// "New Song from Synchora": the new-song wizard's lyrics page for a song of the Synchora
// service. The service's lyrics come as one text; the operator selects a block and tags
// it as the next Verse, Chorus, Bridge, Ending or other stanza, which moves it into the
// song's stanza list. Untagged text is dropped.
#pragma once

#include "controls/gui/BaseDialog.h"
#include "model/Verse.h"

#include <array>

class wxChoice;
class wxTextCtrl;

inline constexpr unsigned kSynchoraAddLyricPage = 613;

class CSynchoraAddLyric : public CBasePage {
public:
    CSynchoraAddLyric(wxWindow* parent, CVerseArray10WithText* stanzas);

    // The service's lyrics, before the page is first shown.
    void SetLyricsText(const wxString& text) { m_lyrics = text; }
    // The page's set-up: the text as it was at the start, the fields into the controls.
    void InitPage();
    // Tags the selection: type 0 Verse to 3 Ending, -1 the chosen Other type.
    void TagSelection(int button);
    void Restore();
    void OnOtherTypeChanged();
    // False (the page stays) on a bad number or without a stanza.
    bool OnWizardNext();

    // The controls into the fields; false with the range message for a number outside 1
    // to 255.
    bool ReadFields();
    void WriteFields();

    wxTextCtrl* GetLyricsControl() const { return m_lyricsCtrl; }
    wxChoice* GetOtherList() const { return m_otherList; }
    wxTextCtrl* GetNumberControl(int type) const;
    int GetNumber(int type) const;

private:
    CVerseArray10WithText* m_stanzas;
    // Verse, Chorus, Bridge and Ending; then the Other numbers of types 4 to 11 (room for
    // eleven).
    std::array<int, 4> m_numbers{1, 1, 1, 1};
    std::array<int, 11> m_otherNumbers{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    int m_otherIndex = 0;
    wxString m_lyrics;
    wxString m_startText;
    std::array<wxTextCtrl*, 4> m_numberCtrls{};
    wxTextCtrl* m_otherNumberCtrl = nullptr;
    wxChoice* m_otherList = nullptr;
    wxTextCtrl* m_lyricsCtrl = nullptr;
};
