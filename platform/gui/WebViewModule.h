// What the program and the web view module (libcantivo_webview.so, loaded on the first
// web view asked for) know of each other: abstract classes only, so that no code and no
// wx event type is defined on both sides. The module holds the engine (WebKitGTK behind
// wxWebView); the program links neither.
#pragma once

#include <wx/string.h>

#include <functional>

class wxImage;
class wxWindow;

namespace webview {

// The module's entry point: a function of this type under this name.
inline constexpr char kFactorySymbol[] = "CantivoWebViewFactory";
// Its file, in the program's own folder.
inline constexpr char kModuleFileName[] = "libcantivo_webview.so";
// Raised whenever the classes below change, so a module from another build is refused.
inline constexpr int kInterfaceVersion = 3;

// What the engine tells of one view, on the user-interface thread.
class IHost {
public:
    // A navigation is about to start; false stops it.
    virtual bool Navigating(const wxString& address, const wxString& target) = 0;
    virtual void Navigated(const wxString& address, const wxString& target) = 0;
    // The top-level document finished loading.
    virtual void Loaded(const wxString& address, const wxString& target) = 0;
    virtual void LoadFailed(const wxString& address, const wxString& target, const wxString& reason) = 0;
    // A page asked for a new window; none is opened.
    virtual void NewWindow(const wxString& address, const wxString& target) = 0;
    virtual void TitleChanged(const wxString& title) = 0;
    virtual void ScriptMessage(const wxString& message, const wxString& handler) = 0;

protected:
    ~IHost() = default;
};

// One view of the engine: a child window of the program's panel.
class IView {
public:
    virtual ~IView() = default;
    // The engine's window (destroyed with its parent).
    virtual wxWindow* GetWindow() = 0;

    virtual void LoadURL(const wxString& address) = 0;
    virtual void SetPage(const wxString& html, const wxString& baseAddress) = 0;
    virtual wxString GetCurrentURL() const = 0;
    virtual wxString GetCurrentTitle() const = 0;
    // Runs a script in the page and waits for it; its result as text.
    virtual bool RunScript(const wxString& script, wxString* result) = 0;
    // Starts a script in the page without waiting for it; its result is dropped.
    virtual void RunScriptLater(const wxString& script) = 0;
    // Lets a page from a file read the files beside it (its scripts' fetches).
    virtual void AllowFileAccess() = 0;
    virtual bool CanGoBack() const = 0;
    virtual bool CanGoForward() const = 0;
    virtual void GoBack() = 0;
    virtual void GoForward() = 0;
    virtual void Reload() = 0;
    virtual void Stop() = 0;
    virtual bool IsBusy() const = 0;
    virtual float GetZoomFactor() const = 0;
    virtual void SetZoomFactor(float zoom) = 0;
    // Zooms the layout (text and pictures together); false when the engine cannot.
    virtual bool UseLayoutZoom() = 0;
    virtual void EnableContextMenu(bool enable) = 0;
    // A script run in every page at the end of its document.
    virtual bool AddUserScript(const wxString& script) = 0;
    // Lets the page post messages through window.webkit.messageHandlers.<name>.
    virtual bool AddScriptMessageHandler(const wxString& name) = 0;
    // The pages' alert, confirm and prompt boxes count as answered and never show.
    virtual void SilenceScriptDialogs() = 0;
    // The engine's picture of the visible part; false (and no call) when it has none.
    // done may come after the view is gone, with an image that is not IsOk().
    virtual bool Snapshot(std::function<void(const wxImage& picture)> done) = 0;
    // The engine's estimate of the load progress, 0 to 100, while the view lives.
    virtual bool WatchProgress(std::function<void(int percent)> changed) = 0;
};

class IFactory {
public:
    virtual int InterfaceVersion() const = 0;
    // Whether the engine can make views on this system.
    virtual bool IsAvailable() = 0;
    // A view as a child of parent, opening address; null when the engine made none.
    virtual IView* Create(wxWindow* parent, const wxString& address, IHost* host) = 0;
    // Starts a view and its page process ahead, hidden under keeper (and gone with it);
    // the next Create takes it. One at a time.
    virtual void Prepare(wxWindow* keeper) = 0;
    // The view started ahead, if no Create took it, is closed.
    virtual void DropPrepared() = 0;

protected:
    ~IFactory() = default;
};

using FactoryFunction = IFactory* (*)();

} // namespace webview
