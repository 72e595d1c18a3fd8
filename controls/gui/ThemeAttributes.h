// The toolkit looks a control's default font and colours up in the theme at every ask,
// and one paint of a control asks several times (its drawing surface, the control's own
// drawing): a box of many such controls shows that much later. A control kind keeps them
// here, looked up at the first ask and again after the theme changes.
#pragma once

#include <wx/event.h>
#include <wx/window.h>

#include <optional>

class CThemeAttributes {
public:
    // The kind's attributes; lookUp gives them from the toolkit when they are not known.
    template <class LookUp>
    wxVisualAttributes Get(LookUp&& lookUp)
    {
        if (!m_attributes)
            m_attributes = lookUp();
        return *m_attributes;
    }

    // A control of the kind lets them go when the theme changes.
    void Watch(wxWindow* window)
    {
        window->Bind(wxEVT_SYS_COLOUR_CHANGED, [this](wxSysColourChangedEvent& event) {
            m_attributes.reset();
            event.Skip();
        });
    }

private:
    std::optional<wxVisualAttributes> m_attributes;
};

// The attributes kept for one kind of control.
template <class Kind>
CThemeAttributes& ThemeAttributesOf()
{
    static CThemeAttributes attributes;
    return attributes;
}
