/*
 * Lets the user pick, apply and save cue templates through a small combo-and-button panel, and
 * wraps that panel in dialogs for applying, saving, naming and choosing saved properties. The
 * panel builds its rows from the store and the current cue; choosing a row notifies the host
 * window, asks for confirmation where needed, then changes the cue. Saving writes a template file,
 * gives the cue the same modification time and has the store reload the type. Hosts hear of
 * changes through events sent to the panel's direct parent. The cue is held as a plain pointer, so
 * it must be set before use and cleared before it goes away.
 */
#include "dialogs/model/TemplateDialogs.h"

#include "base/CommandIds.h"
#include "base/GlobalHelpers.h"
#include "controls/gui/IconButton.h"
#include "model/ItemFactory.h"
#include "model/MediaItem.h"
#include "dialogs/model/ModelDialogHooks.h"
#include "platform/MessageBox.h"

#include <wx/bmpcbox.h>
#include <wx/checkbox.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <ctime>

#include <gtk/gtk.h>

// The gallery's messages to its host, each carrying the gallery as event object. The first brings
// kTemplateNotify bits in its int, the second says that a row was chosen even if nothing is
// applied, and the third is queued after the store has refreshed.
wxDEFINE_EVENT(EVT_TEMPLATE_GALLERY_NOTIFY, wxCommandEvent);
wxDEFINE_EVENT(EVT_TEMPLATE_PICKED, wxCommandEvent);
wxDEFINE_EVENT(EVT_DISPLAY_TEMPLATE_COMBO, wxCommandEvent);

ModelDialogHooks& GetModelDialogHooks()
{
    // One shared set of hooks, created at the first call. The callbacks start out as the struct
    // defines them, so each user tests a hook before calling it.
    static ModelDialogHooks hooks;
    return hooks;
}

namespace {

constexpr int kOptionsButtonId = 1073;
constexpr int kListComboId = 1630;
constexpr int kNameComboId = 1631;
constexpr int kPlaceholderId = 1002;

// A page with a folded corner; the default template carries a star, an outdated one an
// orange dot, a missing one a red cross.
wxBitmap DrawTemplateImage(int image)
{
    // The drawing goes in layers: page and fold first, then the star, the cross or four text lines
    // (y = 6, 8, 10, 12), and last the outdated dot, which must lie on top of them.
    wxBitmap bitmap(16, 16, 32);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetPen(wxPen(wxColour(90, 90, 90)));
    dc.SetBrush(wxBrush(wxColour(235, 240, 250)));
    const wxPoint page[] = {{2, 1}, {10, 1}, {13, 4}, {13, 14}, {2, 14}};
    dc.DrawPolygon(5, page);
    dc.DrawLine(10, 1, 10, 4);
    dc.DrawLine(10, 4, 13, 4);
    // Parity tells plain from default, so an outdated image keeps its base picture only while the
    // outdated offset is even. The missing image has a parity too, which is why it is tested
    // before the base.
    const int base = image % 2;
    if (image == kTemplateImageMissing) {
        dc.SetPen(wxPen(wxColour(200, 0, 0), 2));
        dc.DrawLine(4, 5, 12, 13);
        dc.DrawLine(12, 5, 4, 13);
    } else if (base == kTemplateImageDefault) {
        dc.SetPen(wxPen(wxColour(180, 130, 0)));
        dc.SetBrush(wxBrush(wxColour(255, 200, 0)));
        const wxPoint star[] = {{7, 4}, {8, 7}, {11, 7}, {9, 9}, {10, 12}, {7, 10}, {4, 12}, {5, 9}, {3, 7}, {6, 7}};
        dc.DrawPolygon(10, star);
    } else {
        dc.SetPen(wxPen(wxColour(120, 140, 180)));
        for (int y = 6; y <= 12; y += 2)
            dc.DrawLine(4, y, 11, y);
    }
    if (image == kTemplateImagePlain + kTemplateImageOutdated || image == kTemplateImageDefault + kTemplateImageOutdated) {
        dc.SetPen(wxPen(wxColour(200, 90, 0)));
        dc.SetBrush(wxBrush(wxColour(255, 140, 0)));
        dc.DrawCircle(12, 12, 3);
    }
    // The bitmap has to leave the DC before it is read, otherwise the drawing may not be complete
    // in it.
    dc.SelectObject(wxNullBitmap);
    wxImage picture = bitmap.ConvertToImage();
    // Pure white becomes transparent, so the background drops out while the slightly blue page
    // fill (235, 240, 250) stays visible.
    picture.SetMaskColour(255, 255, 255);
    return wxBitmap(picture);
}

// Keeps the rows of a combo from telling the combo's views of each change while a fill
// runs; at the end the views take all the rows at once.
class CQuietComboRows {
public:
    // The model is read once here and must stay the combo's model while this object lives. A combo
    // without a model makes both constructor and destructor do nothing.
    explicit CQuietComboRows(wxBitmapComboBox* combo)
        : m_combo(combo), m_widget(GTK_COMBO_BOX(combo->GetHandle())), m_model(gtk_combo_box_get_model(m_widget))
    {
        if (!m_model)
            return;
        // Our own reference keeps the model alive when the destructor takes it off the combo for a
        // moment.
        g_object_ref(m_model);
        for (const char* name : kRowSignals) {
            const guint signal = g_signal_lookup(name, GTK_TYPE_TREE_MODEL);
            // Each handler found is blocked at once and so no longer matches the UNBLOCKED search;
            // that is what ends the loop. Handlers blocked earlier by others are not found, so
            // they are not unblocked by mistake later.
            while (const gulong handler = g_signal_handler_find(
                       m_model, GSignalMatchType(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_UNBLOCKED), signal, 0, nullptr,
                       nullptr, nullptr)) {
                g_signal_handler_block(m_model, handler);
                m_blocked.push_back(handler);
            }
        }
    }
    ~CQuietComboRows()
    {
        if (!m_model)
            return;
        // Unblocking comes before the model is swapped: taking the model off the combo disconnects
        // the combo's own handlers, and their ids would then be invalid.
        for (const gulong handler : m_blocked)
            g_signal_handler_unblock(m_model, handler);
        // Setting the model to null and back makes the views read all rows anew. Events are off
        // meanwhile, so that the change of active row this causes is not taken for a choice by the
        // user.
        m_combo->GTKDisableEvents();
        gtk_combo_box_set_model(m_widget, nullptr);
        gtk_combo_box_set_model(m_widget, m_model);
        m_combo->GTKEnableEvents();
        g_object_unref(m_model);
    }
    CQuietComboRows(const CQuietComboRows&) = delete;
    CQuietComboRows& operator=(const CQuietComboRows&) = delete;

private:
    static constexpr const char* kRowSignals[] = {"row-inserted", "row-changed", "row-deleted"};
    wxBitmapComboBox* m_combo;
    GtkComboBox* m_widget;
    GtkTreeModel* m_model;
    std::vector<gulong> m_blocked;
};

// The galleries that exist, for refills by cue type (the store refills them all).
std::vector<CChildTemplateDialog*>& OpenGalleries()
{
    // Holds plain pointers without owning them; a gallery adds itself in its constructor and must
    // be removed before its memory goes.
    static std::vector<CChildTemplateDialog*> galleries;
    return galleries;
}

// Works for a gallery that is no longer listed, which matters because both the destroy handler and
// the destructor call it.
void ForgetGallery(CChildTemplateDialog* gallery)
{
    auto& all = OpenGalleries();
    all.erase(std::remove(all.begin(), all.end(), gallery), all.end());
}

// The host is the direct parent, so a gallery must be created as a child of the very window that
// is to receive its events.
wxWindow* HostOf(wxWindow* gallery)
{
    return gallery ? gallery->GetParent() : nullptr;
}

} // namespace

