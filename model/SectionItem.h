// A section: a cue that groups the cues following it. It owns its child list; the
// document numbers a section's children right after the section (the flat list).
#pragma once

#include "model/PreNotesItem.h"

class CSectionItem : public CPreNotesItem {
public:
    CSectionItem();
    // Copies the section's own fields; the children are not copied (CloneItem copies a
    // section with its children through its record).
    CSectionItem(const CSectionItem& other);
    // The children still in the list are destroyed with the section: the document
    // destroys only its top-level cues, so the section is the children's owner. Code
    // that keeps the children takes them out first (RemoveChild, DetachChildren).
    ~CSectionItem() override;

    pugi::xml_node ExchangeXml(const std::string& name, bool save, pugi::xml_node parent,
                               const XmlExchangeContext& ctx) override;
    void DetachChildren() override;
    int GetCueType() const override { return CueTypeSection; }
    bool CanFire() const override;
    bool HasSubItems() const override { return true; }
    bool HasThumbnail() const override { return false; }
    COLORREF GetStateColor() const override;
    COLORREF GetTypeColor() const override;
    void Store(CArchive& ar, int version) const override;
    void Load(CArchive& ar, int version) override;
    wxString GetDefaultName() const override;
    bool HasValidMedia(int) const override { return true; }
    int32_t GetPageCount() const override { return ChildrenCount + 1; }
    void InsertChild(CMainItem* child, int position) override;
    int32_t IncreaseIndex(int32_t n) override;
    int32_t DecreaseIndex(int32_t n) override;
    // A child's name for a page below the child count, else "End of Section: " + name.
    virtual wxString GetDescription(int page) const;

    void InsertChild(CMainItem* child) { InsertChild(child, -1); }
    void InsertChildren(const CMainItemArray& list);
    // As InsertChild, keeping ChildrenCount (nesting a script that was just read).
    void AppendLoadedChild(CMainItem* child);
    void RemoveChild(CMainItem* child);
    void RenumberChildren();
    void ClearChildrenLive();

    CMainItemArray Children;
    int32_t ChildrenCount = 0;

private:
    void PlaceChild(CMainItem* child);
};

// The section that holds the item, or null.
CSectionItem* ParentSection(const CItem* item);
