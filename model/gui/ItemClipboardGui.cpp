/*
 * Carries cue lists and slides across the clipboard and through drag and drop as one byte block in
 * a custom format, and keeps a summary of what the clipboard offers. A copy turns the array into a
 * block, wraps it in a data object and hands it to PutOnClipboard, which also notes the new offer
 * at once; a paste runs back through ReadClipboardBlock. That summary is one shared state,
 * replaced by the program's own copies and by GTK's answers to target requests. Drops try the cue
 * block first, then file names, and DraggedCuesOf keeps its last reading for repeated drag events.
 */
#include "model/gui/ItemClipboardGui.h"

#include "model/ItemClipboard.h"
#include "model/Verse.h"

#include <wx/clipbrd.h>
#include <wx/log.h>

#include <string>

#include <gtk/gtk.h>

const wxDataFormat& GetScriptClipboardFormat()
{
    static const wxDataFormat format(kScriptClipboardFormat);
    return format;
}

const wxDataFormat& GetSubitemClipboardFormat()
{
    static const wxDataFormat format(kSubitemClipboardFormat);
    return format;
}

namespace {

class CClipboardWatch {
public:
    static CClipboardWatch& Get()
    {
        static CClipboardWatch watch;
        return watch;
    }
    const ClipboardOffer& Offer()
    {
        // The watch starts with the first question. GTK may answer the request after this call has
        // returned, so the first caller can still see all four flags false.
        if (!m_clipboard) {
            m_clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
            g_signal_connect(m_clipboard, "owner-change", G_CALLBACK(OnOwnerChange), this);
            Ask();
        }
        return m_offer;
    }
    void Ask()
    {
        // Without a clipboard handle there is nothing to refresh; the first Offer() sends its own
        // request.
        if (m_clipboard)
            gtk_clipboard_request_targets(m_clipboard, OnTargets, this);
    }
    // The program's own copy: known at once; the notice of the change follows.
    void Note(const ClipboardOffer& offer)
    {
        // Called for its side effect: the change signal must be connected, or later copies by
        // other programs would never replace this offer. The assignment comes second so that it
        // also overrides an answer given during the call.
        Offer();
        m_offer = offer;
    }

private:
    static void OnOwnerChange(GtkClipboard*, GdkEvent*, gpointer watch) { static_cast<CClipboardWatch*>(watch)->Ask(); }
    static void OnTargets(GtkClipboard*, GdkAtom* atoms, gint count, gpointer data)
    {
        auto& offer = static_cast<CClipboardWatch*>(data)->m_offer;
        // The flags below are only ever switched on, so the old offer has to be cleared first. A
        // null atom list then leaves everything false.
        offer = ClipboardOffer{};
        const wxString cues = GetScriptClipboardFormat().GetId();
        for (gint i = 0; atoms && i < count; ++i) {
            // gdk_atom_name returns a newly allocated string, freed as soon as wxString has its
            // copy.
            gchar* name = gdk_atom_name(atoms[i]);
            const wxString target = wxString::FromUTF8(name);
            g_free(name);
            offer.cues = offer.cues || target == cues;
            offer.files = offer.files || target == "text/uri-list";
            offer.copiedFiles = offer.copiedFiles || target == "x-special/gnome-copied-files";
        }
        offer.text = atoms && gtk_targets_include_text(atoms, count);
    }

    GtkClipboard* m_clipboard = nullptr;
    ClipboardOffer m_offer;
};

wxCustomDataObject* BlockObject(const wxDataFormat& format, const std::vector<uint8_t>& block)
{
    auto* object = new wxCustomDataObject(format);
    // SetData copies the bytes, so the block may be a temporary of the caller. The object itself
    // is the caller's to pass on or delete.
    object->SetData(block.size(), block.data());
    return object;
}

// Takes over the object whatever the result: it is deleted here when the clipboard cannot be
// opened, and belongs to the clipboard once SetData has been called.
bool PutOnClipboard(wxDataObject* object)
{
    wxClipboardLocker lock;
    if (!lock) {
        delete object;
        return false;
    }
    if (!wxTheClipboard->SetData(object))
        return false;
    NoteOwnClipboardOffer(*object);   // the clipboard keeps the object while it is open
    return true;
}

} // namespace

bool ReadClipboardBlock(const wxDataFormat& format, std::vector<uint8_t>& block)
{
    wxClipboardLocker lock;
    // The caller's block is assigned only after all checks and the read succeed, so a false result
    // leaves its old contents in place.
    if (!lock || !wxTheClipboard->IsSupported(format))
        return false;
    wxCustomDataObject object(format);
    if (!wxTheClipboard->GetData(object))
        return false;
    const auto* data = static_cast<const uint8_t*>(object.GetData());
    block.assign(data, data + object.GetSize());
    return true;
}

bool PutClipboardBlock(const wxDataFormat& format, const std::vector<uint8_t>& block)
{
    return PutOnClipboard(BlockObject(format, block));
}

std::vector<wxString> ClipboardFiles()
{
    std::vector<wxString> paths;
    wxClipboardLocker lock;
    if (!lock || !wxTheClipboard->IsSupported(wxDataFormat(wxDF_FILENAME)))
        return paths;
    wxFileDataObject files;
    if (wxTheClipboard->GetData(files))
        for (const wxString& path : files.GetFilenames())
            paths.push_back(path);
    return paths;
}

wxCustomDataObject* CreateScriptDataObject(const CMainItemArray& items)
{
    return BlockObject(GetScriptClipboardFormat(), CopyToSharedMemory(items));
}