// Out-of-range numbers are clamped to the five pictures: -1 gives picture 0 and 7 gives picture 4.
const wxBitmap& GetTemplateImage(int image)
{
    // Drawn at the first request and not at program start, since bitmaps can only be made once the
    // toolkit is running.
    static const std::array<wxBitmap, 5> images = [] {
        std::array<wxBitmap, 5> all;
        for (int i = 0; i < 5; ++i)
            all[static_cast<size_t>(i)] = DrawTemplateImage(i);
        return all;
    }();
    return images[static_cast<size_t>(std::clamp(image, 0, 4))];
}

// ------------------------------------------------------------------ gallery

CChildTemplateDialog::CChildTemplateDialog(wxWindow* host, bool embedded, bool nameEntry, CCueTemplateStore& store)
    : CBaseForm(380, host), NameEntry(nameEntry), Embedded(embedded), m_store(store)
{
    // The save mode is passed on when a template is made from the cue. It is a one-time setting:
    // the save methods put it back to 2 when they finish.
    SaveMode = embedded ? 0 : 2;
    m_options = new CIconButton(this, kOptionsButtonId, "...");
    m_options->SetToolTip("Template options");
    m_options->SetMinSize(FromDIP(wxSize(22, 22)));
    auto* list = new wxBitmapComboBox(this, kListComboId, wxString(), wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                      wxCB_READONLY);
    auto* names = new wxBitmapComboBox(this, kNameComboId, wxString(), wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                       wxCB_DROPDOWN);
    // Both combos always exist, but only the one that suits NameEntry is filled, shown and
    // listened to. The other stays hidden, so code that reads or changes rows must use m_main.
    m_main = NameEntry ? names : list;
    m_hidden = NameEntry ? list : names;
    m_hidden->Hide();
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(m_options, wxSizerFlags().CenterVertical());
    sizer->Add(m_main, wxSizerFlags(1).CenterVertical().Border(wxLEFT, FromDIP(2)));
    sizer->Add(m_hidden, wxSizerFlags(1).CenterVertical());
    SetSizerAndFit(sizer);
    SetMinSize(wxSize(FromDIP(180), -1));

    m_options->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOptionsClicked(); });
    m_main->Bind(wxEVT_COMBOBOX, &CChildTemplateDialog::OnComboSelected, this);
    // Command ids pass through MapCommandId here just as in BuildMenu; both sides must use the
    // same mapping or a menu choice would find no handler.
    for (int id : {ID_TEMPLATE_SAVE_TO, ID_TEMPLATE_SAVE_TO_NEW, ID_TEMPLATE_SET_DEFAULT, ID_TEMPLATE_PROPERTIES,
                   ID_TEMPLATE_HELP, ID_TEMPLATE_REAPPLY}) {
        Bind(wxEVT_MENU, [this, id](wxCommandEvent&) { RunCommand(id); }, MapCommandId(id));
        Bind(wxEVT_UPDATE_UI, [this, id](wxUpdateUIEvent& e) { e.Enable(IsCommandEnabled(id)); }, MapCommandId(id));
    }
    // Two registrations with different uses: the store refills its galleries after a reload, while
    // the local list serves refills for a single cue type.
    m_store.RegisterGallery(this);
    OpenGalleries().push_back(this);
    Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& e) {
        // Destroy events of child windows travel up to their parent, so without this test the end
        // of a combo would unregister a gallery that is still alive.
        if (e.GetEventObject() == this) {
            m_store.UnregisterGallery(this);
            ForgetGallery(this);
        }
        e.Skip();
    });
}

