// A resource pack install host that asks nothing: never cancelled, every entry
// overwritten, no progress shown, songs not imported, the end of the run unreported.
#pragma once

#include "setup/ResourcePack.h"

namespace testsupport {

class SilentInstallHost : public IInstallHost {
public:
    bool IsCancelled() override { return false; }
    void SetProgressRange(int) override {}
    void SetProgressPos(int) override {}
    OverwriteAnswer AskOverwrite(const wxString&) override { return {true, true}; }
    void ImportSongs(const wxString&) override {}
    void EndRun(bool, const wxArrayString&, const wxArrayString&, const wxArrayString&) override {}
};

} // namespace testsupport
