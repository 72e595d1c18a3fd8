// The picture tool bar hosted over a real picture cue: each change the user makes in its
// two boxes reaches the media data it observes, and what others tell that media data
// comes back into the boxes.
#include "dialogs/output/PictureToolbarCPB.h"

#include "model/MediaItem.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/stattext.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

const std::vector<wxString> kFormats = {"Stretch", "Fit", "Center", "Tile"};

// Stands for the cue editor's preview: it hears the media data and applies the angle.
struct PreviewObserver : CObserver {
    CMediaData* data = nullptr;
    std::vector<CPictureToolbarState> heard;
    void Update(const CPictureToolbarState* hint, CItem*) override
    {
        if (!hint)
            return;
        heard.push_back(*hint);
        data->RotateAngle = hint->RotateAngle;
    }
    CPictureToolbarState GetState() override { return {}; }
};

class PictureToolbarWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string folder = testsupport::MakeTempDir("picturetoolbar");
        const wxString picture = wxString::FromUTF8(folder + "/slide.png");
        wxImage image(64, 48);
        image.SetRGB(wxRect(0, 0, 64, 48), 200, 40, 40);
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        ASSERT_TRUE(image.SaveFile(picture, wxBITMAP_TYPE_PNG));
        m_cue = std::make_unique<CMediaItem>(CueTypeImage);
        m_cue->Foreground.SourceType = kSourceFile;
        m_cue->Foreground.Path = picture;

        m_frame = new wxFrame(nullptr, wxID_ANY, "picture tool bar", wxPoint(0, 0), wxSize(500, 80));
        m_bar = new CPictureToolbarCPB(m_frame, [this](CItem* item, int pageKind, std::vector<wxString>& entries,
                                                       int& selection) {
            m_filled.push_back(pageKind);
            entries = kFormats;
            selection = item ? 0 : 1;
        });
        m_frame->Show();
        m_bar->InitForm();
        m_preview.data = &m_cue->Foreground;
        m_cue->Foreground.Attach(&m_preview);
        m_bar->SetSubject(&m_cue->Foreground);
        m_bar->SetItem(m_cue.get(), false);
        wxTheApp->Yield(true);
    }
    void TearDown() override
    {
        if (m_frame)
            m_frame->Destroy();
        wxTheApp->Yield(true);
    }

    wxComboBox& Format() { return *m_bar->GetFormatCombo(); }
    wxComboBox& Rotation() { return *m_bar->GetRotationCombo(); }
    // The user picks an entry of a box.
    static void Pick(wxComboBox& combo, int index)
    {
        combo.SetSelection(index);
        wxCommandEvent event(wxEVT_COMBOBOX, combo.GetId());
        event.SetEventObject(&combo);
        event.SetInt(index);
        combo.GetEventHandler()->ProcessEvent(event);
    }
    // The user types a whole new angle (the box tells of the change itself).
    void Type(const wxString& text) { Rotation().SetValue(text); }

    std::unique_ptr<CMediaItem> m_cue;
    wxFrame* m_frame = nullptr;
    CPictureToolbarCPB* m_bar = nullptr;
    PreviewObserver m_preview;
    std::vector<int> m_filled;
};

TEST_F(PictureToolbarWindow, OpensWithItsControlsAndObservesTheMediaData)
{
    EXPECT_EQ(m_bar->GetTemplateId(), 15013u);
    EXPECT_EQ(Format().GetId(), 1004);
    EXPECT_EQ(Rotation().GetId(), 1008);
    std::vector<wxString> labels;
    for (wxWindow* child : m_bar->GetChildren())
        if (auto* label = dynamic_cast<wxStaticText*>(child))
            labels.push_back(label->GetLabel());
    EXPECT_EQ(labels, (std::vector<wxString>{"Picture format:", "Rotate:"}));
    const wxArrayString angles = Rotation().GetStrings();
    EXPECT_EQ(std::vector<wxString>(angles.begin(), angles.end()), (std::vector<wxString>{"0", "90", "180", "270"}));
    // Opening fills the background formats, the foreground item its own.
    EXPECT_EQ(m_filled, (std::vector<int>{3, 1}));
    EXPECT_EQ(Format().GetCount(), kFormats.size());
    EXPECT_EQ(Format().GetSelection(), 0);
    EXPECT_EQ(m_bar->GetItem(), m_cue.get());
    const auto& observers = m_cue->Foreground.GetObservers();
    EXPECT_EQ(std::count(observers.begin(), observers.end(), static_cast<CObserver*>(m_bar)), 1);
}