// Repeats the clean-up for a gallery that is deleted without its destroy event being handled here.
// UnregisterGallery therefore has to accept a gallery it has already dropped.
CChildTemplateDialog::~CChildTemplateDialog()
{
    m_store.UnregisterGallery(this);
    ForgetGallery(this);
}

// The host owns the new gallery as its child window. The cue is set last, so the first fill
// happens when the gallery is already in place.
CChildTemplateDialog* CChildTemplateDialog::ShowForItem(int placeholderId, wxWindow* host, CMainItem* cue,
                                                        bool embedded, bool nameEntry)
{
    auto* gallery = new CChildTemplateDialog(host, embedded, nameEntry);
    if (wxWindow* placeholder = host->FindWindow(placeholderId)) {
        gallery->Move(placeholder->GetPosition());
        // Takes the larger width, so a placeholder of 150 and a best width of 200 give 200; the
        // height of -1 leaves that choice to the toolkit. Without a placeholder the gallery is
        // still made, at its default position.
        gallery->SetSize(wxSize(std::max(placeholder->GetSize().x, gallery->GetBestSize().x), -1));
        placeholder->Hide();
    }
    gallery->Show();
    gallery->SetItem(cue);
    return gallery;
}

// Stores the pointer without taking ownership and refills at once. Callers whose cue may be
// deleted first pass null here, as the two template dialogs do before closing.
void CChildTemplateDialog::SetItem(CMainItem* cue)
{
    m_item = cue;
    FillTemplateCombo();
}

// A negative type means any type. A gallery without a cue is left alone, since there is no type to
// compare.
void CChildTemplateDialog::RefillForCueType(int cueType)
{
    if (m_item && (cueType < 0 || cueType == m_item->GetCueType()))
        FillTemplateCombo();
}

void CChildTemplateDialog::FillTemplateCombo()
{
    // Row i of the combo stands for m_rows[i] from here on, so the two must only be changed
    // together. Pointers got from SelectedRow before this call are no longer valid.
    TemplateGalleryRows fill = BuildTemplateGalleryRows(m_item, m_store);
    m_rows = std::move(fill.rows);
    m_main->Freeze();
    {
        // The list's pop-up menu and every row's cell view follow each change of the rows
        // as it happens, which made a fill of n rows cost n * n updates; they take the
        // finished rows in one go instead.
        CQuietComboRows quiet(m_main);
        m_main->Clear();
        wxArrayString names;
        names.reserve(m_rows.size());
        for (const TemplateGalleryRow& row : m_rows)
            names.push_back(row.name);
        // The cast reaches the Append that takes the whole array, so the names go in with one
        // call; the pictures follow by index.
        static_cast<wxItemContainer*>(m_main)->Append(names);
        for (size_t i = 0; i < m_rows.size(); ++i)
            m_main->SetItemBitmap(static_cast<unsigned>(i), GetTemplateImage(m_rows[i].image));
    }
    // All rows now carry their normal picture, so there is no earlier selection to restore. The
    // selection is set only after the quiet block has ended, because exchanging the model loses
    // the active row.
    m_shownSelection = -1;
    SetSelection(fill.selection);
    m_main->Thaw();
}

void CChildTemplateDialog::RefillTemplates()
{
    if (m_item) {
        FillTemplateCombo();
        return;
    }
    // Without a cue the lyric templates are shown; the stand-in cue goes at once.
    std::unique_ptr<CMainItem> standIn = CreateItemByCueType(CueTypeLyric, false);
    if (standIn)
        standIn->Template.clear();
    m_item = standIn.get();
    FillTemplateCombo();
    m_item = nullptr;
}

// Does nothing unless the parent is a template holder. The holder is called directly first; the
// event then reaches it on a later pass of the event loop.
void CChildTemplateDialog::OnTemplatesRefreshed()
{
    wxWindow* host = HostOf(this);
    auto* holder = dynamic_cast<CTemplateDlgHolder*>(host);
    if (!holder)
        return;
    holder->OnTemplatesRefreshed(this);
    auto* event = new wxCommandEvent(EVT_DISPLAY_TEMPLATE_COMBO, GetId());
    event->SetInt(0);
    event->SetExtraLong(1);
    event->SetEventObject(this);
    // The queue takes ownership of the heap event and deletes it after delivery.
    wxQueueEvent(host->GetEventHandler(), event);
}