bool CopyItemsToClipboard(const CMainItemArray& items)
{
    return PutOnClipboard(CreateScriptDataObject(items));
}

bool ClipboardHasItems()
{
    // Opens the clipboard and asks it directly, unlike CachedClipboardOffer, which answers from
    // the stored flags.
    wxClipboardLocker lock;
    return !!lock && wxTheClipboard->IsSupported(GetScriptClipboardFormat());
}

bool PasteItemsFromClipboard(CMainItemArray& list)
{
    std::vector<uint8_t> block;
    if (!ReadClipboardBlock(GetScriptClipboardFormat(), block))
        return false;
    ReadFromSharedMemory(block, list);
    return true;
}

bool CopySlidesToClipboard(CVerseArray& slides, int32_t sourceCueType)
{
    return PutOnClipboard(BlockObject(GetSubitemClipboardFormat(), CopySlidesToGlobal(slides, sourceCueType)));
}

bool PasteSlidesFromClipboard(CVerseArray& slides, int32_t& sourceCueType)
{
    std::vector<uint8_t> block;
    // On false, neither the slides nor the source cue type has been touched.
    if (!ReadClipboardBlock(GetSubitemClipboardFormat(), block))
        return false;
    ReadSlidesFromGlobal(block, slides, sourceCueType);
    return true;
}

wxString GetDroppedItems(const wxDataObjectComposite& data, CMainItemArray& list)
{
    const wxDataFormat& format = GetScriptClipboardFormat();
    if (data.IsSupported(format, wxDataObject::Get)) {
        const size_t size = data.GetDataSize(format);
        std::vector<uint8_t> block(size);
        if (size && data.GetDataHere(format, block.data())) {
            CMainItemArray items;
            ReadFromSharedMemory(block, items);
            // A block that holds no cues does not end the search; the file names below still get
            // their turn.
            if (!items.IsEmpty()) {
                for (CItem* item : items)
                    list.Add(item);
                // The list now holds the same pointers, so this array only lets go of them;
                // deleting them here would leave the list with freed cues.
                items.RemoveAll();
                return wxString();
            }
        }
    }
    if (data.IsSupported(wxDF_FILENAME, wxDataObject::Get)) {
        if (auto* files = dynamic_cast<wxFileDataObject*>(data.GetObject(wxDF_FILENAME))) {
            std::vector<wxString> paths(files->GetFilenames().begin(), files->GetFilenames().end());
            return ItemsFromDroppedFiles(paths, list);
        }
    }
    return wxString();
}

void ReadDroppedCues(wxDataObject* data, CMainItemArray& cues)
{
    auto* composite = dynamic_cast<wxDataObjectComposite*>(data);
    if (!composite)
        return;
    try {
        // The script path that may come back is dropped, since callers want cues only.
        GetDroppedItems(*composite, cues);
    } catch (const CArchiveException& error) {
        wxLogDebug("Dropped cues unreadable: %s", error.what());
        // Clears the whole array, including cues it held before the call, so no half-read list
        // remains.
        cues.DeleteAll();
    }
}

const CMainItemArray& DraggedCuesOf(wxDataObject* data)
{
    // What was read last, and from which data: the object, the format it holds and its
    // bytes (a test may hand over other data in an object at the same address).
    struct Read {
        const wxDataObject* from = nullptr;
        wxDataFormat format;
        std::string bytes;
        CMainItemArray cues;
    };
    static Read* const read = new Read;   // kept to the end: cues are not freed at exit
    auto* composite = dynamic_cast<wxDataObjectComposite*>(data);
    const wxDataFormat format = composite ? composite->GetReceivedFormat() : wxDataFormat();
    std::string bytes;
    // With no received format the bytes stay empty and no cues are read.
    if (format.GetType() != wxDF_INVALID) {
        bytes.resize(composite->GetDataSize(format));
        if (!bytes.empty() && !composite->GetDataHere(format, bytes.data()))
            bytes.clear();
    }
    // A null object on the very first call matches the fresh record too and gets its empty list.
    if (data == read->from && format == read->format && bytes == read->bytes)
        return read->cues;
    // Frees the cues of the previous reading, which is why an earlier result must not be used
    // after another call.
    read->cues.DeleteAll();
    // The key is stored before the cues are read, so a damaged block is remembered as empty and
    // not parsed again on each drag event.
    read->from = data;
    read->format = format;
    read->bytes = std::move(bytes);
    if (format.GetType() != wxDF_INVALID)
        ReadDroppedCues(data, read->cues);
    return read->cues;
}

const ClipboardOffer& CachedClipboardOffer()
{
    return CClipboardWatch::Get().Offer();
}

void RefreshClipboardOffer()
{
    CClipboardWatch::Get().Ask();
}

void NoteOwnClipboardOffer(const wxDataObject& object)
{
    ClipboardOffer offer;
    // GetAllFormats writes one entry for each format, so the vector needs its full size
    // beforehand.
    std::vector<wxDataFormat> formats(object.GetFormatCount(wxDataObject::Get));
    object.GetAllFormats(formats.data(), wxDataObject::Get);
    for (const wxDataFormat& format : formats) {
        offer.cues = offer.cues || format == GetScriptClipboardFormat();
        offer.files = offer.files || format == wxDataFormat(wxDF_FILENAME);
        offer.copiedFiles = offer.copiedFiles || format.GetId() == "x-special/gnome-copied-files";
        offer.text = offer.text || format == wxDataFormat(wxDF_UNICODETEXT) || format == wxDataFormat(wxDF_TEXT);
    }
    CClipboardWatch::Get().Note(offer);
}
