/*
 * Edits how the script looks and behaves, on a working copy of the options. Init fills the lists
 * and then the controls, with m_loading keeping those steps from counting as user changes. Font
 * and cue colour choices are taken over at once, with the state colours held apart in m_states;
 * the boxes, choices, numbers and check lists are read only in OnApply. OnApply then copies the
 * whole group into the live options and updates an open script view through optional hooks.
 */
#include "app/gui/ScriptAppearancePage.h"

#include "app/gui/GlobalHelpersGui.h"
#include "app/gui/SettingsStrings.h"
#include "base/GlobalHelpers.h"
#include "cueeditor/bars/gui/ChildFontDialog.h"
#include "model/MediaItem.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/fontdata.h>
#include <wx/dcmemory.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include <vector>

namespace {

// These name the first rows of the colour list, in the order of the row numbers that RowColour is
// given; the cue types follow after them.
constexpr unsigned kRowNames[kStateColourRows] = {51941, 51942, 51943};
// Position is the only link between a name here and its option: LoadControls and OnApply each list
// the four ApplyTo fields in the order manual, timed, end of cues, immediate. A change of order
// has to be made in all three places.
constexpr unsigned kApplyToNames[4] = {196, 197, 198, 199};
constexpr unsigned IDS_CUE_TYPE_COLUMN = 51938;
constexpr unsigned IDS_COLOUR_COLUMN = 51944;
constexpr unsigned IDS_FONT_TIP = 42768;
constexpr unsigned IDS_COLOUR_TIP = 42796;

// Character-format bits the font text and dialog use.
constexpr uint32_t kBold = 0x1, kItalic = 0x2, kUnderline = 0x4, kStrikeOut = 0x8;
// These bits belong to dwMask, which says which fields of a character format count. Without the
// matching bit, a size, face or colour stored in the record may be ignored by whoever reads it.
constexpr uint32_t kMaskSize = 0x80000000, kMaskFace = 0x20000000, kMaskColour = 0x40000000;

// The chooser is made on first use and is empty until SetScriptFontChooser fills it; OnFontButton
// takes an empty one as the sign to open the page's own dialog.
ScriptFontChooser& FontChooser()
{
    static ScriptFontChooser chooser;
    return chooser;
}

// The number holds red in its lowest byte, then green, then blue, so 0x0000FF is pure red. The
// mask drops the top byte, which is no part of the colour here.
wxColour ToColour(uint32_t colorRef)
{
    return wxColour(static_cast<unsigned long>(colorRef & 0xFFFFFF));
}

uint32_t FromColour(const wxColour& colour)
{
    return static_cast<uint32_t>(colour.GetRGB()) & 0xFFFFFF;
}

// Heights are in twentieths of a point: 240 gives 12 points, and 230 gives 11 because the division
// drops the rest. A height of zero or less falls back to 12 points.
wxFontData FontDataOf(const CHARFORMAT2W& format)
{
    const int points = format.yHeight > 0 ? format.yHeight / 20 : 12;
    wxFontInfo info(points);
    info.FaceName(GetFaceName(format))
        .Bold((format.dwEffects & kBold) != 0)
        .Italic((format.dwEffects & kItalic) != 0)
        .Underlined((format.dwEffects & kUnderline) != 0)
        .Strikethrough((format.dwEffects & kStrikeOut) != 0);
    wxFontData data;
    data.SetInitialFont(wxFont(info));
    data.SetColour(ToColour(format.crTextColor));
    return data;
}

// Writes a chosen font back into a format, the reverse of FontDataOf: 10 points become a height of
// 200. Only the four style bits are cleared and set anew; other effect bits in the record stay as
// they were.
void StoreFont(const wxFont& font, const wxColour& colour, CHARFORMAT2W& format)
{
    SetFaceName(format, font.GetFaceName());
    format.yHeight = font.GetPointSize() * 20;
    uint32_t effects = format.dwEffects & ~(kBold | kItalic | kUnderline | kStrikeOut);
    // A format has one bold bit, so weights from bold upwards set it and a semi-bold font counts
    // as not bold.
    if (font.GetWeight() >= wxFONTWEIGHT_BOLD)
        effects |= kBold;
    // Slanted fonts count as italic too, since the format has a single bit for both.
    if (font.GetStyle() != wxFONTSTYLE_NORMAL)
        effects |= kItalic;
    if (font.GetUnderlined())
        effects |= kUnderline;
    if (font.GetStrikethrough())
        effects |= kStrikeOut;
    format.dwEffects = effects;
    // The style bits are put in the mask even when the style is off; a cleared effect counts only
    // if its mask bit is set.
    format.dwMask |= kMaskSize | kMaskFace | kBold | kItalic | kUnderline | kStrikeOut;
    // Without a valid colour both the old colour and its mask bit are left alone.
    if (colour.IsOk()) {
        format.crTextColor = FromColour(colour);
        format.dwMask |= kMaskColour;
    }
}

bool ChooseFontWithDialog(wxWindow* parent, CHARFORMAT2W& format)
{
    wxFontData data = FontDataOf(format);
    data.EnableEffects(true);
    // The dialog works on its own font data, so Cancel returns false with the format unchanged.
    CSPFontDialog dialog(parent, data);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    const wxFontData& chosen = dialog.GetFontData();
    StoreFont(chosen.GetChosenFont(), chosen.GetColour(), format);
    return true;
}

// An empty edit or text that is no number counts as 0. The clamp comes before the cast, so a large
// number cannot wrap round in the narrower int: "2500000" becomes 1000000.
int ReadNumber(const wxTextCtrl* edit)
{
    long value = 0;
    if (!edit->GetValue().ToLong(&value))
        return 0;
    return static_cast<int>(std::clamp<long>(value, -1000000, 1000000));
}

} // namespace