int CChildTemplateDialog::GetSelection() const
{
    const int selection = m_main->GetSelection();
    return selection == wxNOT_FOUND ? -1 : selection;
}

// Any row outside the list, such as -1, clears the selection. Setting a selection from code sends
// no combo event, so this does not apply a template.
void CChildTemplateDialog::SetSelection(int row)
{
    if (row < 0 || row >= static_cast<int>(m_rows.size())) {
        m_main->SetSelection(wxNOT_FOUND);
        // An editable combo can hold typed text that belongs to no row, so it is emptied
        // separately.
        if (NameEntry)
            m_main->SetValue(wxString());
    } else {
        m_main->SetSelection(row);
    }
    ShowRowImages();
}

// The selected row shows its selected-row image (the outdated or missing mark).
void CChildTemplateDialog::ShowRowImages()
{
    const int selection = GetSelection();
    // Only two rows ever need a new picture: moving from row 2 to row 5 gives row 2 its normal
    // image back and row 5 its selected one. An unchanged selection touches none.
    if (m_shownSelection == selection)
        return;
    if (m_shownSelection >= 0 && m_shownSelection < static_cast<int>(m_rows.size()))
        m_main->SetItemBitmap(static_cast<unsigned>(m_shownSelection),
                              GetTemplateImage(m_rows[static_cast<size_t>(m_shownSelection)].image));
    if (selection >= 0)
        m_main->SetItemBitmap(static_cast<unsigned>(selection),
                              GetTemplateImage(m_rows[static_cast<size_t>(selection)].selectedImage));
    m_shownSelection = selection;
}

wxWindow* CChildTemplateDialog::GetOptionsButton() const
{
    return m_options;
}

wxString CChildTemplateDialog::GetText() const
{
    return m_main->GetValue();
}

// Returns a pointer into m_rows, or null without a selection. It holds only until the next fill,
// so a caller must copy what it needs before anything that may refill the gallery.
const TemplateGalleryRow* CChildTemplateDialog::SelectedRow() const
{
    const int selection = GetSelection();
    return selection >= 0 && selection < static_cast<int>(m_rows.size()) ? &m_rows[static_cast<size_t>(selection)]
                                                                          : nullptr;
}

void CChildTemplateDialog::EnableGallery(bool enable)
{
    m_options->Enable(enable);
    m_main->Enable(enable);
    m_hidden->Enable(enable);
    Enable(enable);
}

// Runs the host's handler before returning. A host told of a coming change therefore still sees
// the cue as it was, for instance to keep a state for undoing.
void CChildTemplateDialog::Notify(int bits)
{
    wxWindow* host = HostOf(this);
    if (!host)
        return;
    wxCommandEvent event(EVT_TEMPLATE_GALLERY_NOTIFY, GetId());
    event.SetInt(bits);
    event.SetEventObject(this);
    host->GetEventHandler()->ProcessEvent(event);
}

void CChildTemplateDialog::OnComboSelected(wxCommandEvent&)
{
    ShowRowImages();
    OnTemplateSelected();
}

// Applies without asking; the question belongs to OnTemplateSelected. A row with no template cue
// behind it is ignored.
void CChildTemplateDialog::ApplySelectedTemplate(bool wholeCue)
{
    const TemplateGalleryRow* row = SelectedRow();
    if (!row || !row->templ)
        return;
    // Taken out of the row before the host is notified, since a refill in its handler would
    // replace the rows.
    CMainItem* templ = row->templ;
    Notify(kTemplateNotifyBeforeChange);
    // A gallery that applies on selection leaves the current page first. The dialogs turn
    // ApplyOnSelect off, so there the current page stays as it was.
    if (ApplyOnSelect && m_item)
        m_item->SetCurrentPage(-1);
    ApplyTemplateToCue(m_item, templ, wholeCue);
    Notify(kTemplateNotifyApplied);
}

// Serves both a choice in the combo and the Reapply command. The host hears of the pick first,
// even when ApplyOnSelect is off and nothing else happens. After a refusal the combo goes back to
// the row that FindRowAfterDecline finds for the cue, and the host is told so.
void CChildTemplateDialog::OnTemplateSelected()
{
    if (wxWindow* host = HostOf(this)) {
        wxCommandEvent event(EVT_TEMPLATE_PICKED, GetId());
        event.SetEventObject(this);
        host->GetEventHandler()->ProcessEvent(event);
    }
    if (!ApplyOnSelect)
        return;
    if (ConfirmApplyTemplate(this)) {
        ApplySelectedTemplate(true);
        return;
    }
    SetSelection(FindRowAfterDecline(m_rows, m_item));
    Notify(kTemplateNotifyRestored);
}

void CChildTemplateDialog::OnSetAsDefaultTemplate()
{
    const TemplateGalleryRow* row = SelectedRow();
    if (!row || !m_item)
        return;
    const int type = m_item->GetCueType();
    // The name is stored before the refills, which read it from the store. The refills replace
    // m_rows, so row must not be used after them; the loop runs over a copy of the list so that a
    // change to the list cannot upset it.
    m_store.DefaultTemplateNames()[type] = row->name;
    // Every gallery of the type moves its default row to the top.
    for (CChildTemplateDialog* gallery : std::vector<CChildTemplateDialog*>(OpenGalleries()))
        gallery->RefillForCueType(type);
}

