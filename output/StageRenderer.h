// The picture of the stage display: for the live cue a header line (the cue or slide
// name), a body (the slide's text shrunk to fit, or the cue's own stage text) and a
// footer line (what comes next), with the keyed messages of the main output laid over
// the body. Positions are layout units: twips of a space 12000 wide whose height
// follows the stage monitor's aspect.
//
// This is the window-free part of the stage windows (output/gui/StageWnd.h): it lays
// out and renders into a picture that the window only copies to the screen.
#pragma once

#include "media/RgbaPicture.h"
#include "output/MonitorConfig.h"

#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CMainItem;
class CMediaItem;
class CTextControl;
class CTextLayout;

// What the stage display asks of the application: its keyed-message state (bit 1 while
// the first keyed message is up, bit 2 while the second is) and the two keyed-message
// items (0 the first, 1 the second).
struct CStageHooks {
    std::function<int()> keyedMessageState;
    std::function<const CMainItem*(int which)> keyedMessageItem;
};
void SetStageHooks(CStageHooks hooks);
const CStageHooks& GetStageHooks();

// What a list reports as coming after the cue it fired: the item and its page.
struct StageNextItem {
    const CMainItem* item = nullptr;
    int page = 0;
};

// Header and footer size in points from a size in twips: at least 8 points.
int StageHeaderFooterPoints(int hfFontSize);
// Zoom in percent that makes the 12000-twip width fill a picture of this width at
// this resolution; at least 10.
double ComputeStageZoom(int pictureWidth, int dpi);

// The header line: the current slide's title or page label, else the cue's name;
// empty unless the cue is a media cue whose header shows the name.
wxString GetStageHeaderText(const CMainItem* cue);
// The footer line from what comes next in the cue, else in the next cue.
wxString GetStageFooterText(const CMainItem* cue, const CMainItem* next);
// "name: line" as RTF, only the name when the line is empty.
wxString JoinNameAndLine(const wxString& name, const wxString& line);

class CStageRenderer {
public:
    CStageRenderer();
    virtual ~CStageRenderer();
    CStageRenderer(const CStageRenderer&) = delete;
    CStageRenderer& operator=(const CStageRenderer&) = delete;

    // Takes copies of the cue and of what comes next (with its page set); either may
    // be null.
    void SetItems(const CMainItem* cue, const StageNextItem& next);
    // Renders the stage picture; a recreating render starts from black and draws the
    // header and footer too. False only when the scratch picture cannot be made.
    bool PaintLayout(bool recreate);

    // Where the picture goes: the window's client rectangle and its screen position,
    // laid out for the stage role. True when that changed; the picture is then dropped.
    bool UpdateLayout(const MonitorRect& client, int screenX, int screenY);
    void SetOutputLayout(const COutputLayout& layout) { m_layout = layout; }
    const COutputLayout& GetOutputLayout() const { return m_layout; }
    // The picture rectangle, 1024 x 768 while the layout has none.
    MonitorRect GetPictureRect() const;
    // Resolution of the stage monitor, else of the control display.
    virtual int GetStageDpi() const;
    double GetZoom() const;

    MonitorRect LayoutToPixels(const MonitorRect& layout) const;
    MonitorRect PixelsToLayout(const MonitorRect& pixels) const;
    void ComputeRegions(int marginLeft, int marginTop, int marginRight, int marginBottom);

    // Loads a cue's body text into a text control for a body of width x height layout
    // units; with fit, at the largest size up to the stage font size at which every
    // slide considered (the page, or all slides when it is below 0) fits.
    static void PrepareBodyText(CTextControl* control, const CMainItem* cue, int width, int height, bool fit,
                                int page);
    // The same, measuring with the given layout.
    static void PrepareBodyText(CTextControl* control, const CMainItem* cue, int width, int height, bool fit,
                                int page, CTextLayout& layout);

    void EnsureTextControl();
    CTextControl* GetTextControl() const { return m_textControl.get(); }
    void DestroyTextControl();

    const CRgbaPicture& GetPicture() const { return m_picture; }
    void ReleasePicture();
    // Black picture of the picture rectangle's size.
    void ClearPicture();
    // Changes whenever the picture's pixels may have changed.
    uint64_t GetPictureRevision() const { return m_revision; }

    void SetShowText(bool show) { m_showText = show; }
    bool GetShowText() const { return m_showText; }
    void SetBodyEdit(bool editing) { m_bodyEdit = editing; }
    virtual bool IsLayoutEditor() const { return false; }

    const CMainItem* GetCurrentItem() const { return m_cue.get(); }
    const CMainItem* GetNextItem() const { return m_next.get(); }
    const MonitorRect& GetTextArea() const { return m_textArea; }
    const MonitorRect& GetHeaderBand() const { return m_header; }
    const MonitorRect& GetBodyBand() const { return m_body; }
    const MonitorRect& GetFooterBand() const { return m_footer; }
    int GetLineHeight() const { return m_lineHeight; }
    // Header and footer points of the last render of a cue.
    int GetHeaderFooterPoints() const { return m_hfPoints; }
    // Top of the body text relative to the body band in the last render (layout units).
    int GetBodyOffset() const { return m_bodyOffset; }

private:
    struct Scratch;
    bool PaintItem(const CMediaItem& cue, bool recreate);
    void PaintBody(const CMediaItem& cue, Scratch& scratch, double zoom);
    void PaintBand(const MonitorRect& band, const wxString& text, const CMediaItem& cue, Scratch& scratch,
                   double zoom);
    // Draws the text control's first page at the zoom into the scratch picture.
    void RenderFirstPage(Scratch& scratch, int zoom);
    int Scale(int length, double zoom) const;

    std::unique_ptr<CTextControl> m_textControl;
    std::unique_ptr<CTextLayout> m_textLayout;
    std::unique_ptr<Scratch> m_scratch;
    CRgbaPicture m_picture;
    uint64_t m_revision = 0;
    MonitorRect m_textArea;
    MonitorRect m_header;
    MonitorRect m_body;
    MonitorRect m_footer;
    int m_lineHeight = 100;
    bool m_showText = true;
    COutputLayout m_layout;
    std::unique_ptr<CMainItem> m_cue;
    std::unique_ptr<CMainItem> m_next;
    // The cue being drawn: the current cue, or a keyed message during its pass.
    const CMainItem* m_drawn = nullptr;
    bool m_bodyEdit = false;
    int m_hfPoints = 0;
    int m_bodyOffset = 0;
};