// The cue colour rows, each with a swatch of its colour in the second column.
class CCueColourList : public wxListCtrl {
public:
    CCueColourList(wxWindow* parent, wxWindowID id)
        : wxListCtrl(parent, id, wxDefaultPosition, wxDefaultSize,
                     wxLC_REPORT | wxLC_VIRTUAL | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES),
          m_swatchSize(FromDIP(wxSize(44, 14))),
          m_swatches(m_swatchSize.x, m_swatchSize.y, false)
    {
        // SetImageList only lends the images to the control; they stay a member of this class and
        // are not deleted by the list.
        SetImageList(&m_swatches, wxIMAGE_LIST_SMALL);
    }
    void SetRows(std::vector<std::pair<wxString, uint32_t>> rows)
    {
        // Row n must have picture n, because OnGetItemColumnImage returns the row number as the
        // picture number. The old swatches are therefore all removed and new ones added in row
        // order.
        m_rows = std::move(rows);
        m_swatches.RemoveAll();
        for (const auto& row : m_rows)
            m_swatches.Add(Swatch(row.second));
        SetItemCount(static_cast<long>(m_rows.size()));
        Refresh();
    }
    void SetRowColour(long row, uint32_t colour)
    {
        // A row outside the list is ignored. Replace keeps the picture at its index, so the match
        // between rows and swatches holds.
        if (row >= 0 && row < static_cast<long>(m_rows.size())) {
            m_rows[static_cast<size_t>(row)].second = colour;
            m_swatches.Replace(static_cast<int>(row), Swatch(colour));
            RefreshItem(row);
        }
    }
    uint32_t GetRowColour(long row) const
    {
        // The row may be -1, which the search for a focused row gives when there is none; the
        // answer is then 0 here and an empty text in GetRowText.
        return row >= 0 && row < static_cast<long>(m_rows.size()) ? m_rows[static_cast<size_t>(row)].second : 0;
    }
    wxString GetRowText(long row) const
    {
        return row >= 0 && row < static_cast<long>(m_rows.size()) ? m_rows[static_cast<size_t>(row)].first : wxString();
    }

protected:
    // The list is virtual and stores no texts of its own: the control asks for each cell when it
    // draws it. The second column has no text, only its swatch.
    wxString OnGetItemText(long item, long column) const override
    {
        return column == 0 ? GetRowText(item) : wxString();
    }
    // No picture for the item itself; the swatch belongs to the second column and comes from the
    // method below.
    int OnGetItemImage(long) const override { return -1; }
    int OnGetItemColumnImage(long item, long column) const override
    {
        return column == 1 ? static_cast<int>(item) : -1;
    }

private:
    wxBitmap Swatch(uint32_t colour) const
    {
        wxBitmap bitmap(m_swatchSize);
        wxMemoryDC dc(bitmap);
        dc.SetBrush(wxBrush(ToColour(colour)));
        // The grey outline keeps a swatch visible when its colour is the same as the list's
        // background.
        dc.SetPen(*wxGREY_PEN);
        dc.DrawRectangle(wxPoint(0, 0), m_swatchSize);
        return bitmap;
    }