// Makes a template from the cue, writes it, links the cue to it and reloads the type, in that
// order. It asks nothing about an existing file of that name; OnSaveToNewTemplate does that
// beforehand.
void CChildTemplateDialog::SaveAsNewTemplate(const wxString& name)
{
    if (!m_item)
        return;
    CMainItem* cue = m_item;
    const int type = cue->GetCueType();
    Notify(kTemplateNotifyBeforeChange);
    std::unique_ptr<CMainItem> templ = CreateTemplateFromCue(cue, cue, SaveMode);
    if (templ) {
        templ->Template = name;
        const int64_t modified = templ->ModificationTime;
        if (m_store.WriteTemplateFile(*templ, true)) {
            // Only a cue with no current page is linked to the new template. With a page current,
            // say CurrentPage = 2, the file is written but the cue keeps its former link.
            if (cue->CurrentPage < 0) {
                cue->Template = name;
                cue->TemplateModified = modified;
                cue->ModificationTime = modified;
                Notify(kTemplateNotifyLinkChanged);
            }
            // Reloading comes after the link is set, so galleries refilled by it already see the
            // cue's new template name and time.
            m_store.ReloadTemplates(type);
            if (type == CueTypeLyric && GetModelDialogHooks().refreshQuickLyrics)
                GetModelDialogHooks().refreshQuickLyrics();
        }
    }
    // A type that has no default yet gets one now, taken from the row that is selected at this
    // point.
    if (m_store.DefaultTemplateNames()[type].empty())
        OnSetAsDefaultTemplate();
    SaveMode = 2;
}

void CChildTemplateDialog::OnSaveToNewTemplate()
{
    wxString name;
    // When AskTemplateName is set it replaces the dialog; returning false counts as cancelling.
    if (AskTemplateName) {
        if (!AskTemplateName(name))
            return;
    } else {
        CNewTemplateDialog dialog(this);
        if (dialog.ShowModal() != wxID_OK)
            return;
        name = dialog.m_strName;
    }
    if (m_item) {
        const int type = m_item->GetCueType();
        if (wxFileName::FileExists(m_store.GetTemplateFileName(type, name))) {
            const wxString text = wxString::Format("A %s template named %s already exists. Do you want to replace it?",
                                                   GetCueTypeName(type), name);
            // Any answer other than Yes leaves the existing file and the cue untouched.
            if (ShowWindowMessageBox(this, text, wxString(), MB_YESNO | MB_ICONQUESTION) != IDYES)
                return;
        }
    }
    SaveAsNewTemplate(name);
    SaveMode = 2;
    // SaveAsNewTemplate refreshes only the quick lyrics, so its callers refresh the quick Bible
    // themselves; CTemplateDialogSave::OnSave does the same.
    if (m_item && m_item->GetCueType() == CueTypeBible && GetModelDialogHooks().refreshQuickBible)
        GetModelDialogHooks().refreshQuickBible();
}

void CChildTemplateDialog::OnSaveToTemplate()
{
    const TemplateGalleryRow* row = SelectedRow();
    if (!row)
        return;
    Notify(kTemplateNotifyBeforeChange);
    CMainItem* source = m_item;
    // Saving back needs a cue that is linked to a template; without a link only the save mode is
    // reset.
    if (!source || source->Template.empty()) {
        SaveMode = 2;
        return;
    }
    std::unique_ptr<CMainItem> made;
    CMainItem* templ = row->templ;
    // A row may have a name but no template cue. The template is then made afresh from the cue and
    // owned by made until the method ends; otherwise the store's own cue is updated in place.
    if (!templ) {
        made = CreateTemplateFromCue(source, source, SaveMode);
        templ = made.get();
    } else {
        uint32_t fg = 0, bg = 0, st = 0;
        GetTemplateLayerMasks(*source, fg, bg, st);
        // False only when a page is current and the save mode is 1: CurrentPage 2 with mode 1
        // gives false, while CurrentPage -1 or mode 2 gives true.
        const bool wholeCue = !(source->CurrentPage >= 0 && SaveMode == 1);
        templ->ApplyTemplate(source->TemplateFlags, fg, bg, st, source, wholeCue, false);
        templ->ModificationTime = static_cast<int64_t>(std::time(nullptr));
    }
    if (templ) {
        templ->Template = source->Template;
        // The write reads the store again, which deletes the template cue: keep its time.
        const int64_t modified = templ->ModificationTime;
        const int type = source->GetCueType();
        if (m_store.WriteTemplateFile(*templ, false)) {
            // The cue gets the time that was written with the file, and before the reload, so the
            // refilled galleries find the two equal.
            source->TemplateModified = modified;
            m_store.ReloadTemplates(type);
        }
    }
    SaveMode = 2;
}

