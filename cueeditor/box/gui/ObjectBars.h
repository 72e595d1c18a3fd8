// The object bars of the cue properties box: under the play-order tree of the Foreground
// page, a bar for text, lyric and Bible cues with the page and stanza operations of that
// kind. Each works on the box's copy and tells the box that the pages changed. The lyric
// and Bible bars' drop-down menus are made each time they open, with the song's stanzas
// or the neighbouring verses, whose texts show as floating tips beside the pointer.
#pragma once

#include "controls/gui/FloatingToolTip.h"
#include "cueeditor/bars/gui/BaseBar.h"

#include <map>
#include <memory>

class CBibleItem;
class CLyricItem;
class CMediaItem;
class CTextItem;
class wxAuiToolBar;
class wxAuiToolBarEvent;
class wxMenu;
class wxMenuEvent;
struct CueEditContext;

// A menu entry with a floating tip of its own, shown beside the pointer while the entry
// is highlighted (GTK gives no rectangles of menu entries).
class CToolTipControl {
public:
    CToolTipControl(int id, const wxString& tip) : m_id(id), m_tip(tip) {}
    ~CToolTipControl() { m_window.Destroy(); }
    CToolTipControl(const CToolTipControl&) = delete;
    CToolTipControl& operator=(const CToolTipControl&) = delete;

    void OnSetSelected(bool selected, wxWindow* owner);
    int GetId() const { return m_id; }
    const wxString& GetTip() const { return m_tip; }
    bool IsTipShown() const { return m_window.IsTipShown(); }

private:
    int m_id;
    wxString m_tip;
    CFloatingToolTip m_window;
};

class CObjectBar : public CBaseBar {
public:
    CObjectBar(wxWindow* parent, CueEditContext* context);
    ~CObjectBar() override;

    wxAuiToolBar* GetToolBar() const { return m_bar; }
    virtual bool IsCommandEnabled(int id) const = 0;
    virtual void RunCommand(int id) = 0;
    // The drop-down menu of a button as it would open now; null for a plain button.
    virtual std::unique_ptr<wxMenu> BuildMenu(int) { return nullptr; }
    virtual bool HasMenu(int) const { return false; }
    // The tip entries of the last menu built, by id.
    const std::map<int, std::unique_ptr<CToolTipControl>>& GetTipControls() const { return m_tips; }
    void UpdateButtons();

protected:
    // The tool bar with its title and buttons (0 separator); `dropDown` marks split buttons.
    void Build(unsigned title, const std::vector<int>& buttons, const std::vector<int>& dropDown);
    // The pages changed: 0x801, or 0x841 with the caption.
    void NotifyBox(bool caption);
    // The box's preview gives the text typed in place to the copy first.
    void NotifyBeforeChange();
    CToolTipControl* AddTipEntry(wxMenu& menu, int id, const wxString& caption, const wxString& tip);
    bool Ask(unsigned question);

    CueEditContext* m_context;
    wxAuiToolBar* m_bar = nullptr;
    std::map<int, std::unique_ptr<CToolTipControl>> m_tips;

private:
    void OnTool(wxCommandEvent& event);
    void OnDropDown(wxAuiToolBarEvent& event);
    void OnHighlight(wxMenuEvent& event);
    void ShowMenu(int id);
};

class CObjectBarText : public CObjectBar {
public:
    enum : int { kAdd = 1922, kRemove = 33325, kAddCommand = 40000 };
    CObjectBarText(wxWindow* parent, CueEditContext* context);
    bool IsCommandEnabled(int id) const override;
    void RunCommand(int id) override;
};

class CObjectBarLyric : public CObjectBar {
public:
    CObjectBarLyric(wxWindow* parent, CueEditContext* context);
    bool IsCommandEnabled(int id) const override;
    void RunCommand(int id) override;
    std::unique_ptr<wxMenu> BuildMenu(int id) override;
    bool HasMenu(int id) const override { return id == 40108; }

private:
    CLyricItem* Song() const;
};

class CObjectBarBible : public CObjectBar {
public:
    CObjectBarBible(wxWindow* parent, CueEditContext* context);
    bool IsCommandEnabled(int id) const override;
    void RunCommand(int id) override;
    std::unique_ptr<wxMenu> BuildMenu(int id) override;
    bool HasMenu(int id) const override { return id == 40110; }

private:
    CBibleItem* Bible() const;
    // The text of one verse of the cue's version and book; empty when it cannot be read.
    wxString VerseText(int chapter, int verse) const;
    int LastVerseOfChapter(int chapter) const;
    void AddNeighbourVerse(bool next);
};

// The bar for the copy's kind on the Foreground page: text, lyric or Bible; none for
// other cues.
CObjectBar* CreateObjectBar(wxWindow* parent, CueEditContext* context);