    std::vector<std::pair<wxString, uint32_t>> m_rows;
    // The size must stay declared before the image list: members are initialised in this order,
    // and the image list is built from the size.
    wxSize m_swatchSize;
    wxImageList m_swatches;
};

// One shared set of hooks, handed out by reference so that the owner of the script view can fill
// it in. Each hook may be left empty, as OnApply tests it before the call.
ScriptViewHooks& GetScriptViewHooks()
{
    static ScriptViewHooks hooks;
    return hooks;
}

// Replaces the way the font button asks for a font; passing an empty chooser brings the built-in
// dialog back.
void SetScriptFontChooser(ScriptFontChooser chooser)
{
    FontChooser() = std::move(chooser);
}

// Builds the controls, lays them out and binds the handlers, but shows no option values; those
// need m_options and come with Init.
CPagePrefsAppearance::CPagePrefsAppearance(wxWindow* parent) : CSettingsPage(IDD_SCRIPT_APPEARANCE_PAGE, parent)
{
    const int gap = FromDIP(5);
    auto id = [](int control) { return SettingsControlId(control); };
    auto check = [this, &id](int control, unsigned text) { return new wxCheckBox(this, id(control), LoadResString(text)); };
    auto choices = [](std::initializer_list<unsigned> ids) {
        wxArrayString texts;
        for (unsigned text : ids)
            texts.Add(LoadResString(text));
        return texts;
    };
    auto checkList = [this, &id](int control) {
        auto* list = new wxListCtrl(this, id(control), wxDefaultPosition, wxSize(FromDIP(170), FromDIP(130)),
                                    wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES);
        list->EnableCheckBoxes();
        list->AppendColumn(LoadResString(IDS_CUE_TYPE_COLUMN));
        return list;
    };
    // Each edit takes its own copy of this validator, so a local object is enough. It lets digits
    // only be typed, which also rules out a minus sign.
    wxTextValidator digits(wxFILTER_DIGITS);

    // Font
    m_fontText = new wxStaticText(this, id(IDC_APPEARANCE_FONT_TEXT), wxString());
    auto* fontButton = new wxButton(this, id(IDC_APPEARANCE_FONT_BUTTON), "...", wxDefaultPosition, wxDefaultSize,
                                    wxBU_EXACTFIT);
    fontButton->SetToolTip(LoadResString(IDS_FONT_TIP));
    m_highlight = check(IDC_APPEARANCE_HIGHLIGHT, 63500);
    m_highlightColour = new wxColourPickerCtrl(this, id(IDC_APPEARANCE_HIGHLIGHT_COLOUR));
    m_highlightColour->SetToolTip(LoadResString(IDS_COLOUR_TIP));

    // Colours
    m_colourList = new CCueColourList(this, id(IDC_APPEARANCE_COLOUR_LIST));
    m_colourList->AppendColumn(LoadResString(IDS_CUE_TYPE_COLUMN), wxLIST_FORMAT_LEFT, FromDIP(150));
    m_colourList->AppendColumn(LoadResString(IDS_COLOUR_COLUMN), wxLIST_FORMAT_LEFT, FromDIP(60));
    m_colourList->SetMinSize(wxSize(FromDIP(230), FromDIP(150)));
    m_rowName = new wxTextCtrl(this, id(IDC_APPEARANCE_ROW_NAME), wxString(), wxDefaultPosition, wxDefaultSize,
                               wxTE_READONLY);
    m_rowColour = new wxColourPickerCtrl(this, id(IDC_APPEARANCE_ROW_COLOUR));
    m_rowColour->SetToolTip(LoadResString(IDS_COLOUR_TIP));

    // Script behaviour
    m_scroll = new wxChoice(this, id(IDC_APPEARANCE_SCROLL), wxDefaultPosition, wxDefaultSize,
                            choices({63502, 63503, 63504, 63505}));
    m_cueFire = check(IDC_APPEARANCE_CUE_FIRE, 63506);
    m_cueProperties = check(IDC_APPEARANCE_CUE_PROPERTIES, 63507);
    m_clickToEdit = check(IDC_APPEARANCE_CLICK_TO_EDIT, 63508);
    m_scriptFocus = check(IDC_APPEARANCE_SCRIPT_FOCUS, 63509);

    // Auto, loop and shuffle play
    m_duration = new wxTextCtrl(this, id(IDC_APPEARANCE_DURATION), wxString(), wxDefaultPosition,
                                wxSize(FromDIP(48), -1), 0, digits);
    // The spin button is a separate control and knows nothing of the edit beside it; OnSpin
    // carries its position over. Its range limits the arrows only, not what is typed.
    m_durationSpin = new wxSpinButton(this, id(IDC_APPEARANCE_DURATION_SPIN), wxDefaultPosition, wxDefaultSize,
                                      wxSP_VERTICAL | wxSP_ARROW_KEYS);
    m_durationSpin->SetRange(0, kMaxCuesDuration);
    m_applyTo = checkList(IDC_APPEARANCE_APPLY_TO);
    m_skip = checkList(IDC_APPEARANCE_SKIP);

    // Remote control
    m_remote = new wxChoice(this, id(IDC_APPEARANCE_REMOTE), wxDefaultPosition, wxDefaultSize,
                            choices({63514, 63515, 63516, 63517}));
    m_apart = new wxTextCtrl(this, id(IDC_APPEARANCE_APART), wxString(), wxDefaultPosition, wxSize(FromDIP(56), -1),
                             0, digits);
    // Four digits at most, so 9999 is the largest number that can be typed here.
    m_apart->SetMaxLength(4);
    m_apartSpin = new wxSpinButton(this, id(IDC_APPEARANCE_APART_SPIN), wxDefaultPosition, wxDefaultSize,
                                   wxSP_VERTICAL | wxSP_ARROW_KEYS);
    m_apartSpin->SetRange(0, kMaxDurationApart);
    m_mouseRemote = check(IDC_APPEARANCE_MOUSE_REMOTE, 63519);

    // Layout: font and colours at the left, behaviour and play settings at the right.
    auto* font = new wxBoxSizer(wxHORIZONTAL);
    font->Add(new wxStaticText(this, wxID_ANY, LoadResString(63520)), wxSizerFlags().CenterVertical());
    // The embedded font page stands where the placeholder text is; the text stays as
    // the place and as the font's description, hidden.
    m_fontPage = new CChildFontDialog();
    // The font page is made in two steps, and its window must exist before the sizer takes it. The
    // blank format is only a start value; ShowFont puts in the real one during Init.
    m_fontPage->CreateChild(this, CHARFORMAT2W());
    m_fontText->Hide();
    font->Add(m_fontText, wxSizerFlags().CenterVertical());
    font->Add(m_fontPage, wxSizerFlags(1).CenterVertical().Border(wxLEFT, gap));
    font->Add(fontButton, wxSizerFlags().Border(wxLEFT, gap));
    auto* highlight = new wxBoxSizer(wxHORIZONTAL);
    highlight->Add(m_highlight, wxSizerFlags(1).CenterVertical());
    highlight->Add(m_highlightColour, wxSizerFlags().Border(wxLEFT, gap));

    auto* colours = new wxStaticBoxSizer(wxVERTICAL, this, LoadResString(63521));
    colours->Add(m_colourList, wxSizerFlags(1).Expand());
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(m_rowName, wxSizerFlags(1).CenterVertical());
    row->Add(m_rowColour, wxSizerFlags().Border(wxLEFT, gap));
    colours->Add(row, wxSizerFlags().Expand().Border(wxTOP, gap));

    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(font, wxSizerFlags().Expand().Border(wxBOTTOM, gap));
    left->Add(highlight, wxSizerFlags().Expand().Border(wxBOTTOM, gap));
    left->Add(colours, wxSizerFlags(1).Expand());

    auto* scroll = new wxBoxSizer(wxHORIZONTAL);
    scroll->Add(new wxStaticText(this, wxID_ANY, LoadResString(63501)), wxSizerFlags().CenterVertical());
    scroll->Add(m_scroll, wxSizerFlags(1).Border(wxLEFT, gap));

    auto* play = new wxStaticBoxSizer(wxVERTICAL, this, LoadResString(63522));
    auto* duration = new wxBoxSizer(wxHORIZONTAL);
    duration->Add(new wxStaticText(this, wxID_ANY, LoadResString(63510)), wxSizerFlags().CenterVertical());
    duration->Add(m_duration, wxSizerFlags().Border(wxLEFT, gap));
    duration->Add(m_durationSpin, wxSizerFlags().Expand());
    duration->Add(new wxStaticText(this, wxID_ANY, LoadResString(63524)), wxSizerFlags().CenterVertical().Border(wxLEFT, gap));
    play->Add(duration);
    auto* lists = new wxFlexGridSizer(2, gap, gap);
    lists->Add(new wxStaticText(this, wxID_ANY, LoadResString(63511)));
    lists->Add(new wxStaticText(this, wxID_ANY, LoadResString(63512)));
    lists->Add(m_applyTo, wxSizerFlags().Expand());
    lists->Add(m_skip, wxSizerFlags().Expand());
    play->Add(lists, wxSizerFlags().Expand().Border(wxTOP, gap));

    auto* remote = new wxBoxSizer(wxHORIZONTAL);
    remote->Add(new wxStaticText(this, wxID_ANY, LoadResString(63513)), wxSizerFlags().CenterVertical());
    remote->Add(m_remote, wxSizerFlags(1).Border(wxLEFT, gap));
    auto* apart = new wxBoxSizer(wxHORIZONTAL);
    apart->Add(new wxStaticText(this, wxID_ANY, LoadResString(63518)), wxSizerFlags().CenterVertical());
    apart->Add(m_apart, wxSizerFlags().Border(wxLEFT, gap));
    apart->Add(m_apartSpin, wxSizerFlags().Expand());
    apart->Add(new wxStaticText(this, wxID_ANY, LoadResString(63523)), wxSizerFlags().CenterVertical().Border(wxLEFT, gap));

    auto* right = new wxBoxSizer(wxVERTICAL);
    right->Add(scroll, wxSizerFlags().Expand().Border(wxBOTTOM, gap));
    for (wxCheckBox* box : {m_cueFire, m_cueProperties, m_clickToEdit, m_scriptFocus})
        right->Add(box, wxSizerFlags().Border(wxBOTTOM, gap / 2));
    right->Add(play, wxSizerFlags().Expand().Border(wxTOP | wxBOTTOM, gap));
    right->Add(remote, wxSizerFlags().Expand().Border(wxBOTTOM, gap));
    right->Add(apart, wxSizerFlags().Border(wxBOTTOM, gap));
    right->Add(m_mouseRemote);

    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(left, wxSizerFlags(1).Expand().Border(wxALL, gap));
    sizer->Add(right, wxSizerFlags().Expand().Border(wxALL, gap));
    SetSizer(sizer);

    fontButton->Bind(wxEVT_BUTTON, &CPagePrefsAppearance::OnFontButton, this);
    Bind(EVT_FONTPAGE_CHANGE, [this](wxCommandEvent& event) {
        // Events from another font page that reach this window are ignored, as is anything that
        // arrives before the options are set.
        if (!m_options || event.GetEventObject() != m_fontPage)
            return;
        const CHARFORMAT2W& chosen = m_fontPage->GetFormatRecord();
        CHARFORMAT2W& font = m_options->ScriptFont;
        // The event's number is a mask of what was changed. Only the face or the size named there
        // is copied, so the script font keeps its colour and styles. Character set and pitch go
        // along with the face because they describe that same font.
        if (event.GetInt() & int(CFM_FACE)) {
            SetFaceName(font, GetFaceName(chosen));
            font.bCharSet = chosen.bCharSet;
            font.bPitchAndFamily = chosen.bPitchAndFamily;
        }
        if (event.GetInt() & int(CFM_SIZE))
            font.yHeight = chosen.yHeight;
        SetPageModified();
        ShowFont();
    });
    m_colourList->Bind(wxEVT_LIST_ITEM_FOCUSED, &CPagePrefsAppearance::OnColourRowFocused, this);
    m_colourList->Bind(wxEVT_LIST_ITEM_SELECTED, &CPagePrefsAppearance::OnColourRowFocused, this);
    m_rowColour->Bind(wxEVT_COLOURPICKER_CHANGED, &CPagePrefsAppearance::OnRowColourPicked, this);
    m_highlightColour->Bind(wxEVT_COLOURPICKER_CHANGED, [this](wxColourPickerEvent&) { SetPageModified(); });
    for (wxCheckBox* box : {m_highlight, m_cueFire, m_cueProperties, m_clickToEdit, m_scriptFocus, m_mouseRemote})
        box->Bind(wxEVT_CHECKBOX, &CPagePrefsAppearance::OnModified, this);
    for (wxChoice* combo : {m_scroll, m_remote})
        combo->Bind(wxEVT_CHOICE, &CPagePrefsAppearance::OnModified, this);
    // The edits report each text change, including one made by their spin buttons through OnSpin,
    // so the spins need no change report of their own.
    for (wxTextCtrl* edit : {m_duration, m_apart})
        edit->Bind(wxEVT_TEXT, &CPagePrefsAppearance::OnModified, this);
    for (wxListCtrl* list : {m_applyTo, m_skip}) {
        list->Bind(wxEVT_LIST_ITEM_CHECKED, [this](wxListEvent&) { SetPageModified(); });
        list->Bind(wxEVT_LIST_ITEM_UNCHECKED, [this](wxListEvent&) { SetPageModified(); });
    }
    m_durationSpin->Bind(wxEVT_SPIN, [this](wxSpinEvent& event) { OnSpin(event, m_duration); });
    m_apartSpin->Bind(wxEVT_SPIN, [this](wxSpinEvent& event) { OnSpin(event, m_apart); });
}