// The template cue supplies the dialog's title, while the chosen properties are stored in the
// gallery's own cue.
void CChildTemplateDialog::OnTemplateProperties()
{
    const TemplateGalleryRow* row = SelectedRow();
    if (!row || !row->templ)
        return;
    CSaveTemplateDialog dialog(this, row->templ, m_item, m_store);
    if (dialog.ShowModal() != wxID_OK)
        return;
    if (wxWindow* host = HostOf(this)) {
        auto* event = new wxCommandEvent(EVT_TEMPLATE_GALLERY_NOTIFY, GetId());
        event->SetInt(kTemplateNotifyLinkChanged);
        event->SetEventObject(this);
        // Queued and not sent directly, unlike Notify, so the host reacts only after this command
        // has returned.
        wxQueueEvent(host->GetEventHandler(), event);
    }
}

// Save to Template needs just a row, because OnSaveToTemplate can make a missing template cue;
// Properties and Reapply work on that cue and so require it. Commands not named here are always
// enabled.
bool CChildTemplateDialog::IsCommandEnabled(int commandId) const
{
    const TemplateGalleryRow* row = SelectedRow();
    switch (commandId) {
    case ID_TEMPLATE_SAVE_TO: return row != nullptr;
    case ID_TEMPLATE_PROPERTIES:
    case ID_TEMPLATE_REAPPLY: return row && row->templ;
    case ID_TEMPLATE_SET_DEFAULT: return CanSetAsDefaultTemplate(row, m_item, m_store);
    default: return true;
    }
}

void CChildTemplateDialog::RunCommand(int commandId)
{
    // The state is checked again because commands also arrive without the menu, as from
    // CTemplateDialogSave::OnSave.
    if (!IsCommandEnabled(commandId))
        return;
    switch (commandId) {
    case ID_TEMPLATE_SAVE_TO: OnSaveToTemplate(); break;
    case ID_TEMPLATE_SAVE_TO_NEW: OnSaveToNewTemplate(); break;
    case ID_TEMPLATE_PROPERTIES: OnTemplateProperties(); break;
    case ID_TEMPLATE_REAPPLY: OnTemplateSelected(); break;
    case ID_TEMPLATE_SET_DEFAULT: OnSetAsDefaultTemplate(); break;
    case ID_TEMPLATE_HELP:
        if (GetModelDialogHooks().help)
            GetModelDialogHooks().help(kTemplateHelpContext);
        break;
    default: break;
    }
}

std::unique_ptr<wxMenu> CChildTemplateDialog::BuildMenu() const
{
    // The enabled states are fixed when the menu is built, so a new menu is made for each click. A
    // gallery that is not embedded offers only the default and help commands.
    auto menu = std::make_unique<wxMenu>();
    auto add = [&](int id, const char* text) {
        menu->Append(MapCommandId(id), text);
        menu->Enable(MapCommandId(id), IsCommandEnabled(id));
    };
    if (Embedded) {
        add(ID_TEMPLATE_SAVE_TO, "Save to Template");
        add(ID_TEMPLATE_SAVE_TO_NEW, "Save to New Template...");
        add(ID_TEMPLATE_PROPERTIES, "Template Properties...");
        menu->AppendSeparator();
        add(ID_TEMPLATE_REAPPLY, "Reapply Template");
        menu->AppendSeparator();
        add(ID_TEMPLATE_SET_DEFAULT, "Set as Default Template");
        menu->AppendSeparator();
        add(ID_TEMPLATE_HELP, "Help");
    } else {
        add(ID_TEMPLATE_SET_DEFAULT, "Set as Default Template");
        menu->AppendSeparator();
        add(ID_TEMPLATE_HELP, "Help with Templates");
    }
    return menu;
}

void CChildTemplateDialog::OnOptionsClicked()
{
    std::unique_ptr<wxMenu> menu = BuildMenu();
    const wxRect button = m_options->GetRect();
    // The position is relative to the gallery, the button's parent: a button with top 0 and height
    // 22 has its bottom at 21, so the menu opens at 22. PopupMenu returns once the menu has
    // closed, so the menu can be freed here.
    PopupMenu(menu.get(), button.GetLeft(), button.GetBottom() + 1);
}

// ------------------------------------------------------------------ the two dialogs

namespace {

// The gallery of a template dialog: over the placeholder, its "..." button hidden,
// applying only when asked.
CChildTemplateDialog* MakeDialogGallery(wxDialog* dialog, bool nameEntry, const wxString& okLabel)
{
    auto* placeholder = new wxPanel(dialog, kPlaceholderId);
    placeholder->Hide();
    auto* gallery = new CChildTemplateDialog(dialog, true, nameEntry);
    gallery->GetOptionsButton()->Hide();
    // Choosing a row in a dialog must change nothing until its button is pressed, and must not
    // bring up the warning.
    gallery->ApplyOnSelect = false;
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(dialog, wxID_ANY, "Name:"), wxSizerFlags().CenterVertical());
    row->Add(gallery, wxSizerFlags(1).CenterVertical().Border(wxLEFT, dialog->FromDIP(6)));
    top->Add(row, wxSizerFlags().Expand().Border(wxALL, dialog->FromDIP(10)));
    auto* buttons = new wxStdDialogButtonSizer();
    auto* ok = new wxButton(dialog, wxID_OK, okLabel);
    ok->SetDefault();
    buttons->AddButton(ok);
    buttons->AddButton(new wxButton(dialog, wxID_CANCEL, "Cancel"));
    buttons->Realize();
    top->Add(buttons, wxSizerFlags().Right().Border(wxALL, dialog->FromDIP(10)));
    dialog->SetSizerAndFit(top);
    dialog->SetMinSize(wxSize(dialog->FromDIP(320), -1));
    dialog->Fit();
    return gallery;
}

} // namespace

