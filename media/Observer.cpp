/*
 * Passes picture format and rotation changes between the observers of one subject, and keeps the
 * state of the picture tool bar apart from its window. A user change enters through one of the
 * combo box handlers, which store it and call NotifySubject; that packs the fields into a record
 * and sends it to the subject's observers, the tool bar among them. Records from others arrive in
 * Update, which looks them up in the entry lists. InitDialog has to run before Update can select
 * an angle, since it fills the rotation entries.
 */
#include "media/Observer.h"

#include <algorithm>

void CSubject::Attach(CObserver* observer)
{
    if (std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

void CSubject::Detach(CObserver* observer)
{
    std::erase(m_observers, observer);
}

void CSubject::Notify(const CPictureToolbarState* hint, CItem* value)
{
    // A copy, so an observer may detach itself while being told.
    const std::vector<CObserver*> observers = m_observers;
    // An observer attached during the loop is first told at the next Notify.
    for (CObserver* observer : observers)
        observer->Update(hint, value);
}

// ---------------------------------------------------------------------------------
// Picture tool bar

namespace {
constexpr int kPageKindForeground = 1;
constexpr int kPageKindBackground = 3;
constexpr int kKeyCueType = 15;   // keyed-message cues cannot be rotated
} // namespace

CPictureToolbarLogic::CPictureToolbarLogic(CueTypeOf cueTypeOf, FormatFiller fillFormats, std::function<void()> beep)
    : m_cueTypeOf(std::move(cueTypeOf)), m_fillFormats(std::move(fillFormats)), m_beep(std::move(beep))
{
}

void CPictureToolbarLogic::InitDialog()
{
    Item = nullptr;
    FormatEntries.clear();
    FormatSelection = -1;
    if (m_fillFormats)
        m_fillFormats(nullptr, kPageKindBackground, FormatEntries, FormatSelection);
    RotationEntries.clear();
    for (int angle = 0; angle < 360; angle += 90)
        RotationEntries.push_back(wxString::Format("%d", angle));
}

void CPictureToolbarLogic::SetSubject(CSubject* subject)
{
    Subject = subject;
    if (subject)
        subject->Attach(this);
}

void CPictureToolbarLogic::SetItem(CItem* item, bool background)
{
    Item = item;
    // Cleared first, so without a filler nothing of the previous item's list or selection remains.
    FormatEntries.clear();
    FormatSelection = -1;
    if (m_fillFormats)
        m_fillFormats(item, background ? kPageKindBackground : kPageKindForeground, FormatEntries, FormatSelection);
}

void CPictureToolbarLogic::Update(const CPictureToolbarState* hint, CItem* value)
{
    if (m_notifying || !Subject)
        return;
    // The item is taken before the hint is checked, so a notification can change the item alone.
    if (value)
        Item = value;
    if (!hint)
        return;
    // The text wins over the index, so a sender whose list has another order still selects the
    // matching entry. The index counts when no entry has that text.
    auto format = std::find(FormatEntries.begin(), FormatEntries.end(), hint->PictureFormatText);
    const int index = format != FormatEntries.end() ? static_cast<int>(format - FormatEntries.begin())
                                                    : hint->PictureFormatIndex;
    // Selecting outside the list leaves nothing selected, as in a combo box.
    FormatSelection = index >= 0 && index < static_cast<int>(FormatEntries.size()) ? index : -1;

    // Written in the same form as the entries of InitDialog, because the search compares text: 90
    // selects index 1, while 45 selects nothing but still shows as the text.
    RotationText = wxString::Format("%d", hint->RotateAngle);
    auto angle = std::find(RotationEntries.begin(), RotationEntries.end(), RotationText);
    RotationSelection = angle != RotationEntries.end() ? static_cast<int>(angle - RotationEntries.begin()) : -1;

    // Depends on the item stored above. Without an item rotation is off; without a cue type
    // function the type is not checked.
    RotationEnabled = hint->RotationEnabled && Item && (!m_cueTypeOf || m_cueTypeOf(Item) != kKeyCueType);
}

CPictureToolbarState CPictureToolbarLogic::GetState()
{
    CPictureToolbarState state;
    state.PictureFormatIndex = FormatSelection;
    if (FormatSelection >= 0 && FormatSelection < static_cast<int>(FormatEntries.size()))
        state.PictureFormatText = FormatEntries[static_cast<size_t>(FormatSelection)];
    long angle = 0;
    // Like atoi: the leading number of the text, 0 without one.
    wxString digits;
    // A sign counts in the first place only: "90abc" gives 90 and "-45" gives -45.
    for (wxUniChar c : RotationText) {
        if ((c < '0' || c > '9') && !(digits.empty() && (c == '-' || c == '+')))
            break;
        digits += c;
    }
    // Fails for an empty text, a lone sign or a number too large for a long; each of them gives 0.
    if (!digits.ToLong(&angle))
        angle = 0;
    state.RotateAngle = static_cast<int>(angle);
    state.RotationEnabled = RotationEnabled;
    return state;
}

void CPictureToolbarLogic::NotifySubject()
{
    if (m_notifying || !Subject)
        return;
    // Set for the whole call, so the tool bar ignores its own record in Update, and a handler run
    // from inside an observer does not notify again.
    m_notifying = true;
    const CPictureToolbarState state = GetState();
    Subject->Notify(&state, nullptr);
    m_notifying = false;
}

void CPictureToolbarLogic::OnFormatSelChange(int index)
{
    FormatSelection = index;
    NotifySubject();
}

void CPictureToolbarLogic::OnRotationSelChange(int index)
{
    RotationSelection = index;
    // With an index outside the list the text stays, so the previous angle is sent again.
    if (index >= 0 && index < static_cast<int>(RotationEntries.size()))
        RotationText = RotationEntries[static_cast<size_t>(index)];
    NotifySubject();
}

void CPictureToolbarLogic::OnRotationEditChange(const wxString& text)
{
    RotationText = text;
    RotationSelection = -1;
    NotifySubject();
}

// Corrects the text without telling the subject; OnRotationEditChange does that.
void CPictureToolbarLogic::OnRotationEditUpdate(const wxString& text)
{
    wxString corrected = text;
    if (ValidatePictureAngle(corrected) && m_beep)
        m_beep();
    RotationText = corrected;
}

bool ValidatePictureAngle(wxString& text)
{
    wxString digits;
    for (wxUniChar c : text)
        if (c >= '0' && c <= '9')
            digits += c;
    // Taken before the "0" is put in, so it describes the text as typed. For digits alone the loop
    // below cuts from the right: "400" becomes "40" and "3600" becomes "360".
    const bool onlyDigits = digits.length() == text.length();
    if (digits.empty())
        digits = "0";
    if (onlyDigits) {
        unsigned long long value = 0;
        // A text too long for a number is larger than 360 as well.
        while (!digits.empty() && (!digits.ToULongLong(&value) || value > 360))
            digits.RemoveLast();
    }
    // An empty text becomes "0" and so counts as changed.
    const bool changed = digits != text;
    text = digits;
    return changed;
}