// The child windows are destroyed by the base class, after the members of this class are gone. A
// focus event at that point would run a handler on a page that is already half destroyed, so the
// bindings are taken off here.
CPagePrefsAppearance::~CPagePrefsAppearance()
{
    // The list reports its focus going away while the page is being taken apart.
    m_colourList->Unbind(wxEVT_LIST_ITEM_FOCUSED, &CPagePrefsAppearance::OnColourRowFocused, this);
    m_colourList->Unbind(wxEVT_LIST_ITEM_SELECTED, &CPagePrefsAppearance::OnColourRowFocused, this);
}

void CPagePrefsAppearance::Init()
{
    if (!m_options)
        return;
    // Giving the first rows the focus further down sends the same events as a click does, and
    // without this flag they would mark the page as changed before the user did anything.
    m_loading = true;
    FillColourList();
    // The rows must exist before LoadControls, which ticks only the rows it finds; with empty
    // lists it would set no ticks at all.
    FillCheckLists();
    LoadControls();
    for (wxListCtrl* list : {m_applyTo, m_skip, static_cast<wxListCtrl*>(m_colourList)})
        if (list->GetItemCount() > 0) {
            list->SetItemState(0, wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED,
                               wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED);
        }
    ShowFocusedRow();
    m_loading = false;
    // This comes last, so the page starts out as unmodified whatever the filling did.
    SetModified(false);
}

