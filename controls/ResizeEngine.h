// Anchor layout of the child controls of a form: when the form grows, each registered
// control moves right or down, stretches, or does either by half of the growth. A
// layout never goes below the size the form had when it was created.
// The engine knows no windows: its host finds the children and moves them, so the
// arithmetic runs without a display.
#pragma once

#include <wx/string.h>

#include <cstdint>
#include <vector>

// A rectangle as the layout sees it: edges, right and bottom exclusive.
struct ResizeRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool IsEmpty() const { return right <= left || bottom <= top; }
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const ResizeRect&) const = default;
};

// Anchor bits.
enum : uint16_t {
    ANCHOR_MOVE_RIGHT = 0x01,
    ANCHOR_MOVE_DOWN = 0x02,
    ANCHOR_STRETCH_WIDTH = 0x04,
    ANCHOR_STRETCH_HEIGHT = 0x08,
    ANCHOR_HALF_MOVE_RIGHT = 0x10,   // only when ANCHOR_MOVE_RIGHT is clear
    ANCHOR_HALF_MOVE_DOWN = 0x20,    // only when ANCHOR_MOVE_DOWN is clear
    ANCHOR_HALVE_HEIGHT_GROWTH = 0x40,
    ANCHOR_HALVE_WIDTH_GROWTH = 0x80,
};

// Size event kinds the layout tells apart.
enum : unsigned {
    RESIZE_RESTORED = 0,
    RESIZE_MINIMIZED = 1,
    RESIZE_MAXIMIZED = 2,
    RESIZE_MAXSHOW = 3,
    RESIZE_MAXHIDE = 4,
};

// The rectangle of a control with the anchor after the form grew by dx and dy.
ResizeRect ApplyResizeAnchor(const ResizeRect& rect, unsigned anchor, int dx, int dy);

// One anchor entry: a control id of the owner, or (id 0) a window the host knows.
struct CResizeInfo {
    uint16_t nID = 0;
    uint16_t wAnchor = 0;
    void* pWnd = nullptr;
    ResizeRect rc;   // kept with the entry; not used by the layout
};

// What the engine needs of the form it lays out.
class IResizeHost {
public:
    virtual ~IResizeHost() = default;
    // The child of the entry: its window rectangle in the owner's client coordinates and
    // its client rectangle. False when the child does not exist.
    virtual bool FindChild(const CResizeInfo& entry, ResizeRect& windowRect, ResizeRect& clientRect) = 0;
    // Moves the child to the new rectangle and marks it for repainting with its
    // children; the old rectangle is marked in the owner.
    virtual void MoveChild(const CResizeInfo& entry, const ResizeRect& newRect, const ResizeRect& oldRect) = 0;
    // After the last child of a layout: everything marked is repainted now.
    virtual void EndLayout() {}
};

// Sizes of the forms the program builds, registered by template id at start-up (there
// are no dialog resources to read); (0, 0) for an id nobody registered.
struct DialogTemplateSize {
    int cx = 0;
    int cy = 0;
    bool operator==(const DialogTemplateSize&) const = default;
};
void RegisterDialogTemplateSize(unsigned templateId, int cx, int cy);
DialogTemplateSize GetDialogTemplateSize(unsigned templateId);

class CResizeEngine {
public:
    explicit CResizeEngine(unsigned templateId = 0, IResizeHost* host = nullptr)
        : m_nIDTemplate(templateId), m_pOwner(host)
    {
    }
    virtual ~CResizeEngine() = default;

    void SetTemplateId(unsigned templateId) { m_nIDTemplate = templateId; }
    unsigned GetTemplateId() const { return m_nIDTemplate; }
    void SetHost(IResizeHost* host) { m_pOwner = host; }

    // The creation size: the size given, or with none the registered template size.
    void InitOriginalSize(int cx, int cy);
    void InitOriginalSize();

    // An anchor of 0 appends nothing; an id already registered is appended again.
    void AddControl(unsigned id, uint16_t anchor);
    // A window registered again replaces its entry.
    CResizeInfo& AddWindow(void* window, uint16_t anchor, const ResizeRect& rect = {});

    void OnSize(unsigned type, int cx, int cy);
    // Back to no sizes; the anchors stay.
    void Reset();

    // The template id in hexadecimal: the name under which a layout is known.
    virtual void GetKeyName(wxString& key) const;

    const std::vector<CResizeInfo>& GetEntries() const { return m_entries; }
    bool IsInitialized() const { return m_bInitialized; }
    int GetLastWidth() const { return m_lastCx; }
    int GetLastHeight() const { return m_lastCy; }
    int GetOriginalWidth() const { return m_origCx; }
    int GetOriginalHeight() const { return m_origCy; }

private:
    std::vector<CResizeInfo> m_entries;
    bool m_bInitialized = false;
    int m_lastCx = 0;
    int m_lastCy = 0;
    int m_origCx = 0;
    int m_origCy = 0;
    unsigned m_nIDTemplate;
    IResizeHost* m_pOwner;
};
