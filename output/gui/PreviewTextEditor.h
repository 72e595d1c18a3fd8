// The text editor that the edit-on-preview and stage layout windows lay over the region
// they edit: a child window over a text control of its own, drawn exactly where the
// output draws the text (the whole output page at the picture's width, moved so the
// region lies under the window), over the composed picture that the host leaves the
// region's text out of. Typing, the caret keys, clipboard and undo act on the control;
// every change is told to the host as a text notice (kMsgTextNotice) with the control's
// codes: 1 changed, 2 focus, 3 selection, 4 click, 5 typing, 6 Backspace at the very
// start, 7 Delete at the very end.
#pragma once

#include "editor/TextControl.h"

#include <wx/window.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

typedef struct _cairo cairo_t;

class CPreviewTextEditor : public wxWindow {
public:
    // Paints what lies under the editor (cairo in the editor's coordinates).
    using BackgroundPainter = std::function<void(cairo_t* cr, const wxRect& editorInHost)>;

    CPreviewTextEditor(wxWindow* host, const wxRect& rect, int id, bool editable);
    ~CPreviewTextEditor() override;

    CTextControl& Control() { return m_control; }
    void SetBackgroundPainter(BackgroundPainter painter) { m_background = std::move(painter); }
    // The output page's width in pixels and where its top left lies in the editor.
    void SetPage(int widthPx, const wxPoint& origin);
    // The control's own page is drawn over the page width (the stage body), not the
    // output's 12000-wide page.
    void SetOwnPage(bool own) { m_ownPage = own; }
    // Zoom in percent (text-control message 2030).
    void SetZoom(int zoom) { m_zoom = zoom; }
    int GetZoom() const { return m_zoom; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool IsReadOnly() const { return m_readOnly; }
    void SetBusy(bool busy) { m_busy = busy; }
    bool IsBusy() const { return m_busy; }
    // Redrawing off and on (nested).
    void SetRedraw(bool on);
    // Takes the host's picture colour as the background (flag 4), or the normal view.
    void SetBackgroundColourView(std::optional<wxColour> colour) { m_fill = colour; Refresh(false); }

    // Editing, each followed by the change notice unless busy.
    void InsertText(const wxString& text);
    void DeleteBackward();
    void DeleteForward();
    void PastePlainText();
    void CopyToClipboard();
    void Cut();
    bool CanPaste() const;
    bool CanUndo() const { return !m_undo.empty(); }
    bool CanRedo() const { return !m_redo.empty(); }
    void Undo();
    void Redo();
    // Toggles bold, italic or underline (CFE_ flags) of the selection.
    void ChangeCharAttribute(uint32_t effect);
    // Remembers the text for undo before a change made from outside.
    void SaveUndoState();
    // Moves the caret past a tag field it sits in.
    void StepOverObject();
    void SetSel(long start, long end);
    CharRange GetSel() const;

    // The caret's place in the editor (pixels), as painted.
    wxRect GetCaretRect();
    // The character position under a point of the editor.
    long CharFromPoint(const wxPoint& point);

private:
    struct Snapshot {
        std::string rtf;
        long start = 0;
        long end = 0;
    };
    void OnPaint(wxPaintEvent& event);
    void OnChar(wxKeyEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnMouseDown(wxMouseEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    void OnFocus(wxFocusEvent& event);
    void Notify(int code, intptr_t lParam = 0);
    void Changed();
    Snapshot Take();
    void Restore(const Snapshot& snapshot);
    void MoveCaret(long pos, bool extend);
    // Page Up and Page Down, and the arrows past the first or last line.
    void StepPage(int step);
    // Geometry of the control's laid-out lines, approximated from the layout's line count
    // and text height: a line's top and height in pixels, the x of a position.
    double Scale() const;
    int LineTop(int line);
    // The last caret position of a line (before the break that closes it).
    long LineEnd(int line);
    int LineHeightPx();
    // x of a position on a line (line below 1: the position's own line).
    int XOfPosition(long pos, int line = 0);
    wxFont FontAt(long pos);

    CTextControl m_control;
    BackgroundPainter m_background;
    std::optional<wxColour> m_fill;
    int m_pageWidth = 0;
    wxPoint m_origin;
    int m_zoom = 100;
    bool m_ownPage = false;
    bool m_readOnly = false;
    bool m_busy = false;
    int m_redrawOff = 0;
    long m_anchor = 0;
    std::vector<Snapshot> m_undo;
    std::vector<Snapshot> m_redo;
};