void CPagePrefsAppearance::FillColourList()
{
    // The state colours are copied out of the options here and live in m_states while the page is
    // edited. OnApply writes them back, so this copy has to be renewed whenever the options change
    // underneath, as RestoreDefaults does.
    m_states = StateColoursOf(*m_options);
    std::vector<std::pair<wxString, uint32_t>> rows;
    for (int i = 0; i < kStateColourRows; ++i)
        rows.emplace_back(LoadResString(kRowNames[i]), RowColour(i, m_states, *m_options));
    // The cue types come after the state rows, so type number i of the table sits at row
    // kStateColourRows + i. The same row number goes to RowColour here and to ApplyPickedRowColour
    // later, so both must see this order.
    for (size_t i = 0; i < kColourListCueTypes.size(); ++i) {
        const int type = kColourListCueTypes[i];
        rows.emplace_back(GetCueTypeName(type), RowColour(kStateColourRows + static_cast<int>(i), m_states, *m_options));
    }
    m_colourList->SetRows(std::move(rows));
}

void CPagePrefsAppearance::FillCheckLists()
{
    // Both lists are emptied first, so a second call to Init does not double the rows.
    m_applyTo->DeleteAllItems();
    for (long i = 0; i < 4; ++i)
        m_applyTo->InsertItem(i, LoadResString(kApplyToNames[i]));
    m_skip->DeleteAllItems();
    for (size_t i = 0; i < kSkipListCueTypes.size(); ++i) {
        const long row = m_skip->InsertItem(static_cast<long>(i), GetCueTypeName(kSkipListCueTypes[i]));
        // The cue type is stored with the row because the row number is not the type; reading and
        // writing CueSkip both go through this value.
        m_skip->SetItemData(row, kSkipListCueTypes[i]);
    }
    // The column fills the list less a margin of 24, but never gets narrower than 60: at normal
    // scale an inner width of 166 gives 142, and one of 50 gives 60 instead of 26.
    for (wxListCtrl* list : {m_applyTo, m_skip})
        list->SetColumnWidth(0, std::max(FromDIP(60), list->GetClientSize().x - FromDIP(24)));
}

