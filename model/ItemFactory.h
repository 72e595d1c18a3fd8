// Making cue items: by cue type, from a binary record, and deep copies.
#pragma once

#include "model/Item.h"

#include <memory>

// The item for a cue type; types that no class serves yet give null. With
// applyDefaults the item starts before its first page and takes the default template
// of its cue type (when the template table has one).
std::unique_ptr<CMainItem> CreateItemByCueType(int cueType, bool applyDefaults);

// Reads the cue type and the item's record. A type without a class raises the archive
// exception; an exception inside Load destroys the new item and travels on.
std::unique_ptr<CMainItem> ReadItem(CArchive& ar, int version);

// Reads one cue element of a script document ("CueType" first; 12 means 14 below 40).
std::unique_ptr<CMainItem> ReadItemXml(const std::string& name, pugi::xml_node parent,
                                       const XmlExchangeContext& ctx);

// A deep copy through the item's binary record at version 40.
std::unique_ptr<CMainItem> CloneItem(const CMainItem& item);
// Copies the content of `source` into the existing item `dest` through the record.
void CloneByArchive(const CMainItem& source, CMainItem& dest);

// The three layer masks of a template item (0 for items without media layers).
void GetTemplateLayerMasks(const CMainItem& templ, uint32_t& foreground, uint32_t& background,
                           uint32_t& soundtrack);

// Looks up the default template of a cue type; the template table installs it.
using DefaultTemplateLookupFn = const CMainItem* (*)(int cueType);
void SetDefaultTemplateLookup(DefaultTemplateLookupFn fn);
