// A resource pack install's hold on the user data folder, and the clean-up of what an
// install killed midway (kill -9, power loss) left there.
//
// The entries of a pack are written complete under temporary names beside their
// targets and put in place together once the pack is read: their list goes to the
// install journal in the user data folder first, so an install killed while putting
// them in place is finished by the next start or install, and one killed before that
// leaves only temporary files, which go. Either way the folders hold one pack's files,
// never a mixture of two. While an install holds the folder (a lock on it), no other
// install and no clean-up touches its files.
#pragma once

#include "setup/ZipTargetFolder.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <functional>
#include <vector>

// The journal's name in the user data folder.
inline constexpr char kPackInstallJournalName[] = ".cantivo-pack-install";

class CPackInstallRun {
public:
    explicit CPackInstallRun(const wxString& userDataFolder);
    // Removes the temporary files of entries not put in place, the journal, and lets
    // the folder go.
    ~CPackInstallRun();
    CPackInstallRun(const CPackInstallRun&) = delete;
    CPackInstallRun& operator=(const CPackInstallRun&) = delete;

    // Before the first file of the run is written (again later does nothing): makes the
    // user data folder, takes the hold on it (waiting while an install of another
    // instance of the program runs, until cancelled says so), finishes or clears what
    // killed installs left and records that an install is under way. False when the
    // folder cannot be had.
    bool Begin(const std::function<bool()>& cancelled = {});
    // A complete entry (its folder relative to the user data folder) to put in place at
    // the next Commit; entryName is what a failure reports.
    void Add(const PendingTargetFile& file, const wxString& entryName);
    // True when a file waits for its target folder/name (relative to the user data
    // folder), so a second entry of that name is asked about as an existing file is.
    bool IsPending(const std::vector<std::string>& folder, const std::string& name) const;
    // Puts every waiting file in place; the names of the entries that could not be.
    wxArrayString Commit();
    // Removes every waiting file instead.
    void Discard();

private:
    wxString Journal() const;
    void RemoveFile(const PendingTargetFile& file) const;

    wxString m_root;
    int m_hold = -1;
    std::vector<PendingTargetFile> m_pending;
    wxArrayString m_pendingNames;
};

// At start-up: when a killed install left its journal and no install runs now, puts in
// place what it had begun to put in place and removes its temporary files. Without a
// journal it looks no further than the user data folder itself (for the journal's own
// temporary files).
void FinishKilledPackInstall(const wxString& userDataFolder);
