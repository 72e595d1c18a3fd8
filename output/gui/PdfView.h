// The live view of a PDF cue: a child window that shows one page fitted into it, and
// the view that a media layer owns to drive it. Pages are handed over by queued events
// carrying their own copy of the path, so the caller may run on any thread.
#pragma once

#include "media/PdfCues.h"
#include "output/MotionManager.h"
#include "output/gui/PreviewWnd.h"

#include <wx/window.h>

class CPDFWnd : public wxWindow {
public:
    CPDFWnd();
    bool Create(wxWindow* parent, const wxRect& rect);

    // Shows a page of a document (page from 1). Only another path (compared without
    // case) loads the document again; the same document just moves to the page.
    void ShowDocumentPage(const wxString& path, int page);

    const wxString& GetDocumentPath() const { return m_path; }
    int GetPage() const { return m_page; }
    // Documents loaded so far (for the checks of the reload rule).
    int GetLoadCount() const { return m_loads; }
    bool HasDocument() const { return m_document.IsOpen(); }
    // The page as last drawn, the size of the client area.
    const CPaintSurface& GetPageSurface() const { return m_surface; }

private:
    void DrawPage();
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnShowPage(wxThreadEvent& event);

    CPdfDocument m_document;
    wxString m_path;
    int m_page = 1;
    int m_loads = 0;
    mutable CPaintSurface m_surface;
};

class CPDFView : public IPdfView {
public:
    CPDFView() = default;
    virtual ~CPDFView();
    CPDFView(const CPDFView&) = delete;
    CPDFView& operator=(const CPDFView&) = delete;

    // Closes the window (after the events already queued to it).
    virtual void Close();
    // Creates the window as a child of the parent over its client area.
    virtual void Create();

    // True when the window could not be created.
    bool Open(wxWindow* parent);
    // Queues the page to the window; nothing without a window.
    void ShowPage(const wxString& path, int page);
    CPDFWnd* GetWindow() const { return m_wnd; }

private:
    wxWindow* m_parent = nullptr;
    CPDFWnd* m_wnd = nullptr;
    bool m_createFailed = false;
};
