/*
 * Lays out the child controls of a form by their anchors when the form changes size. OnSize turns
 * the new size into a growth since the last layout, asks the host for the present rectangle of a
 * control, applies the growth to each axis and hands the result back. Each layout builds on the
 * rectangles the one before left, so the creation size must be set before the first OnSize, which
 * takes it as its baseline.
 */
#include "controls/ResizeEngine.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace {

int EvenTowardZero(int n)
{
    return n - n % 2;
}

// One axis: the near and far edges of the rectangle along it.
void ApplyAxis(int& nearEdge, int& farEdge, unsigned anchor, int growth, unsigned halve, unsigned stretch,
               unsigned move, unsigned halfMove)
{
    if (growth == 0)
        return;
    // Halving comes before everything else. Growth 10 with halve, stretch and move gives d = 5:
    // the far edge gains 5, then both edges shift by 5, so near ends at +5 and far at +10. With
    // halve and half-move alone the shift is 5 / 2 = 2.
    const int d = (anchor & halve) ? growth / 2 : growth;
    if (anchor & stretch)
        farEdge += d;
    // A stretched control moves only when its growth is halved.
    if ((anchor & stretch) && !(anchor & halve))
        return;
    int offset = 0;
    if (anchor & move)
        offset = d;
    else if (anchor & halfMove)
        offset = d / 2;
    nearEdge += offset;
    farEdge += offset;
}

std::mutex& TemplateSizesLock()
{
    static std::mutex lock;
    return lock;
}

std::map<unsigned, DialogTemplateSize>& TemplateSizes()
{
    static std::map<unsigned, DialogTemplateSize> sizes;
    return sizes;
}

} // namespace

ResizeRect ApplyResizeAnchor(const ResizeRect& rect, unsigned anchor, int dx, int dy)
{
    ResizeRect r = rect;
    ApplyAxis(r.left, r.right, anchor, dx, ANCHOR_HALVE_WIDTH_GROWTH, ANCHOR_STRETCH_WIDTH, ANCHOR_MOVE_RIGHT,
              ANCHOR_HALF_MOVE_RIGHT);
    ApplyAxis(r.top, r.bottom, anchor, dy, ANCHOR_HALVE_HEIGHT_GROWTH, ANCHOR_STRETCH_HEIGHT, ANCHOR_MOVE_DOWN,
              ANCHOR_HALF_MOVE_DOWN);
    return r;
}

void RegisterDialogTemplateSize(unsigned templateId, int cx, int cy)
{
    std::lock_guard<std::mutex> hold(TemplateSizesLock());
    TemplateSizes()[templateId] = {cx, cy};
}

DialogTemplateSize GetDialogTemplateSize(unsigned templateId)
{
    std::lock_guard<std::mutex> hold(TemplateSizesLock());
    const auto found = TemplateSizes().find(templateId);
    return found == TemplateSizes().end() ? DialogTemplateSize{} : found->second;
}

void CResizeEngine::InitOriginalSize(int cx, int cy)
{
    m_origCx = cx;
    m_origCy = cy;
}

void CResizeEngine::InitOriginalSize()
{
    const DialogTemplateSize size = GetDialogTemplateSize(m_nIDTemplate);
    InitOriginalSize(size.cx, size.cy);
}

void CResizeEngine::AddControl(unsigned id, uint16_t anchor)
{
    if (anchor == 0)
        return;
    CResizeInfo entry;
    entry.nID = static_cast<uint16_t>(id);
    entry.wAnchor = anchor;
    m_entries.push_back(entry);
}

// The returned reference points into the entry vector, so a later AddControl or AddWindow that
// appends can invalidate it.
CResizeInfo& CResizeEngine::AddWindow(void* window, uint16_t anchor, const ResizeRect& rect)
{
    for (CResizeInfo& entry : m_entries) {
        if (entry.nID == 0 && entry.pWnd == window) {
            entry.wAnchor = anchor;
            entry.rc = rect;
            return entry;
        }
    }
    CResizeInfo entry;
    entry.wAnchor = anchor;
    entry.pWnd = window;
    entry.rc = rect;
    m_entries.push_back(entry);
    return m_entries.back();
}

void CResizeEngine::OnSize(unsigned type, int cx, int cy)
{
    // Other kinds, such as minimizing, leave the last size and the controls alone, so the next
    // restore measures its growth from the layout still in place.
    if (type != RESIZE_RESTORED && type != RESIZE_MAXIMIZED)
        return;
    cx = EvenTowardZero(cx);
    cy = EvenTowardZero(cy);
    // A zero size means no layout has run since construction or Reset.
    if (m_lastCx == 0 || m_lastCy == 0) {
        m_lastCx = EvenTowardZero(m_origCx);
        m_lastCy = EvenTowardZero(m_origCy);
    }
    // A form smaller than its creation size lays out as if it had that size.
    const int width = std::max(cx, m_origCx);
    const int height = std::max(cy, m_origCy);
    const int dx = width - m_lastCx;
    const int dy = height - m_lastCy;
    m_bInitialized = true;
    if (m_pOwner) {
        for (CResizeInfo& entry : m_entries) {
            ResizeRect windowRect;
            ResizeRect clientRect;
            if (!m_pOwner->FindChild(entry, windowRect, clientRect))
                continue;
            if (entry.rc.IsEmpty())
                entry.rc = clientRect;
            m_pOwner->MoveChild(entry, ApplyResizeAnchor(windowRect, entry.wAnchor, dx, dy), windowRect);
        }
        m_pOwner->EndLayout();
    }
    // The raised size is stored, not cx. With a creation width of 400, going to 300 and then 450
    // grows the controls by 50 from 400, not by 150.
    m_lastCx = width;
    m_lastCy = height;
}

void CResizeEngine::Reset()
{
    // The creation size goes too, so InitOriginalSize is needed again before the next OnSize.
    m_lastCx = m_lastCy = 0;
    m_origCx = m_origCy = 0;
    m_bInitialized = false;
}

void CResizeEngine::GetKeyName(wxString& key) const
{
    key = wxString::Format("%x", m_nIDTemplate);
}
