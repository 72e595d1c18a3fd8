// What the slide import's files share: its texts, help topics, captions and button rows.
#pragma once

#include "base/GlobalHelpers.h"
#include "base/HelpTopics.h"
#include "impex/slides/gui/SlideImportWizard.h"

#include <wx/button.h>
#include <wx/propgrid/editors.h>
#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace slideimport {


// Text ids: Str turns one into its text, while ShowMessageBoxId takes the id itself. The values
// follow no single order, so check the whole list before taking a new number.
enum : unsigned {
    IDS_IMPORT_SLIDES = 66201, IDS_IMPORT_SONG = 66202, IDS_SELECT_SLIDES = 66203, IDS_ADD_SONG_DATA = 66204,
    IDS_ADD_LYRICS = 66205, IDS_SET_PLAY_ORDER = 66206, IDS_CHECK_ALL = 66207, IDS_UNCHECK_ALL = 66208,
    IDS_CUE_TYPE = 66209, IDS_PAGINATION = 66210, IDS_GRAPHIC = 66211, IDS_TEXT = 66212, IDS_LYRIC = 66213,
    IDS_CUE_PER_SLIDE = 66214, IDS_SINGLE_CUE = 66215, IDS_CONVERT_BACKGROUNDS = 66216, IDS_FOLDER_NOTE = 66217,
    IDS_FOLDER_NAME = 66218, IDS_PLACE = 66219, IDS_NO_SELECTED_SLIDES = 66220, IDS_UNABLE_TO_CREATE_FOLDER = 66221,
    IDS_OPENING = 66222, IDS_GETTING_TEXT = 66223, IDS_GETTING_BACKGROUNDS = 66224, IDS_ASSIGN_GROUPS = 66225,
    IDS_SONG_DATA_NOTE = 66226, IDS_OTHER = 66228, IDS_RESTORE = 66229, IDS_RESTORE_NOTE = 66230,
    IDS_INVALID_SAVING_LYRIC = 66231, IDS_BACK = 66232, IDS_CANCEL = 66233, IDS_HELP = 66234,
    IDS_FIRST_OTHER_KIND = 66235, IDS_VERSE = 66242, IDS_CONVERTED_TEXT = 66246, IDS_NO_OFFICE = 66200,
    IDS_INVALID_OPENING = 817, IDS_TEMP_FILES = 815, IDS_SELECT_TEXT = 818, IDS_NUMBER_RANGE = 57685,
    IDS_CREATE_PLAY_ORDER = 50052, IDS_TITLE_AND_ID = 57687, IDS_RECORD_EXISTS = 51731, IDS_STANZA_EXISTS = 51736,
    IDS_NEXT = 60212, IDS_IMPORT = 59510, IDS_CHOOSE_FOLDER = 50015, IDS_LYRIC_CUE = 50206, IDS_DATA = 60122,
    IDS_POWERPOINT_FILES = 51936, IDS_PASTE = 60075, IDS_ADD = 42758, IDS_DELETE = 42759, IDS_DELETE_ALL = 42760,
    IDS_BROWSE_FILE = 50186, IDS_BROWSE_FOLDER = 50187, IDS_FIRST_SLIDE = 50188, IDS_PREVIOUS_SLIDE = 50189,
    IDS_NEXT_SLIDE = 50190, IDS_LAST_SLIDE = 50191, IDS_MANAGE_GROUPS = 51741, IDS_CUES_NOT_ADDED = 70800,
};
enum : int {
    kHelpSlides = helptopic::kSlideImport,
    kHelpLyricsInSlides = helptopic::kSlideImportStanzas,
    kHelpLyricImport = helptopic::kGeneral
};
// Indexes start at 0 and follow the order in which SlideImport::Init adds its pages. The wizards
// with two pages have no page 3, which SlideImport::Navigate checks.
enum : int { kPageCount = 4, kResultPage = 3 };

inline wxString Str(unsigned id)
{
    return LoadResString(id);
}

inline wxStaticText* Caption(wxWindow* parent, int id, unsigned text, const wxFont& font)
{
    auto* caption = new wxStaticText(parent, id, Str(text));
    // Without a valid title font the caption keeps the window's default font.
    if (font.IsOk())
        caption->SetFont(font);
    return caption;
}

// The script view's cue conversion; false when there is none or it made no cue.
inline bool ConvertCues(int command, const SlideConversionJob& job)
{
    const SlideImportHooks& hooks = GetSlideImportHooks();
    // An empty hook and a failed conversion look the same to the caller, which shows one message
    // for both.
    return hooks.convertCues && hooks.convertCues(command, job);
}

inline void ShowHelp(int topic)
{
    if (GetSlideImportHooks().showHelp)
        GetSlideImportHooks().showHelp(topic);
}

