/*
 * Plays one Flash movie in a web view by loading a generated page that hosts the Ruffle player.
 * Commands go to the page as calls on its cv object, through Run; the page answers with short text
 * messages that OnMessage parses into the state the getters report. Nothing can run before the
 * page has sent "page", so a load asked for earlier waits in m_pendingLoad, and the play, loop and
 * mute flags are sent when that message arrives. Stills come back the same way, as a PNG in a data
 * address.
 */
#include "output/gui/FlashPlayerView.h"

#include "media/FlashCues.h"
#include "platform/gui/WebView.h"

#include <wx/base64.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/tokenzr.h>

namespace {

// Must equal the handler name used by post() in the page script. That function swallows
// exceptions, so a mismatch would show only as a page that never becomes ready.
constexpr char kMessageHandler[] = "cantivoFlash";

// A JavaScript string literal of the text.
wxString Quoted(const wxString& text)
{
    wxString out = "\"";
    for (const wxUniChar c : text) {
        if (c == '"' || c == '\\')
            out << '\\' << c;
        else if (c == '\n')
            out << "\\n";
        else if (c.GetValue() < 0x20 || c == '<')
            out << wxString::Format("\\u%04x", unsigned(c.GetValue()));
        else
            out << c;
    }
    return out + "\"";
}

wxString FileAddress(const wxString& path)
{
    return wxFileSystem::FileNameToURL(wxFileName(path));
}

// The page: the player's loader, and the script that drives one player and counts its
// frames. Messages back: "page" (the script is ready), "meta <frames> <rate>",
// "frame <n> <playing>", "still <PNG as data address>", "failed".
wxString PageHtml(const wxString& folderAddress)
{
    // In the script, want is what the program asked for and playing is what the player does;
    // apply() brings them together, but only after a load has finished. A load finishes when the
    // canvas shows something other than blank or white, or at the 61st failed check, so a movie
    // with a white corner average still opens. At 12 frames a second the first tick comes after
    // 125 ms, the middle of frame 1, and later ones about 83 ms apart. Play on the last frame
    // reloads the movie, and want, still set, starts it.
    return wxString::FromUTF8(R"(<!DOCTYPE html><html><head><meta charset="utf-8"><style>
html,body{margin:0;padding:0;width:100%;height:100%;overflow:hidden;background:#000}
#stage{position:absolute;left:0;top:0;width:100%;height:100%}
</style><script>
(function(){
  // Files read by the player come back with status 0, which it refuses as a response.
  const fetchFile = window.fetch;
  window.fetch = function(u, o) {
    return fetchFile(u, o).then(r => {
      if (r.status !== 0) return r;
      const wasm = String(u).endsWith(".wasm");
      return r.arrayBuffer().then(b => new Response(b, {status: 200,
        headers: {"Content-Type": wasm ? "application/wasm" : "application/octet-stream"}}));
    });
  };
  // The player reads the language as a locale; the C locale gives none.
  try { new Intl.Locale(navigator.language); }
  catch (e) { Object.defineProperty(navigator, "language", {get: () => "en-US"}); }
})();
window.RufflePlayer = {config: {autoplay: "on", unmuteOverlay: "hidden", splashScreen: false,
  contextMenu: "off", letterbox: "on", logLevel: "error", preferredRenderer: "canvas",
  warnOnUnsupportedContent: false, showSwfDownload: false, allowFullscreen: false,
  publicPath: )") + Quoted(folderAddress + "/") + wxString::FromUTF8(R"(}};
</script><script src="ruffle.js"></script></head><body><div id="stage"></div><script>
var cv = {
  player: null, url: "", scale: "showAll", frames: 0, rate: 12, frame: 0, playing: false,
  want: false, loop: false, muted: false, bg: null, timer: 0, loaded: false,
  post(m) { try { window.webkit.messageHandlers.cantivoFlash.postMessage(m); } catch (e) {} },
  tell() { cv.post("frame " + cv.frame + " " + (cv.playing ? 1 : 0)); },
  load(url, scale) {
    cv.url = url; cv.scale = scale; cv.frame = 0; cv.playing = false; cv.loaded = false;
    if (cv.player) cv.player.remove();
    const p = window.RufflePlayer.newest().createPlayer();
    p.style.width = "100%"; p.style.height = "100%"; p.style.display = "block";
    document.getElementById("stage").appendChild(p);
    cv.player = p;
    p.addEventListener("loadedmetadata", () => {
      if (cv.player !== p) return;
      const m = p.metadata;
      cv.frames = m.numFrames; cv.rate = m.frameRate > 0 ? m.frameRate : 12;
      // The movie opens playing (a player opened stopped shows a play button and no
      // frame) and is stopped once its first frame is drawn, where it stays.
      const drawn = () => {
        if (cv.player !== p) return;
        if (!cv.want) p.pause();
        cv.loaded = true;
        cv.post("meta " + cv.frames + " " + cv.rate);
        cv.apply();
      };
      const c = p.shadowRoot ? p.shadowRoot.querySelector("canvas") : null;
      const shows = () => {
        if (!c) return true;
        const t = document.createElement("canvas"); t.width = 1; t.height = 1;
        const g = t.getContext("2d"); g.drawImage(c, 0, 0, 1, 1);
        const d = g.getImageData(0, 0, 1, 1).data;
        // Not drawn yet: empty, or the player's white.
        return !(d[3] === 0 || (d[0] === 255 && d[1] === 255 && d[2] === 255));
      };
      let tries = 0;
      const wait = () => { if (shows() || ++tries > 60) drawn(); else requestAnimationFrame(wait); };
      requestAnimationFrame(wait);
    });
    const options = {url: url, autoplay: "on", scale: scale, letterbox: scale === "showAll" ? "on" : "off",
                     allowScriptAccess: false};
    if (cv.bg) options.backgroundColor = cv.bg;
    p.load(options).catch(() => cv.post("failed"));
  },
  apply() {
    if (!cv.loaded) return;
    cv.player.volume = cv.muted ? 0 : 1;
    if (cv.want && !cv.playing) {
      if (cv.frame >= cv.frames - 1 && cv.frames > 1) { cv.rewind(); return; }
      // Counted in the middle of each frame: the frame counted is the one on show.
      cv.player.play(); cv.playing = true; cv.tick(1.5);
    } else if (!cv.want && cv.playing) {
      cv.player.pause(); cv.playing = false; clearTimeout(cv.timer);
    }
    cv.tell();
  },
  // The player has no frame number to read: the frames are counted at the movie's rate.
  tick(frames) {
    clearTimeout(cv.timer);
    cv.timer = setTimeout(() => {
      if (!cv.playing) return;
      cv.frame++;
      if (cv.frame >= cv.frames) cv.frame = 0;
      // Not looping, it stops on its last frame (the player itself goes round).
      if (!cv.loop && cv.frames > 1 && cv.frame >= cv.frames - 1) {
        cv.frame = cv.frames - 1; cv.want = false; cv.player.pause(); cv.playing = false;
      }
      cv.tell();
      if (cv.playing) cv.tick(1);
    }, 1000 * frames / cv.rate);
  },
  set(want, loop, muted) { cv.want = want; cv.loop = loop; cv.muted = muted; cv.apply(); },
  rewind() { clearTimeout(cv.timer); cv.load(cv.url, cv.scale); },
  background(colour) { cv.bg = colour; document.body.style.background = colour; },
  still(w, h) {
    const c = cv.player && cv.player.shadowRoot ? cv.player.shadowRoot.querySelector("canvas") : null;
    if (!c || !cv.loaded) { cv.post("still "); return; }
    const t = document.createElement("canvas"); t.width = w; t.height = h;
    const g = t.getContext("2d");
    g.fillStyle = getComputedStyle(document.body).backgroundColor; g.fillRect(0, 0, w, h);
    g.drawImage(c, 0, 0, w, h);
    cv.post("still " + t.toDataURL("image/png"));
  }
};
cv.post("page");
</script></body></html>)");
}

wxString ScaleName(bool stretch)
{
    return stretch ? "exactFit" : "showAll";
}

// Turns the page's still into an RGBA picture. A missing comma, undecodable base64 or an
// unreadable PNG gives back the picture as constructed, without pixels.
CRgbaPicture PictureFromDataAddress(const wxString& address)
{
    CRgbaPicture picture;
    const int comma = address.Find(',');
    // The page answers with an empty address when it has no canvas or no finished load, and that
    // ends here.
    if (comma == wxNOT_FOUND)
        return picture;
    const wxMemoryBuffer png = wxBase64Decode(address.Mid(size_t(comma) + 1));
    if (png.IsEmpty())
        return picture;
    // wxImage can read a PNG only with its handler registered; AddHandler takes ownership, and the
    // test avoids registering a second one.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxMemoryInputStream in(png.GetData(), png.GetDataLen());
    wxImage image;
    if (!image.LoadFile(in, wxBITMAP_TYPE_PNG) || !image.IsOk())
        return picture;
    picture.Create(image.GetWidth(), image.GetHeight());
    const unsigned char* rgb = image.GetData();
    uint8_t* out = picture.Pixels().data();
    // Three bytes in, four out: pixel 2 is read from bytes 6 to 8 and written to 8 to 10. Byte 11,
    // its alpha, stays as Create left it.
    for (size_t i = 0, n = size_t(image.GetWidth()) * size_t(image.GetHeight()); i < n; ++i) {
        out[i * 4] = rgb[i * 3];
        out[i * 4 + 1] = rgb[i * 3 + 1];
        out[i * 4 + 2] = rgb[i * 3 + 2];
    }
    return picture;
}

} // namespace

bool CFlashPlayerView::IsAvailable()
{
    return !FlashPlayerFolder().empty() && CWebView::IsBackendAvailable();
}

// The web view is a child window of the parent, but the object returned is not a window: whoever
// receives it has to delete it.
CFlashPlayerView* CFlashPlayerView::Create(wxWindow* parent, const wxString& moviePath, bool stretch, bool muted)
{
    const wxString folder = FlashPlayerFolder();
    if (!parent || folder.empty() || !CWebView::IsBackendAvailable())
        return nullptr;
    CWebView* web = CWebView::New(parent, wxID_ANY, wxS("about:blank"), wxPoint(0, 0), parent->GetClientSize(),
                                  wxS("FLASH"));
    if (!web || !web->HasEngine()) {
        if (web)
            web->Destroy();
        return nullptr;
    }
    auto* view = new CFlashPlayerView();
    view->m_view = web;
    view->m_muted = muted;
    web->EnableContextMenu(false);
    web->SilenceScriptDialogs();
    web->AllowFileAccess();
    web->AddScriptMessageHandler(wxASCII_STR(kMessageHandler));
    // Bound before SetPage, because the page posts "page" as soon as its script has run and
    // loading would stall if that message were missed.
    web->Bind(EVT_WEB_SCRIPT_MESSAGE, &CFlashPlayerView::OnMessage, view);
    const wxString folderAddress = FileAddress(folder + "/x").BeforeLast('/');
    // The base address needs its closing slash: without it the page's relative "ruffle.js" would
    // be looked up in the parent folder.
    web->SetPage(PageHtml(folderAddress), folderAddress + "/");
    // The page is normally not ready yet, so this load is stored and goes out when "page" arrives.
    view->Load(moviePath, stretch);
    return view;
}

// m_view is a weak reference and is null if the parent has already destroyed the web view.
// Otherwise the handler is unbound first, so that no message reaches this object while it goes
// away.
CFlashPlayerView::~CFlashPlayerView()
{
    if (m_view) {
        m_view->Unbind(EVT_WEB_SCRIPT_MESSAGE, &CFlashPlayerView::OnMessage, this);
        m_view->Destroy();
    }
}

void CFlashPlayerView::SetRect(const wxRect& rect)
{
    if (m_view)
        m_view->SetSize(rect);
}

// Scripts are dropped, not queued, until the page is ready.
void CFlashPlayerView::Run(const wxString& script)
{
    if (m_view && m_pageReady)
        m_view->RunScriptLater(script);
}

// Sends the three flags together. During a load the page just keeps them and applies them once the
// first frame is drawn.
void CFlashPlayerView::Push()
{
    Run(wxString::Format("cv.set(%s,%s,%s);", m_wantPlay ? "true" : "false", m_loop ? "true" : "false",
                         m_muted ? "true" : "false"));
}

// m_playing is left alone here; it turns true when the page reports a playing frame.
void CFlashPlayerView::Play()
{
    m_wantPlay = true;
    Push();
}

void CFlashPlayerView::Stop(bool rewind)
{
    m_wantPlay = false;
    // Told at once: the page's word that it stopped comes later.
    m_playing = false;
    // Sent before the rewind, so that the reloaded movie finds want false and is paused on its
    // first frame.
    Push();
    // Rewinding means a full reload, so it is skipped on frame 0. Until the next "meta" the movie
    // counts as not loaded, and RequestStill gives an empty picture.
    if (rewind && m_frame != 0) {
        m_loaded = false;
        m_frame = 0;
        Run("cv.rewind();");
    }
}

// The page tests the flag at each counted frame, so a change during play decides what happens at
// the coming end.
void CFlashPlayerView::SetLoop(bool loop)
{
    m_loop = loop;
    Push();
}

void CFlashPlayerView::SetMuted(bool muted)
{
    m_muted = muted;
    Push();
}

void CFlashPlayerView::SetBackground(uint32_t colourRef)
{
    // A colour reference: red in the low byte.
    Run(wxString::Format("cv.background(\"#%02x%02x%02x\");", colourRef & 0xFF, (colourRef >> 8) & 0xFF,
                         (colourRef >> 16) & 0xFF));
}

// The state is reset at once, without waiting for the page, but m_frames and m_rate keep the
// previous movie's values until "meta". Before the page is ready only the latest load is kept.
void CFlashPlayerView::Load(const wxString& moviePath, bool stretch)
{
    m_loaded = false;
    m_failed = false;
    m_frame = 0;
    m_playing = false;
    m_wantPlay = false;
    const wxString script =
        wxString::Format("cv.load(%s,%s);", Quoted(FileAddress(moviePath)), Quoted(ScaleName(stretch)));
    if (m_pageReady)
        Run(script);
    else
        m_pendingLoad = script;
}

// The callback runs before this returns when there is no loaded movie, and later, from OnMessage,
// otherwise; callers must cope with both.
void CFlashPlayerView::RequestStill(int width, int height, std::function<void(const CRgbaPicture&)> done)
{
    if (!m_loaded || !m_pageReady) {
        done(CRgbaPicture());
        return;
    }
    m_stillDone = std::move(done);
    Run(wxString::Format("cv.still(%d,%d);", width, height));
}

// The first word is the kind and the rest its values: "frame 5 1" sets frame 5 and playing.
// Unknown kinds are ignored without a change notice.
void CFlashPlayerView::OnMessage(CWebViewEvent& event)
{
    const wxString message = event.GetString();
    const wxString kind = message.BeforeFirst(' ');
    const wxString rest = message.AfterFirst(' ');
    if (kind == "page") {
        // Set before Push, which would otherwise be dropped by Run.
        m_pageReady = true;
        if (!m_pendingLoad.empty())
            m_view->RunScriptLater(m_pendingLoad);
        m_pendingLoad.clear();
        Push();
    } else if (kind == "meta") {
        long frames = 0;
        double rate = 0;
        rest.BeforeFirst(' ').ToLong(&frames);
        // The page writes the rate with a decimal point, as in 29.97, so it is parsed without
        // regard to the user's locale.
        rest.AfterFirst(' ').ToCDouble(&rate);
        m_frames = int(frames);
        m_rate = rate;
        m_loaded = true;
    } else if (kind == "frame") {
        long frame = 0, playing = 0;
        rest.BeforeFirst(' ').ToLong(&frame);
        rest.AfterFirst(' ').ToLong(&playing);
        m_frame = int(frame);
        m_playing = playing != 0;
    } else if (kind == "failed") {
        m_failed = true;
    } else if (kind == "still") {
        // Taken out and cleared before the call, so the callback can ask for another still without
        // its new request being wiped.
        auto done = std::move(m_stillDone);
        m_stillDone = nullptr;
        if (done)
            done(PictureFromDataAddress(rest));
        // A still changes none of the reported state, so m_changed is not called.
        return;
    } else {
        return;
    }
    if (m_changed)
        m_changed();
}

