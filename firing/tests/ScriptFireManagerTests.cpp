// The open script's fire manager lives and dies with the script.
#include "firing/ScriptFireManager.h"

#include "firing/CueFireManager.h"
#include "model/ScriptDoc.h"
#include "model/TextItem.h"

#include <gtest/gtest.h>

TEST(ScriptFireManager, OnlyScriptsThatAskGetOneAndItFollowsTheirCues)
{
    CMainScriptDoc before;
    before.CreateCompanion();
    EXPECT_EQ(GetScriptFireManager(before), nullptr);   // nothing installed yet

    InstallScriptFireManagers();
    CMainScriptDoc plain;   // decks and templates never ask
    EXPECT_EQ(GetScriptFireManager(plain), nullptr);

    CMainScriptDoc script;
    script.CreateCompanion();
    CCueFireManager* manager = GetScriptFireManager(script);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetDocument(), &script);
    script.CreateCompanion();   // a second call keeps the same manager
    EXPECT_EQ(GetScriptFireManager(script), manager);

    script.Cues.Add(new CTextItem());   // the list owns its cues
    manager->BuildCueList(nullptr, true, -1);
    EXPECT_EQ(manager->GetCueList().size(), 1u);
    EXPECT_TRUE(script.DeleteContents());
    EXPECT_TRUE(manager->GetCueList().empty());
    EXPECT_EQ(manager->GetCurrentCue(), -1);
    EXPECT_EQ(script.Cues.GetSize(), 0);
    EXPECT_EQ(GetScriptFireManager(script), manager);
    SetScriptCompanionFactory(nullptr);
}