// Shows the working copy in the controls. Its callers set m_loading around it, because ticking
// list rows sends events that would otherwise mark the page as changed.
void CPagePrefsAppearance::LoadControls()
{
    const CAppOptions& o = *m_options;
    ShowFont();
    m_highlight->SetValue(o.HighlightChorusNames != 0);
    m_highlightColour->SetColour(ToColour(o.HighlightChorusNamesColor));
    // A stored value outside 0 to 3 shows as no selection. OnApply skips a choice without a
    // selection, so such a value is kept until the user picks an entry.
    m_scroll->SetSelection(o.ScrollFired >= 0 && o.ScrollFired < 4 ? o.ScrollFired : wxNOT_FOUND);
    m_cueFire->SetValue(o.EnableCueFire != 0);
    m_cueProperties->SetValue(o.EnableCueProperties != 0);
    m_clickToEdit->SetValue(o.EnableClickToEdit != 0);
    m_scriptFocus->SetValue(o.SetScriptFocus != 0);
    const int duration = ClampCuesDuration(o.CuesDuration);
    m_duration->ChangeValue(wxString::Format("%d", duration));
    m_durationSpin->SetValue(duration);
    // The edit shows the stored number as it is; only the spin button gets it clamped, since it
    // has to stay within its range.
    m_apart->ChangeValue(wxString::Format("%d", o.DurationApart));
    m_apartSpin->SetValue(ClampDurationApart(o.DurationApart));
    m_remote->SetSelection(o.RemouteControlDevice >= 0 && o.RemouteControlDevice < 4 ? o.RemouteControlDevice
                                                                                     : wxNOT_FOUND);
    m_mouseRemote->SetValue(o.UseMouseAsRemote != 0);
    const int applyTo[4] = {o.ApplyToManualCues, o.ApplyToTimedCues, o.ApplyToEndOfCues, o.ApplyToImmediate};
    for (long i = 0; i < m_applyTo->GetItemCount() && i < 4; ++i)
        m_applyTo->CheckItem(i, applyTo[i] != 0);
    // The item data and not the row number selects the entry, as the list shows its cue types in
    // an order of its own.
    for (long i = 0; i < m_skip->GetItemCount(); ++i)
        m_skip->CheckItem(i, o.CueSkip[static_cast<size_t>(m_skip->GetItemData(i))] != 0);
}

