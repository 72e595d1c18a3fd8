/*
 * Opens the library and checks its table once; later calls return the outcome, pointer or error
 * text, that this first attempt left in the members.
 */
#include "platform/ProgramModule.h"

#include "platform/SpecialFolders.h"

#include <wx/log.h>

#include <dlfcn.h>

const void* CProgramModule::Table(TableCall call, wxString* error)
{
    // call_once also makes other threads wait for a running attempt, so m_table and m_error are
    // read below without a lock. A failed attempt is final as well: it returns normally and is not
    // repeated.
    std::call_once(m_once, [this, call] {
        const wxString path = GetProgramFolder() + "/" + m_fileName;
        // Kept for the rest of the run: its functions may be in use on any thread.
        void* handle = ::dlopen(path.utf8_string().c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (!handle) {
            const char* reason = ::dlerror();
            m_error = wxString::Format("A necessary component is not available: %s (%s)", path,
                                       wxString::FromUTF8(reason ? reason : "not found"));
            return;
        }
        m_loaded = true;
        void* get = ::dlsym(handle, m_tableFunction);
        const void* table = get ? call(get) : nullptr;
        if (!table || *static_cast<const int*>(table) != m_version) {
            m_error = wxString::Format("A necessary component is not available: %s is from another build", path);
            return;
        }
        m_table = table;
    });
    if (!m_table) {
        if (error)
            *error = m_error;
        else
            wxLogWarning("%s", m_error);
    }
    return m_table;
}
