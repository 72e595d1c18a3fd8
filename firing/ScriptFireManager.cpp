/*
 * Gives a main script its own fire manager through a companion factory; the companion holds the
 * manager by value, so both end together, and the lookup goes from the script through that
 * companion.
 */
#include "firing/ScriptFireManager.h"

#include "firing/CueFireManager.h"
#include "model/ScriptDoc.h"

#include <memory>

namespace {

class CScriptFireCompanion : public IScriptCompanion {
public:
    explicit CScriptFireCompanion(CMainScriptDoc& script) : m_manager(&script) {}

    // Neither a pass nor the current cue may outlive the cues they name.
    void OnContentsDeleted() override { m_manager.ForgetScriptContents(); }

    CCueFireManager& Manager() { return m_manager; }

private:
    CCueFireManager m_manager;
};

} // namespace

void InstallScriptFireManagers()
{
    SetScriptCompanionFactory([](CMainScriptDoc& script) -> std::unique_ptr<IScriptCompanion> {
        return std::make_unique<CScriptFireCompanion>(script);
    });
}

CCueFireManager* GetScriptFireManager(const CMainScriptDoc& script)
{
    // The cast gives null both for a missing companion and for one of another type.
    auto* companion = dynamic_cast<CScriptFireCompanion*>(script.GetCompanion());
    return companion ? &companion->Manager() : nullptr;
}