void CPagePrefsAppearance::ShowFont()
{
    const CHARFORMAT2W& font = m_options->ScriptFont;
    // The height is in twentieths of a point, so 240 is shown as 12.
    m_fontText->SetLabel(FormatResString(63525, {GetFaceName(font), wxString::Format("%d", font.yHeight / 20)}));
    if (m_fontPage) {
        // The mask bits are added to a copy: the font page has to know that face and size count,
        // while the mask stored in the options stays as it is.
        CHARFORMAT2W shown = font;
        shown.dwMask |= CFM_FACE | CFM_SIZE;
        m_fontPage->SetFormat(shown);
    }
}

void CPagePrefsAppearance::ShowFocusedRow()
{
    // The result is -1 when no row has the focus. The name is then emptied, and the colour button
    // keeps the colour it had.
    const long row = m_colourList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
    m_rowName->ChangeValue(m_colourList->GetRowText(row));
    if (row >= 0)
        m_rowColour->SetColour(ToColour(m_colourList->GetRowColour(row)));
}

void CPagePrefsAppearance::OnColourRowFocused(wxListEvent& event)
{
    ShowFocusedRow();
    if (m_options && event.GetEventType() == wxEVT_LIST_ITEM_FOCUSED)
        SetPageModified();
    event.Skip();
}

void CPagePrefsAppearance::OnRowColourPicked(wxColourPickerEvent& event)
{
    if (!m_options)
        return;
    SetPageModified();
    const long row = m_colourList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
    const uint32_t colour = FromColour(event.GetColour());
    // The list is repainted only when the colour was accepted for this row. Both m_states and the
    // options are passed in because the rows are of two kinds: state rows and cue type rows.
    if (ApplyPickedRowColour(static_cast<int>(row), colour, m_states, *m_options))
        m_colourList->SetRowColour(row, colour);
}

void CPagePrefsAppearance::OnFontButton(wxCommandEvent&)
{
    if (!m_options)
        return;
    SetPageModified();
    // The dialog works on a copy of the script font, so a cancelled choice leaves the option as it
    // was. A chooser set from outside takes the place of the dialog and reports in the same way
    // whether a font was chosen.
    CHARFORMAT2W format = m_options->ScriptFont;
    const bool chosen = FontChooser() ? FontChooser()(this, format) : ChooseFontWithDialog(this, format);
    if (chosen) {
        m_options->ScriptFont = format;
        ShowFont();
    }
}

void CPagePrefsAppearance::OnModified(wxCommandEvent& event)
{
    SetPageModified();
    event.Skip();
}

void CPagePrefsAppearance::OnSpin(wxSpinEvent& event, wxTextCtrl* edit)
{
    // SetValue sends a text event, unlike ChangeValue, and that event is what marks the page as
    // changed when the user clicks the arrows.
    edit->SetValue(wxString::Format("%d", event.GetPosition()));
}

