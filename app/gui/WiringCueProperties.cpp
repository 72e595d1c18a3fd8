#include "app/gui/WiringCueProperties.h"

#include "app/AppOptions.h"
#include "app/CueChangeRecord.h"
#include "app/OutsideEditors.h"
#include "app/RecentLists.h"
#include "app/Services.h"
#include "app/gui/QuilletApp.h"
#include "editor/box/gui/ContentToolBars.h"
#include "editor/box/gui/CueBoxConnections.h"
#include "editor/box/gui/CuePropertiesDialog.h"
#include "editor/grid/CueNameHooks.h"
#include "editor/grid/GridHelpers.h"
#include "editor/grid/gui/StageGridBuilder.h"
#include "media/TransitionTable.h"
#include "output/MonitorConfig.h"
#include "frame/gui/FrameHooks.h"
#include "frame/gui/ReportView.h"

#include <wx/weakref.h>

namespace {

// The box lives as a child of the main window, which destroys it at shutdown.
wxWeakRef<CCuePropertiesDialog2>& BoxRef()
{
    static wxWeakRef<CCuePropertiesDialog2> box;
    return box;
}

constexpr unsigned kHelpContext = 1;

// The margins of the cue editor follow the main output's layout and the stage display's.
void MarginMonitorSize(int role, int& width, int& height)
{
    const MonitorSize size = TheMonitorConfig().GetLayoutSizeByRole(role);
    width = size.cx;
    height = size.cy;
}

std::vector<MotionTransition> MotionTransitionsOfApp()
{
    std::vector<MotionTransition> list;
    if (!wxTheApp)
        return list;
    for (const CLTransVideo& transition : wxGetApp().GetVideoTransitions()) {
        MotionTransition entry{transition.Name, {}};
        for (const CLTransVideoGr& sub : transition.SubTransitions)
            entry.subTransitions.push_back(sub.Name);
        list.push_back(std::move(entry));
    }
    return list;
}

void ConnectScriptView(CReportView& view)
{
    ConnectScriptViewToCueBox(view, &TheCuePropertiesBox, [] { return GetAppOptions().AutoOpenCueProperties != 0; });
}

} // namespace

CCuePropertiesDialog2* TheCuePropertiesBox()
{
    return BoxRef().get();
}

void InstallCuePropertiesConnections()
{
    GetAppServices().CreateCuePropertiesBox = [](wxWindow* mainWindow) {
        if (!BoxRef())
            BoxRef() = new CCuePropertiesDialog2(mainWindow);
        if (wxTheApp) {
            wxGetApp().CommandHooks().cueBoxVisible = [] {
                return TheCuePropertiesBox() && TheCuePropertiesBox()->IsShown();
            };
        }
        return ServiceStatus::Done;
    };
    SetMarginMonitorSource(&MarginMonitorSize);
    SetMotionTransitionSource(&MotionTransitionsOfApp);
    SetStageTextWarningFlag(&GetAppOptions().WarnDeleteStageText);
    CueBoxHooks& box = GetCueBoxHooks();
    box.synchronizeOption = [] { return GetAppOptions().Synchronize; };
    box.winHelp = [](int topic) {
        if (wxTheApp)
            wxGetApp().WinHelp(static_cast<uint32_t>(topic), kHelpContext);
    };
    // The Data page's cue name: an undoable rename, remembered among the cue names.
    CueNameHooks& names = GetCueNameHooks();
    names.renameCue = [](CMainItem& cue, const wxString& name) {
        auto record = std::make_unique<CueChangeRecord>();
        record->Kind = CUE_CHANGE_NAME;
        record->Value = name;
        ApplyTextUndoRecord(cue, std::move(record));
    };
    names.rememberCueName = [](const wxString& name) {
        GetRecentValueList(MRU_CUENAME).AddItem(name, MRU_SOURCE_FILE, false);
    };
    // The content tool bars: the recent lists and an undoable change of a layer's source.
    ContentBarHooks& bars = GetContentBarHooks();
    bars.recentListForItem = [](const CItem* item) { return GetRecentFileListForItem(item); };
    bars.recentList = [](int kind) { return &GetRecentValueList(kind); };
    bars.changeSource = [](CMainItem& cue, CMediaData& media, const wxString& name, int32_t sourceType) {
        auto record = std::make_unique<CueChangeRecord>();
        record->MediaData = &media;
        record->Kind = CUE_CHANGE_MEDIA_SOURCE;
        record->Value = name;
        record->SourceType = sourceType;
        ApplyTextUndoRecord(cue, std::move(record));
    };
    // The bars' Edit button: the program the options name for the file's kind.
    bars.canEditExternally = [](const wxString& path, int cueType) {
        if (cueType == CueTypeText)
            return true;
        const EditorKind kind = ChooseEditorForFile(path, cueType);
        return kind != EditorKind::None && !GetEditorProgram(GetAppOptions(), kind).empty();
    };
    bars.editExternally = [](const wxString& path, int cueType) { wxGetApp().EditFileExternally(path, cueType); };
    CFrameHooks& frame = GetFrameHooks();
    frame.scriptViewCreated = &ConnectScriptView;
    frame.editPaneCue = [](wxWindow* pane, CMainItem& cue) { return ShowPaneCueInBox(TheCuePropertiesBox(), pane, cue); };
    frame.closeCueBox = [] {
        CCuePropertiesDialog2* box = TheCuePropertiesBox();
        return !box || box->CloseBox(false);
    };
}
