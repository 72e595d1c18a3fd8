// A small observer pair: editors and the picture tool bar follow the media data the
// user edits. The subject does not own its observers.
#pragma once

#include <wx/string.h>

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