// Brings the controls into the working copy, copies the group to the live options and then updates
// the script view, in that order, since the hooks are called with live values.
bool CPagePrefsAppearance::OnApply()
{
    if (!m_options)
        return CSettingsPage::OnApply();
    CAppOptions& o = *m_options;
    o.HighlightChorusNamesColor = FromColour(m_highlightColour->GetColour());
    for (long i = 0; i < m_skip->GetItemCount(); ++i)
        o.CueSkip[static_cast<size_t>(m_skip->GetItemData(i))] = m_skip->IsItemChecked(i) ? 1 : 0;
    // Pointers to the four fields in the row order of the list; LoadControls uses the same order,
    // and the two must stay alike or ticks would land on the wrong option.
    int* applyTo[4] = {&o.ApplyToManualCues, &o.ApplyToTimedCues, &o.ApplyToEndOfCues, &o.ApplyToImmediate};
    for (long i = 0; i < m_applyTo->GetItemCount() && i < 4; ++i)
        *applyTo[i] = m_applyTo->IsItemChecked(i) ? 1 : 0;
    o.EnableCueFire = m_cueFire->GetValue() ? 1 : 0;
    o.EnableCueProperties = m_cueProperties->GetValue() ? 1 : 0;
    o.EnableClickToEdit = m_clickToEdit->GetValue() ? 1 : 0;
    o.SetScriptFocus = m_scriptFocus->GetValue() ? 1 : 0;
    // No selection means that the stored value was out of range when loaded, so it is left alone
    // and not overwritten with wxNOT_FOUND, which is -1.
    if (m_scroll->GetSelection() != wxNOT_FOUND)
        o.ScrollFired = m_scroll->GetSelection();
    if (m_remote->GetSelection() != wxNOT_FOUND)
        o.RemouteControlDevice = m_remote->GetSelection();
    o.HighlightChorusNames = m_highlight->GetValue() ? 1 : 0;
    // The colours of the state rows were kept outside the options while the page was edited, so
    // they are written back before the group is copied.
    o.FiredCueColor = m_states.current;
    o.SkippedCueColor = m_states.skipped;
    o.FaultCueColor = m_states.disabled;
    // The numbers are kept as typed (the edits take digits only); the duration is brought
    // into its spin's range when the page shows it again.
    o.CuesDuration = ReadNumber(m_duration);
    o.DurationApart = ReadNumber(m_apart);
    o.UseMouseAsRemote = m_mouseRemote->GetValue() ? 1 : 0;

    CAppOptions& live = GetAppOptions();
    // Both comparisons must be made before CopyGroups; after it the live options equal the working
    // copy and no change could be seen.
    const bool propertiesChanged = o.EnableCueProperties != live.EnableCueProperties;
    const bool fireChanged = o.EnableCueFire != live.EnableCueFire;
    live.CopyGroups(o, OPTGROUP_APPEARANCE);
    const ScriptViewHooks& view = GetScriptViewHooks();
    // Without a script view there is nothing to update and the options alone are changed. With
    // one, the font is applied each time, but a column is shown or hidden only if its option was
    // switched by this Apply.
    if (view.viewExists && view.viewExists()) {
        if (view.applyFont)
            view.applyFont();
        if (propertiesChanged && view.showCuePropertiesColumn)
            view.showCuePropertiesColumn(live.EnableCueProperties != 0);
        if (fireChanged && view.showCueFireColumn)
            view.showCueFireColumn(live.EnableCueFire != 0);
    }
    return CSettingsPage::OnApply();
}

void CPagePrefsAppearance::RestoreDefaults()
{
    if (!m_options)
        return;
    m_options->SetDefaults(OPTGROUP_APPEARANCE);
    // The colour rows and the three state colours follow the defaults too, or Apply
    // would write the old state colours back.
    m_loading = true;
    // The check lists need no refilling, because their rows do not depend on the options;
    // LoadControls just sets their ticks anew.
    FillColourList();
    LoadControls();
    ShowFocusedRow();
    m_loading = false;
    // The flag must be cleared before this call, as SetPageModified does nothing while the page is
    // loading.
    SetPageModified();
}

void CPagePrefsAppearance::SetPageModified()
{
    // Every change report of this page passes through here, so this one test keeps the filling of
    // the controls from looking like an edit by the user.
    if (m_loading)
        return;
    SetModified(true);
    SendPageModified(1);
}
