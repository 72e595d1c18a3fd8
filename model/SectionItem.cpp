/*
 * Implements a cue that owns a list of child cues and keeps their numbering tied to its own Index.
 * A child's Index decides where it is inserted, so it must be set before the child is handed over;
 * RenumberChildren restores the sequence afterwards. ChildrenCount is kept beside the real list
 * size and stored separately, so code that changes the list must keep both in step.
 */
#include "model/SectionItem.h"

#include "model/ItemFactory.h"
#include "base/XmlExchange.h"
#include "platform/StringTable.h"

CSectionItem::CSectionItem()
{
    Title = "Section";
    CurrentPage = 0;
    NotShowOneSubcue = 0;
}

// A copy starts without children; they are not cloned.
CSectionItem::CSectionItem(const CSectionItem& other) : CPreNotesItem(other), ChildrenCount(0) {}

CSectionItem::~CSectionItem()
{
    // Children still in the list go with the section; those that should outlive it must be
    // detached first.
    Children.DeleteAll();
}

CSectionItem* ParentSection(const CItem* item)
{
    return item ? dynamic_cast<CSectionItem*>(item->Parent) : nullptr;
}

wxString CSectionItem::GetDefaultName() const
{
    return StringTable::Load(51957);
}

bool CSectionItem::CanFire() const
{
    // An empty section cannot fire.
    for (CItem* child : Children)
        if (child->CanFire())
            return true;
    return false;
}

COLORREF CSectionItem::GetStateColor() const
{
    const CueListColors& colors = GetCueListColors();
    // Live wins over Skip, so a skipped section that is live shows the fired color.
    if (Live)
        return colors.FiredCueColor;
    return Skip ? colors.SkippedCueColor : colors.TypeColor(CueTypeSection);
}

COLORREF CSectionItem::GetTypeColor() const
{
    const CueListColors& colors = GetCueListColors();
    return Skip ? colors.SkippedCueColor : colors.TypeColor(CueTypeSection);
}

wxString CSectionItem::GetDescription(int page) const
{
    if (page >= 0 && page < Children.GetSize())
        return Children[page]->GetName();
    return StringTable::Load(123) + GetName();
}

void CSectionItem::PlaceChild(CMainItem* child)
{
    // Inverse of RenumberChildren: with the section at 4, a child at 6 goes to position 1.
    // Positions out of range are clamped to the nearest end.
    int position = child->Index - Index - 1;
    if (position < 0 || position > Children.GetSize())
        position = position < 0 ? 0 : Children.GetSize();
    Children.InsertAt(position, child);
    child->Parent = this;
}

void CSectionItem::InsertChild(CMainItem* child, int)
{
    PlaceChild(child);
    ++ChildrenCount;
}

void CSectionItem::InsertChildren(const CMainItemArray& list)
{
    // Pass the list in ascending Index order. With the section at 4 and empty, children 7, 6, 5
    // would end up as 5, 7, 6, because early ones are clamped.
    for (CItem* item : list)
        InsertChild(static_cast<CMainItem*>(item));
}

void CSectionItem::AppendLoadedChild(CMainItem* child)
{
    // Leaves ChildrenCount alone, unlike InsertChild.
    PlaceChild(child);
}

void CSectionItem::RemoveChild(CMainItem* child)
{
    // Only unlinks the child; it is not deleted, and the caller has to take care of it.
    child->Parent = nullptr;
    for (int i = 0; i < Children.GetSize() && i < ChildrenCount;) {
        if (Children[i] == child) {
            Children.RemoveAt(i);
            --ChildrenCount;
        } else {
            ++i;
        }
    }
    // A list longer than its count (a script stored with a wrong count) still lets go.
    for (int i = Children.GetSize() - 1; i >= 0; --i)
        if (Children[i] == child)
            Children.RemoveAt(i);
}

void CSectionItem::DetachChildren()
{
    // Runs from the end so that a removal does not shift the entries still to come.
    for (int i = Children.GetSize() - 1; i >= 0; --i)
        RemoveChild(static_cast<CMainItem*>(Children[i]));
}

void CSectionItem::RenumberChildren()
{
    for (int i = 0; i < Children.GetSize(); ++i)
        Children[i]->Index = Index + i + 1;
}

void CSectionItem::ClearChildrenLive()
{
    for (CItem* child : Children)
        if (child->CanFire() && child->IsPreNotesItem())
            static_cast<CPreNotesItem*>(child)->Live = 0;
}

int32_t CSectionItem::IncreaseIndex(int32_t n)
{
    Index += n;
    // With Expanded nonzero only the section's own Index moves, and the children's numbers are
    // left to the caller. DecreaseIndex follows the same rule.
    if (Expanded == 0)
        for (CItem* child : Children)
            child->Index += n;
    return n;
}

int32_t CSectionItem::DecreaseIndex(int32_t n)
{
    Index -= n;
    if (Expanded == 0)
        for (CItem* child : Children)
            child->Index -= n;
    return n;
}

void CSectionItem::Store(CArchive& ar, int version) const
{
    CPreNotesItem::Store(ar, version);
    // Load reads both numbers in this order; the second, the real list size, tells it how many
    // children follow.
    ar << ChildrenCount << static_cast<int32_t>(Children.GetSize());
    for (CItem* child : Children)
        child->Store(ar, version);
}

void CSectionItem::Load(CArchive& ar, int version)
{
    CPreNotesItem::Load(ar, version);
    ar >> ChildrenCount;
    Expanded = 0;
    int32_t count = 0;
    ar >> count;
    if (count < 0)
        throw CArchiveException(CArchiveException::genericException);
    // Rejects a count the remaining data cannot hold, at four bytes per child, before any child is
    // read.
    ar.EnsureAvailable(static_cast<uint64_t>(count) * 4);
    // Sections hold sections only in damaged or hostile files; a bound on the depth
    // keeps such a record from exhausting the stack.
    static thread_local int depth = 0;
    // Nested sections come back here through ReadItem. Sixteen levels load and the seventeenth
    // throws; the guard lowers the depth again even when an exception passes through.
    if (depth >= 16)
        throw CArchiveException(CArchiveException::genericException);
    struct DepthGuard {
        DepthGuard() { ++depth; }
        ~DepthGuard() { --depth; }
    } guard;
    for (int32_t i = 0; i < count; ++i) {
        std::unique_ptr<CMainItem> child = ReadItem(ar, version);
        child->Index = Index + i + 1;
        child->Parent = this;
        // The list takes ownership only once the child is complete.
        Children.Add(child.release());
    }
}

pugi::xml_node CSectionItem::ExchangeXml(const std::string& name, bool save, pugi::xml_node parent,
                                         const XmlExchangeContext& ctx)
{
    pugi::xml_node node = CMainItem::ExchangeXml(name, save, parent, ctx);
    // Saving leaves out a zero Skip and a count below 1, while loading asks for both each time.
    // The children themselves are not exchanged here.
    if (!save || Skip != 0)
        ExchangeIntProperty(Skip, "Skip", save, node, true);
    if (!save || ChildrenCount >= 1)
        ExchangeIntProperty(ChildrenCount, "ChildrenCount", save, node, true);
    return node;
}
