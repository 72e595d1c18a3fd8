// The rules behind the template galleries and the template property dialog, kept apart
// from the windows so they can be checked without a display: which rows a gallery
// shows for a cue, which property rows a template offers, and how a cue becomes a
// template.
#pragma once

#include "model/Item.h"

#include <wx/string.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CChildTemplateDialog;
class CCueTemplateStore;

// A window that hosts a template gallery and is told when the whole template store was
// read again (the gallery then holds new rows): it reattaches or reapplies.
class CTemplateDlgHolder {
public:
    virtual ~CTemplateDlgHolder() = default;
    virtual void OnTemplatesRefreshed(CChildTemplateDialog* gallery) = 0;
};

// Images of the template list.
enum TemplateImage : int {
    kTemplateImagePlain = 0,
    kTemplateImageDefault = 1,
    kTemplateImageOutdated = 2,   // added to the two above for the selected row
    kTemplateImageMissing = 4,
};

struct TemplateGalleryRow {
    wxString name;
    int image = kTemplateImagePlain;
    int selectedImage = kTemplateImagePlain;
    CMainItem* templ = nullptr;   // null for the row of a template that no longer exists
};

struct TemplateGalleryRows {
    std::vector<TemplateGalleryRow> rows;
    int selection = -1;
};

// The rows of a gallery for a cue: the default template first, the others in store
// order, the cue's own template selected; a template the cue names that is gone is
// appended with the missing image. Nothing for a null cue.
TemplateGalleryRows BuildTemplateGalleryRows(const CMainItem* cue, const CCueTemplateStore& store);

// The row to select after the user declined to apply a template: the row whose text is
// the cue's template name (any case), -1 when none is; the first row without a cue.
int FindRowAfterDecline(const std::vector<TemplateGalleryRow>& rows, const CMainItem* cue);

// "Set as Default Template" is offered for a row with a template, a cue attached, and a
// row text that differs (letter case counts) from the default name of the cue's type.
bool CanSetAsDefaultTemplate(const TemplateGalleryRow* row, const CMainItem* cue,
                             const CCueTemplateStore& store);

// ------------------------------------------------------------------ property selection

enum TemplatePropertyListIndex : int {
    kTemplateListOther = 0,
    kTemplateListForeground = 1,
    kTemplateListBackground = 2,
    kTemplateListSoundtrack = 3,
};

struct TemplatePropertyRow {
    wxString name;
    uint32_t bit = 0;
    bool checked = false;
};

struct TemplatePropertyList {
    std::vector<TemplatePropertyRow> rows;
    bool enabled = true;
};

using TemplatePropertyLists = std::array<TemplatePropertyList, 4>;

// The four lists (other, foreground, background, soundtrack) for the cue whose property
// selection is shown; empty lists for a null cue.
TemplatePropertyLists BuildTemplatePropertyLists(const CMainItem* source);
// The mask of a list: the bits of its checked rows.
uint32_t CheckedTemplateMask(const TemplatePropertyList& list);
// Stores the four masks into the cue (its template flags and its three layer masks).
void StoreTemplatePropertyMasks(CMainItem& source, const std::array<uint32_t, 4>& masks);

// ------------------------------------------------------------------ making templates

// A new cue of the cue's type with no pages, taking from `source` the properties its
// masks select (the source's current page only when saving from the save dialog with a
// page current). A fresh cue of the type when there is no source; null for a null cue.
std::unique_ptr<CMainItem> CreateTemplateFromCue(const CMainItem* cue, const CMainItem* source, int saveMode);
