// The script view in a main window for window tests: a recording firing host stands in
// for the live output, and small scripts are built by hand.
#pragma once

#include "base/CommandIds.h"
#include "controls/gui/ControlHooks.h"
#include "firing/FiringHost.h"
#include "firing/ScriptFireManager.h"
#include "frame/ReportRows.h"
#include "frame/gui/FrameHooks.h"
#include "frame/gui/MainFrame.h"
#include "frame/gui/ReportControl.h"
#include "frame/gui/ReportView.h"
#include "model/CommentItem.h"
#include "model/LyricItem.h"
#include "model/SectionItem.h"
#include "model/gui/QuilletDoc.h"
#include "testsupport/ScreenGrab.h"

#include <gtest/gtest.h>

namespace scriptviewtest {

class RecordingHost : public CQuietFiringHost {
public:
    bool FireItem(CMainItem* item, int, wxEvtHandler*, uint32_t, int, int) override
    {
        fired.push_back(item ? item->UniqueNumber : -1);
        firedItems.push_back(item);
        firedPages.push_back(item ? item->CurrentPage : -1);
        return item != nullptr;
    }

    std::vector<int32_t> fired;
    std::vector<const CMainItem*> firedItems;
    std::vector<int32_t> firedPages;   // the item's current page while it fired
};

constexpr COLORREF kFiredColour = 0x0040C0E0;   // RGB(224, 192, 64)

struct ScriptViewTest : ::testing::Test {
    void SetUp() override
    {
        static const bool installed = (InstallScriptFireManagers(), true);
        (void)installed;
        GetFrameHooks() = CFrameHooks{};
        GetFrameHooks().registry = &registry;
        GetFrameHooks().settings = &settings;
        GetFrameHooks().options = [this] { return options; };
        GetCueListColors().FiredCueColor = kFiredColour;
        SetFiringHost(&host);

        manager = new CMyDocManager;
        CMyDocManager::AddScriptTemplate(*manager);
        frame = new CMainFrame(manager, "script view");
        frame->SetSize(0, 0, 1024, 700);
        SetMainFrameWindow(frame);
        // The application turns F10 into Play Next for the main window; the view fires it.
        SetFunctionKeyTranslator([this](const wxKeyEvent& event) {
            if (event.GetKeyCode() != WXK_F10)
                return false;
            wxQueueEvent(frame->GetEventHandler(), new wxCommandEvent(wxEVT_MENU, MapCommandId(32782)));
            return true;
        });
        frame->Bind(
            wxEVT_MENU,
            [](wxCommandEvent&) {
                if (CReportView* script = CReportView::GetScriptView())
                    script->FireNextCue();
            },
            MapCommandId(32782));
        frame->Show();
        doc = dynamic_cast<CQuilletDoc*>(manager->CreateDocument(wxString(), wxDOC_NEW));
        ASSERT_NE(doc, nullptr);
        view = CReportView::GetScriptView();
        ASSERT_NE(view, nullptr);
        Settle();
    }

    void TearDown() override
    {
        SetFunctionKeyTranslator(nullptr);
        if (!closed) {
            if (doc)
                doc->Modify(false);
            manager->CloseDocuments(true);
            frame->Destroy();
        }
        SetMainFrameWindow(nullptr);
        wxTheApp->Yield(true);
        delete manager;
        SetFiringHost(nullptr);
        GetFrameHooks() = CFrameHooks{};
        GetCueListColors().FiredCueColor = 0x00FFFF;
    }

    void Settle()
    {
        for (int i = 0; i < 5; ++i) {
            wxTheApp->Yield(true);
            frame->Update();
        }
    }

    CLyricItem* Lyric(int32_t uid, CSectionItem* section = nullptr)
    {
        auto cue = std::make_unique<CLyricItem>();
        cue->Slides.RemoveAll();
        cue->Slides.Add(CVerse(SlideVerse));
        cue->UniqueNumber = uid;
        cue->CueNameType = 1;
        cue->Title = wxString::Format("cue %d", uid);
        CLyricItem* raw = cue.get();
        if (section) {
            raw->Index = section->Index + 1 + section->Children.GetSize();
            section->InsertChild(cue.release());
        } else {
            doc->Cues.Add(cue.release());
        }
        doc->RenumberCues();
        return raw;
    }
    CSectionItem* Section(int32_t uid)
    {
        auto section = std::make_unique<CSectionItem>();
        section->UniqueNumber = uid;
        section->Title = wxString::Format("section %d", uid);
        CSectionItem* raw = section.get();
        doc->Cues.Add(section.release());
        doc->RenumberCues();
        return raw;
    }
    void Rebuild()
    {
        view->RebuildRows();
        Settle();
    }
    CReportControl& Report() { return *view->GetReportControl(); }
    CReportRows& Rows() { return view->Core().Rows(); }

    // A mouse event on the body at a row, in the name column (at the row's middle, or
    // that many pixels below its top).
    void Mouse(wxEventType type, int rowIndex, bool ctrl = false, int below = -1)
    {
        const wxRect row = Report().GetRowRect(rowIndex);
        ASSERT_FALSE(row.IsEmpty()) << "row " << rowIndex << " not in sight";
        const auto& spans = Report().GetColumnSpans();
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(spans.back().left + 20, row.y + (below < 0 ? row.height / 2 : below)));
        event.SetControlDown(ctrl);
        event.SetEventObject(Report().GetBody());
        Report().GetBody()->GetEventHandler()->ProcessEvent(event);
    }
    // A press and release at a point of a row: below its top, in the name column.
    void Click(int rowIndex, int below)
    {
        Mouse(wxEVT_LEFT_DOWN, rowIndex, false, below);
        Mouse(wxEVT_LEFT_UP, rowIndex, false, below);
    }

    // The screen's colour at a point of the body, read from the X server.
    wxColour ScreenColour(const wxPoint& bodyPoint)
    {
        return testsupport::ScreenColour(Report().GetBody()->ClientToScreen(bodyPoint));
    }

    CMemoryFrameProfile registry;
    CMemoryFrameProfile settings;
    CFrameOptions options;
    RecordingHost host;
    CMyDocManager* manager = nullptr;
    CMainFrame* frame = nullptr;
    CQuilletDoc* doc = nullptr;
    CReportView* view = nullptr;
    bool closed = false;
};

} // namespace scriptviewtest
