#include "firing/ScriptFireManager.h"

#include "firing/CueFireManager.h"
#include "firing/TimeTriggerManager.h"
#include "model/ScriptDoc.h"

#include <memory>

namespace {

class CScriptFireCompanion : public IScriptCompanion {
public:
    explicit CScriptFireCompanion(CMainScriptDoc& script) : m_manager(&script) {}

    // A pass must not go on reading cues that are about to be deleted.
    void OnContentsDeleted() override { m_manager.GetTimeTriggerManager()->Stop(false); }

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
    auto* companion = dynamic_cast<CScriptFireCompanion*>(script.GetCompanion());
    return companion ? &companion->Manager() : nullptr;
}
