// The stage snapshot "stage.jpg" that the remote-control server hands to its clients.
#pragma once

#include <wx/string.h>

#include <cstdint>
#include <string_view>

class CReaderWriterLock;

// How long a snapshot writer waits for the server to finish reading.
constexpr uint32_t kSnapshotLockTimeoutMs = 5000;

// Replaces the file with the bytes under the writer side of the lock. The bytes go to a
// temporary file renamed over the old one, so a reader never sees half a picture. When
// the lock cannot be had within the time-out the snapshot is skipped: false, file kept.
bool WriteSnapshotUnderLock(CReaderWriterLock& lock, const wxString& path, std::string_view bytes,
                            uint32_t timeoutMs = kSnapshotLockTimeoutMs);
