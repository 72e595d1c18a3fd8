// A small observer pair: editors and the picture tool bar follow the media data the
// user edits. The subject does not own its observers.
#pragma once

#include <wx/string.h>

#include <functional>
#include <vector>

class CItem;

// The record the picture tool bar hands around: what its two combo boxes show.
struct CPictureToolbarState {
    wxString PictureFormatText;
    int PictureFormatIndex = -1;    // -1: nothing selected
    int RotateAngle = 0;
    bool RotationEnabled = true;
};

class CObserver {
public:
    virtual ~CObserver() = default;
    // hint: the state record of whoever changed the subject; value: the item that now
    // owns the subject, or null when it did not change.
    virtual void Update(const CPictureToolbarState* hint, CItem* value) = 0;
    virtual CPictureToolbarState GetState() = 0;
};

class CSubject {
public:
    CSubject() = default;
    // Observers follow one object; a copy starts without any.
    CSubject(const CSubject&) {}
    CSubject& operator=(const CSubject&) { return *this; }
    virtual ~CSubject() = default;

    // Appends the observer unless it is already attached.
    virtual void Attach(CObserver* observer);
    // Removes every entry equal to the observer.
    virtual void Detach(CObserver* observer);
    // Calls Update on each observer in the order they were attached.
    virtual void Notify(const CPictureToolbarState* hint, CItem* value);

    const std::vector<CObserver*>& GetObservers() const { return m_observers; }

private:
    std::vector<CObserver*> m_observers;
};

// The picture tool bar above the cue editor's preview, without its window: the entries
// and selections of its two combo boxes (picture format, rotation angle), what it tells
// the media data it observes when the user changes them, and how it takes the state
// record of whoever else changed that media data. The window shows these fields.
class CPictureToolbarLogic : public CObserver {
public:
    // The cue type of an item (the tool bar knows items only by pointer).
    using CueTypeOf = std::function<int(const CItem* item)>;
    // The picture-format entries for an item and page kind (1 foreground, 3 background),
    // and the entry to select; the cue editor's content-source list provides them.
    using FormatFiller = std::function<void(CItem* item, int pageKind, std::vector<wxString>& entries, int& selection)>;

    CPictureToolbarLogic(CueTypeOf cueTypeOf, FormatFiller fillFormats, std::function<void()> beep = {});

    // Opening: no item, the format entries of a background page, angles 0 to 270.
    void InitDialog();
    // Observes the subject (null: none).
    void SetSubject(CSubject* subject);
    // The edited item; the format entries are filled again for it.
    void SetItem(CItem* item, bool background);

    // Ignored while the tool bar notifies itself or has no subject; otherwise a non-null
    // item replaces the stored one and the combo boxes take the record.
    void Update(const CPictureToolbarState* hint, CItem* value) override;
    CPictureToolbarState GetState() override;

    // What the user does in the combo boxes.
    void OnFormatSelChange(int index);
    void OnRotationSelChange(int index);
    void OnRotationEditChange(const wxString& text);
    // Every edit of the angle text; the corrected text is written back (with a beep).
    void OnRotationEditUpdate(const wxString& text);

    std::vector<wxString> FormatEntries;
    int FormatSelection = -1;
    std::vector<wxString> RotationEntries;
    int RotationSelection = -1;
    wxString RotationText;
    bool RotationEnabled = true;
    CItem* Item = nullptr;
    CSubject* Subject = nullptr;

private:
    void NotifySubject();

    CueTypeOf m_cueTypeOf;
    FormatFiller m_fillFormats;
    std::function<void()> m_beep;
    bool m_notifying = false;
};

// The angle rule of the rotation box: only digits are kept ("0" when none is left); a
// text of digits only that exceeds 360 loses its last digits until it does not. True
// when the text changed.
bool ValidatePictureAngle(wxString& text);
