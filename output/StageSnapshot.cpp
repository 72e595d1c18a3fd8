#include "output/StageSnapshot.h"

#include "base/ReaderWriterLock.h"
#include "platform/AtomicFile.h"

#include <wx/log.h>

bool WriteSnapshotUnderLock(CReaderWriterLock& lock, const wxString& path, std::string_view bytes, uint32_t timeoutMs)
{
    if (path.empty())
        return false;
    CWriterLockScope scope(lock, timeoutMs);
    if (!scope.IsHeld())
        return false;
    wxString error;
    if (!WriteFileAtomically(path, bytes, &error)) {
        wxLogDebug("Snapshot %s not written: %s", path, error);
        return false;
    }
    return true;
}
