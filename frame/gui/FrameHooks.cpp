/*
 * Keeps profile values in two maps, one for text and one for binary data, and hands out the
 * application's hooks or in-memory defaults where none are installed. Integers travel as decimal
 * text through the string map, so a number can be read back either way.
 */
#include "frame/gui/FrameHooks.h"

wxString CMemoryFrameProfile::GetString(const wxString& section, const wxString& key, const wxString& defaultValue)
{
    const auto it = m_strings.find(Key(section, key));
    return it == m_strings.end() ? defaultValue : it->second;
}

int CMemoryFrameProfile::GetInt(const wxString& section, const wxString& key, int defaultValue)
{
    const auto it = m_strings.find(Key(section, key));
    long value = 0;
    // Text that is not wholly a number, such as "12 px", gives the default too.
    return it != m_strings.end() && it->second.ToLong(&value) ? static_cast<int>(value) : defaultValue;
}

bool CMemoryFrameProfile::GetBinary(const wxString& section, const wxString& key, std::vector<uint8_t>& data)
{
    const auto it = m_binaries.find(Key(section, key));
    if (it == m_binaries.end()) {
        data.clear();
        return false;
    }
    data = it->second;
    return true;
}

bool CMemoryFrameProfile::WriteString(const wxString& section, const wxString& key, const wxString& value)
{
    // A key holds one kind of value: without this, GetBinary would still find the data the text
    // replaced.
    m_binaries.erase(Key(section, key));
    m_strings[Key(section, key)] = value;
    return true;
}

bool CMemoryFrameProfile::WriteInt(const wxString& section, const wxString& key, int value)
{
    return WriteString(section, key, wxString::Format("%d", value));
}

bool CMemoryFrameProfile::WriteBinary(const wxString& section, const wxString& key, const std::vector<uint8_t>& data)
{
    m_strings.erase(Key(section, key));
    m_binaries[Key(section, key)] = data;
    return true;
}

CFrameHooks& GetFrameHooks()
{
    static CFrameHooks hooks;
    return hooks;
}

IFrameProfile& FrameRegistry()
{
    static CMemoryFrameProfile memory;
    // Chosen on each call, so a store installed later takes over at once; nothing here copies the
    // memory values into it.
    return GetFrameHooks().registry ? *GetFrameHooks().registry : memory;
}

IFrameProfile& FrameSettings()
{
    static CMemoryFrameProfile memory;
    return GetFrameHooks().settings ? *GetFrameHooks().settings : memory;
}

CFrameOptions GetFrameOptions()
{
    return GetFrameHooks().options ? GetFrameHooks().options() : CFrameOptions{};
}
