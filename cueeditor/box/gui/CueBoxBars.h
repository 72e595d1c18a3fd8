// The bars the cue properties box makes for its current page: the content tool bar over
// the bar place of the Foreground, Background, Soundtrack and Command pages (the Cue
// page's bars live on its own page window), the object bar under the play-order tree of
// the Foreground page for text, lyric and Bible cues, and the Bible version combo above
// the tree. It also runs the content bars' commands that need the box: outside editing,
// reloading the medium, saving the song and its sync-service data.
#pragma once

#include "decks/BiblePassage.h"

#include <memory>

class CBaseBar;
class CBibleVersionComboBox;
class CContentToolBar;
class CContentToolBarControl;
class CCuePropertiesDialog2;
class CObjectBar;
class wxCommandEvent;
class wxUpdateUIEvent;
class wxWindow;
struct CueEditContext;

// Messages of a bar that could not be made.
enum : unsigned { kErrorCreatingDialog = 67721, kErrorCreatingBG = 67722, kErrorCreatingST = 67723 };

class CCueBoxBars {
public:
    // barPlace: the place over which the page's content tool bar lies; column: the left
    // column with the play-order tree.
    CCueBoxBars(CCuePropertiesDialog2& box, CueEditContext& context, wxWindow* barPlace, wxWindow* column);
    ~CCueBoxBars();
    CCueBoxBars(const CCueBoxBars&) = delete;
    CCueBoxBars& operator=(const CCueBoxBars&) = delete;

    // The bars of the current page shown anew (a full refresh). Bars are made once and
    // kept hidden while no page shows them: making them is most of a page switch's time.
    void Rebuild();
    // The room the page and command bars need over the preview, at their natural sizes
    // (the bars are made for it, hidden, once).
    wxSize NaturalSize();
    // The existing bars filled again (a light refresh).
    void Refill();
    void Release();

    CContentToolBar* GetPageBar() const { return m_pageBar; }
    CContentToolBarControl* GetControlBar() const { return m_controlBar; }
    CObjectBar* GetObjectBar() const { return m_objectBar; }
    CBibleVersionComboBox* GetVersionCombo() const { return m_versions; }

    bool IsCommandEnabled(int id) const;
    void RunCommand(int id);
    // Another Bible version chosen in the combo.
    void OnVersionChosen();
    // A passage typed or chosen in the Bible cue's foreground combo.
    bool TakeTypedPassage(const wxString& text);

private:
    void HideBars();
    CContentToolBar* PageBar(int page, int type);
    CContentToolBarControl* ControlBar();
    CObjectBar* ObjectBar();
    void UpdateVersionCombo();
    void OnCommand(wxCommandEvent& event);
    void OnUpdate(wxUpdateUIEvent& event);

    CCuePropertiesDialog2& m_box;
    CueEditContext& m_context;
    wxWindow* m_place;
    wxWindow* m_column;
    CContentToolBar* m_pageBar = nullptr;
    CContentToolBarControl* m_controlBar = nullptr;
    CObjectBar* m_objectBar = nullptr;
    CBibleVersionComboBox* m_versions = nullptr;
    // Kept bars: foreground (modes 0 and 1), background, soundtrack; the Command page's
    // control bar; the object bars of text, lyric and Bible cues.
    CContentToolBar* m_keptPageBars[4] = {};
    CContentToolBarControl* m_keptControlBar = nullptr;
    CObjectBar* m_keptObjectBars[3] = {};
    CBibleBookList m_books;
    bool m_filling = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