inline wxBitmap ToBitmap(const CRgbaPicture& picture)
{
    // A picture that was not rendered comes in empty and gives an invalid bitmap, which the
    // callers use as a blank.
    if (picture.GetWidth() <= 0 || picture.GetHeight() <= 0)
        return wxBitmap();
    // The false skips clearing the image, since the loop writes each byte of it.
    wxImage image(picture.GetWidth(), picture.GetHeight(), false);
    const std::vector<uint8_t>& pixels = picture.Pixels();
    unsigned char* rgb = image.GetData();
    // Four bytes per pixel become three and the alpha byte is dropped: pixel 2 moves from bytes 8
    // to 10 to bytes 6 to 8. The size_t factors keep the product from overflowing an int.
    for (size_t i = 0, n = size_t(picture.GetWidth()) * size_t(picture.GetHeight()); i < n; ++i) {
        rgb[i * 3] = pixels[i * 4];
        rgb[i * 3 + 1] = pixels[i * 4 + 1];
        rgb[i * 3 + 2] = pixels[i * 4 + 2];
    }
    return wxBitmap(image);
}

// The page's own button 1 (Next, Import, Import More Slides), not one of a child's.
inline wxButton* DefaultButtonOf(wxWindow* page)
{
    // GetChildren lists direct children, so a button with id 1 inside a nested panel is not found.
    for (wxWindow* child : page->GetChildren())
        if (child->GetId() == 1)
            if (auto* button = dynamic_cast<wxButton*>(child))
                return button;
    return nullptr;
}

// The bottom row of a page: Help, < Back, the page's default button (1) and Cancel.
inline wxSizer* ButtonRow(wxWindow* page, int helpId, int backId, wxButton*& next, const wxString& nextLabel)
{
    // The id 1 given to the next button is what DefaultButtonOf looks for. No handler is bound
    // here: the page binds its own and adds the returned row to its sizer.
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxButton(page, helpId, Str(IDS_HELP)));
    row->AddStretchSpacer();
    row->Add(new wxButton(page, backId, Str(IDS_BACK)), wxSizerFlags().Border(wxRIGHT, 4));
    next = new wxButton(page, 1, nextLabel);
    row->Add(next, wxSizerFlags().Border(wxRIGHT, 8));
    row->Add(new wxButton(page, 2, Str(IDS_CANCEL)));
    return row;
}

// The text editor of the song data grid whose button pastes, with the tip saying so.
class CPasteButtonEditor : public wxPGTextCtrlAndButtonEditor {
public:
    // The grid registers editors by name, so this one must differ from the base editor's name.
    wxString GetName() const override { return "PasteTextCtrlAndButton"; }
    wxPGWindowList CreateControls(wxPropertyGrid* grid, wxPGProperty* property, const wxPoint& pos,
                                  const wxSize& size) const override
    {
        wxPGWindowList controls = wxPGTextCtrlAndButtonEditor::CreateControls(grid, property, pos, size);
        // The secondary window of this editor is its button; the primary one is the text field.
        if (wxWindow* button = controls.GetSecondary())
            button->SetToolTip(Str(IDS_PASTE));
        return controls;
    }
};

inline const wxPGEditor* PasteButtonEditor()
{
    // The grid owns registered editors for the rest of the program's life.
    static wxPGEditor* editor = wxPropertyGrid::RegisterEditorClass(new CPasteButtonEditor);
    return editor;
}

// A string item of the song data grid with its paste button.
class CPasteStringProperty : public wxStringProperty {
public:
    CPasteStringProperty(const wxString& label, const wxString& value, std::function<void()> paste)
        : wxStringProperty(label, wxPG_LABEL, value), m_paste(std::move(paste))
    {
    }
    const wxPGEditor* DoGetEditorClass() const override { return PasteButtonEditor(); }
    bool OnEvent(wxPropertyGrid* grid, wxWindow* primary, wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_BUTTON) {
            if (m_paste)
                m_paste();
            // False tells the grid that this event changed no value, so the paste callback has to
            // set the new value itself.
            return false;
        }
        return wxStringProperty::OnEvent(grid, primary, event);
    }

private:
    std::function<void()> m_paste;
};

struct GridItem {
    int field;
    unsigned name;
    unsigned description;
};
// The two tables together hold each SongDataField once: five basic fields here, and three
// reference fields below.
const GridItem kBasicItems[] = {{kFieldTitle, 51810, 60178},   {kFieldCueName, 185, 60179}, {kFieldAuthor, 147, 60180},
                                {kFieldCopyright, 148, 60181}, {kFieldSongId, 60119, 60182}};
const GridItem kReferenceItems[] = {{kFieldCcli, 60120, 60183}, {kFieldPage, 60118, 60184}, {kFieldInfo, 159, 60185}};

} // namespace slideimport