TEST_F(PictureToolbarWindow, EachChangeReachesTheMediaData)
{
    Pick(Format(), 2);
    ASSERT_EQ(m_preview.heard.size(), 1u);
    EXPECT_EQ(m_preview.heard.back().PictureFormatText, "Center");
    EXPECT_EQ(m_preview.heard.back().PictureFormatIndex, 2);

    Pick(Rotation(), 2);
    ASSERT_EQ(m_preview.heard.size(), 2u) << "one notice per pick";
    EXPECT_EQ(m_preview.heard.back().RotateAngle, 180);
    EXPECT_EQ(Rotation().GetValue(), "180");
    EXPECT_EQ(m_cue->Foreground.RotateAngle, 180);

    // Typed angles, corrected as they are typed: each text it ends as is told.
    struct Case {
        const char* typed;
        const char* shown;
        int angle;
    } cases[] = {
        {"45", "45", 45},
        {"400", "40", 40},       // above 360: the last digit goes
        {"3600", "360", 360},
        {"4a5", "45", 45},       // only the digits stay
        {"", "0", 0},            // nothing left: 0
    };
    for (const Case& c : cases) {
        const size_t before = m_preview.heard.size();
        Type(c.typed);
        EXPECT_EQ(Rotation().GetValue(), c.shown) << c.typed;
        ASSERT_EQ(m_preview.heard.size(), before + 1) << c.typed;
        EXPECT_EQ(m_preview.heard.back().RotateAngle, c.angle) << c.typed;
        EXPECT_EQ(m_cue->Foreground.RotateAngle, c.angle) << c.typed;
        // The format stayed as picked.
        EXPECT_EQ(m_preview.heard.back().PictureFormatIndex, 2);
    }
    const CPictureToolbarState state = m_bar->GetState();
    EXPECT_EQ(state.PictureFormatText, "Center");
    EXPECT_EQ(state.RotateAngle, 0);
    EXPECT_TRUE(state.RotationEnabled);
}

TEST_F(PictureToolbarWindow, WhatOthersTellTheMediaDataComesBackIntoTheBoxes)
{
    struct Case {
        const char* text;
        int index, angle;
        bool rotation;
        int cueType;
        int format;
        const char* rotationText;
        int rotationSelection;
        bool enabled;
    } cases[] = {
        {"Tile", 0, 270, true, CueTypeImage, 3, "270", 3, true},      // the text wins over the index
        {"Gone", 1, 45, true, CueTypeImage, 1, "45", -1, true},       // the index; the angle as edit text
        {"Gone", 9, 90, true, CueTypeImage, -1, "90", 1, true},       // outside the list: nothing selected
        {"Fit", 0, 0, false, CueTypeImage, 1, "0", 0, false},         // rotation switched off
        {"Fit", 0, 90, true, 15, 1, "90", 1, false},                  // keyed messages never rotate
    };
    for (const Case& c : cases) {
        m_cue->StoredCueType = c.cueType;
        CPictureToolbarState state{c.text, c.index, c.angle, c.rotation};
        const size_t before = m_preview.heard.size();
        m_cue->Foreground.Notify(&state, m_cue.get());
        EXPECT_EQ(Format().GetSelection(), c.format) << c.text;
        EXPECT_EQ(Rotation().GetValue(), c.rotationText) << c.angle;
        EXPECT_EQ(Rotation().GetSelection(), c.rotationSelection) << c.angle;
        EXPECT_EQ(Rotation().IsEnabled(), c.enabled) << c.cueType;
        // Taking the record tells nobody.
        EXPECT_EQ(m_preview.heard.size(), before + 1);
        const CPictureToolbarState back = m_bar->GetState();
        EXPECT_EQ(back.RotateAngle, c.angle);
        EXPECT_EQ(back.RotationEnabled, c.enabled);
    }
}

TEST_F(PictureToolbarWindow, LetsGoOfItsMediaData)
{
    CMediaDataBG other;
    m_bar->SetSubject(&other);
    const auto& first = m_cue->Foreground.GetObservers();
    EXPECT_EQ(std::count(first.begin(), first.end(), static_cast<CObserver*>(m_bar)), 0);
    EXPECT_EQ(other.GetObservers().size(), 1u);
    // Changes go to the new media data only.
    Pick(Format(), 1);
    EXPECT_TRUE(m_preview.heard.empty());

    m_bar->Destroy();
    EXPECT_TRUE(other.GetObservers().empty()) << "a bar that is gone is not called";
}

} // namespace