CTemplateDialogApply::CTemplateDialogApply(wxWindow* parent) : CBaseDialog(25799, parent, "Apply Template")
{
    m_gallery = MakeDialogGallery(this, false, "Apply");
    // Handling the OK button here replaces the default closing, so the template is applied before
    // the dialog ends.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnApply(); }, wxID_OK);
}

void CTemplateDialogApply::SetItem(CMainItem* cue)
{
    m_item = cue;
    m_gallery->SetItem(cue);
}

void CTemplateDialogApply::OnApply()
{
    // False leaves the cue's current page in force, whereas a pick in an applying gallery uses
    // true. The warning is not shown on this path.
    m_gallery->ApplySelectedTemplate(false);
    // The cue may go with the dialog's owner; the gallery must not keep it.
    m_gallery->SetItem(nullptr);
    EndModal(wxID_OK);
}

CTemplateDialogSave::CTemplateDialogSave(wxWindow* parent) : CBaseDialog(25800, parent, "Save As Template...")
{
    m_gallery = MakeDialogGallery(this, true, "Save");
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSave(); }, wxID_OK);
}

void CTemplateDialogSave::SetItem(CMainItem* cue)
{
    m_item = cue;
    m_gallery->SetItem(cue);
}

// Decides by name between updating and creating. For a cue linked to "Verse", typing " verse "
// updates that template, since outer blanks and letter case are ignored, while "Verse 2" makes a
// new one.
void CTemplateDialogSave::OnSave()
{
    const wxString name = m_gallery->GetText().Strip(wxString::both);
    // A nameless template would be written as "<type> - .cvt": ask for a name instead.
    if (name.empty()) {
        ShowWindowMessageBox(this, "Please enter a name for the new template.", wxString(), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Mode 1 allows a save of the current page alone. It has to be set before either path, as both
    // read it and then reset it to 2.
    m_gallery->SaveMode = 1;
    if (m_item && !name.IsSameAs(m_item->Template, false))
        m_gallery->SaveAsNewTemplate(name);
    else
        m_gallery->RunCommand(ID_TEMPLATE_SAVE_TO);
    if (m_item && m_item->GetCueType() == CueTypeBible && GetModelDialogHooks().refreshQuickBible)
        GetModelDialogHooks().refreshQuickBible();
    m_gallery->SetItem(nullptr);
    EndModal(wxID_OK);
}

// ------------------------------------------------------------------ name dialog

CNewTemplateDialog::CNewTemplateDialog(wxWindow* parent) : CBaseDialog(521, parent, "New Tempate")
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, wxID_ANY, "Template Name:"), wxSizerFlags().Border(wxLEFT | wxTOP | wxRIGHT, FromDIP(10)));
    m_edit = new wxTextCtrl(this, 1629);
    top->Add(m_edit, wxSizerFlags().Expand().Border(wxALL, FromDIP(10)));
    auto* buttons = new wxStdDialogButtonSizer();
    auto* ok = new wxButton(this, wxID_OK, "Save");
    ok->SetDefault();
    buttons->AddButton(ok);
    buttons->AddButton(new wxButton(this, wxID_CANCEL, "Cancel"));
    buttons->Realize();
    top->Add(buttons, wxSizerFlags().Right().Border(wxALL, FromDIP(10)));
    SetSizerAndFit(top);
    SetMinSize(wxSize(FromDIP(300), -1));
    Fit();
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSave(); }, wxID_OK);
}

void CNewTemplateDialog::OnSave()
{
    // The caller reads m_strName after the dialog returns OK. An empty name keeps the dialog open
    // with the cursor back in the field.
    m_strName = m_edit->GetValue();
    if (m_strName.empty()) {
        ShowWindowMessageBox(this, "Please enter a name for the new template.", wxString(), MB_OK | MB_ICONEXCLAMATION);
        m_edit->SetFocus();
        return;
    }
    EndModal(wxID_OK);
}

// ------------------------------------------------------------------ property dialog

CSaveTemplateDialog::CSaveTemplateDialog(wxWindow* parent, const CMainItem* templ, CMainItem* source,
                                         CCueTemplateStore& store)
    : CBaseDialog(355, parent, "Template Properties"), m_source(source)
{
    // The title shows the template's file name without folder and extension.
    if (templ)
        SetTitle("Template Properties: " + wxFileName(store.GetTemplateFileName(templ->GetCueType(), templ->Template)).GetName());
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, wxID_ANY, "Select the properties that are to be saved with the template:"),
             wxSizerFlags().Border(wxALL, FromDIP(10)));
    // Ids, titles, property lists and the masks in OnOK share one index, so index 1 is Foreground
    // in all of them. The ids do not rise in order (1786 stands before 1785); reordering one array
    // means reordering all.
    static const int ids[4] = {1783, 1784, 1786, 1785};
    static const char* const titles[4] = {"Other", "Foreground", "Background", "Soundtrack"};
    const TemplatePropertyLists lists = BuildTemplatePropertyLists(source);
    auto* grid = new wxGridSizer(2, FromDIP(8), FromDIP(8));
    for (size_t i = 0; i < 4; ++i) {
        auto* box = new wxStaticBoxSizer(wxVERTICAL, this, titles[i]);
        auto* list = new wxListCtrl(box->GetStaticBox(), ids[i], wxDefaultPosition, FromDIP(wxSize(200, 160)),
                                    wxLC_REPORT | wxLC_NO_HEADER | wxLC_SINGLE_SEL);
        // Check boxes have to be switched on before rows are ticked, because CheckItem has no
        // effect without them.
        list->EnableCheckBoxes(true);
        list->AppendColumn(wxString(), wxLIST_FORMAT_LEFT, FromDIP(180));
        for (const TemplatePropertyRow& row : lists[i].rows) {
            const long at = list->InsertItem(list->GetItemCount(), row.name);
            // Each row carries its property bit as item data; OnOK relies on it to build the mask
            // without knowing the names.
            list->SetItemData(at, static_cast<long>(row.bit));
            list->CheckItem(at, row.checked);
        }
        if (list->GetItemCount() > 0) {
            list->SetItemState(0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                               wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        }
        list->Enable(lists[i].enabled);
        box->Add(list, wxSizerFlags(1).Expand());
        grid->Add(box, wxSizerFlags(1).Expand());
        m_lists[i] = list;
    }
    top->Add(grid, wxSizerFlags(1).Expand().Border(wxLEFT | wxRIGHT, FromDIP(10)));
    auto* buttons = CreateStdDialogButtonSizer(wxOK | wxCANCEL);
    top->Add(buttons, wxSizerFlags().Right().Border(wxALL, FromDIP(10)));
    SetSizerAndFit(top);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);
}

void CSaveTemplateDialog::OnOK()
{
    // Each list gives one mask, joined from the bits of its ticked rows: bits 1 and 4 ticked and 2
    // unticked give 5. Disabled lists are read as well, so their ticks also count.
    std::array<uint32_t, 4> masks{};
    for (size_t i = 0; i < 4; ++i) {
        const wxListCtrl* list = m_lists[i];
        for (long row = 0; row < list->GetItemCount(); ++row)
            if (list->IsItemChecked(row))
                masks[i] |= static_cast<uint32_t>(list->GetItemData(row));
    }
    // The masks go to the cue alone; no template file is written here.
    if (m_source)
        StoreTemplatePropertyMasks(*m_source, masks);
    EndModal(wxID_OK);
}

// ------------------------------------------------------------------ warning

CApplyTemplateDialog::CApplyTemplateDialog(wxWindow* parent) : CBaseDialog(22990, parent, "Apply Template?")
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* text = new wxStaticText(this, wxID_ANY,
                                  "Warning: Applying (or reapplying) a template will cause some current properties to "
                                  "be replaced by properties in the template. (Properties not in the template will be "
                                  "unaffected.)");
    // Wrapped before the sizer is fitted, otherwise the long text would set the dialog's width.
    text->Wrap(FromDIP(340));
    top->Add(text, wxSizerFlags().Border(wxALL, FromDIP(10)));
    m_check = new wxCheckBox(this, 1966, "Don't show this warning again");
    top->Add(m_check, wxSizerFlags().Border(wxLEFT | wxRIGHT, FromDIP(10)));
    auto* buttons = new wxStdDialogButtonSizer();
    auto* ok = new wxButton(this, wxID_OK, "Apply");
    ok->SetDefault();
    buttons->AddButton(ok);
    buttons->AddButton(new wxButton(this, wxID_CANCEL, "Cancel"));
    buttons->Realize();
    top->Add(buttons, wxSizerFlags().Right().Border(wxALL, FromDIP(10)));
    SetSizerAndFit(top);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // The check box is read only on Apply, so cancelling never turns the warning off.
        m_bDontShow = m_check->GetValue();
        EndModal(wxID_OK);
    }, wxID_OK);
}

int32_t& ApplyTemplateWarningSwitch()
{
    // Used when no hook is set or the hook returns null; this value lasts only as long as the
    // program runs. The result is a reference, so writing to it changes whichever switch is in
    // use.
    static int32_t ownSwitch = 0;
    int32_t* off = GetModelDialogHooks().applyTemplateWarningOff ? GetModelDialogHooks().applyTemplateWarningOff()
                                                                 : nullptr;
    return off ? *off : ownSwitch;
}

// Returns true without a dialog once the switch is not zero. Cancelling returns false and leaves
// the switch as it was.
bool ConfirmApplyTemplate(wxWindow* parent)
{
    int32_t& off = ApplyTemplateWarningSwitch();
    if (off)
        return true;
    CApplyTemplateDialog dialog(parent);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    // The switch is looked up again, so the value goes to the place the hook names after the
    // dialog has run. A ticked box stores 1, and the next call then returns true at once.
    ApplyTemplateWarningSwitch() = dialog.m_bDontShow ? 1 : 0;
    return true;
}
