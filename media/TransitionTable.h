// The two transition tables: the picture transitions (groups of variants, by table
// position; positions are stored in scripts and must keep their order) and the video
// transitions ("cut", "dissolve" and the plug-in libraries of the VideoTransitions
// folder, by name).
#pragma once

#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// One variant of a picture transition group.
struct CLTrans2Gr {
    int32_t Code = 0;       // 1000 cut, 100000..100015 drawn by the program, else a paint effect
    wxString Name;
    int32_t Grain = 0;
    int32_t StepDelay = 0;
    bool operator==(const CLTrans2Gr&) const = default;
};

// Texts of the tables come from the string table; the loader answers the text of an
// id in the user-interface language (the English text is passed as the fallback).
using TransitionTextLoader = std::function<wxString(int stringId, const wxString& english)>;

// One picture transition group.
class CLTrans2 {
public:
    CLTrans2(int nameId, bool noLegacyNumber, const TransitionTextLoader& loader = {});
    CLTrans2(const wxString& name, bool noLegacyNumber);

    void AddVariant(int32_t code, const wxString& name, int32_t grain, int32_t stepDelay);
    // Profile override: a grain above 0 and a delay above -1 replace the defaults.
    void SetParameters(int32_t grain, int32_t stepDelay);

    wxString Name;
    std::vector<CLTrans2Gr> Variants;
    int32_t NoLegacyNumber = 0;
};

// The picture transition table.
class CEffectArray : public std::vector<CLTrans2> {
public:
    // The group's number in the numbering of older versions. Throws
    // CInvalidArgException for a position outside the table.
    int GetLegacyIndex(int position) const;
    // The group position of a legacy number; negative numbers pass unchanged. Throws
    // CInvalidArgException past the last legacy number.
    int GetIndexFromLegacy(int number) const;
    // The variant at a position, or null.
    const CLTrans2Gr* GetVariant(int group, int variant) const;
};

// Empties the table and appends the 46 groups in their stored order.
void BuildTransitionTable(CEffectArray& table, const TransitionTextLoader& loader = {});

// Applies a profile value "grain,delay" (or "delay") of section "Transition" to a group.
void ApplyTransitionProfileValue(CLTrans2& group, const wxString& value);

// A single transition number of the oldest archives (0..37) as group and variant
// positions; anything else gives group 0 and variant -1.
void MapLegacyTransitionNumber(int number, const CEffectArray& table, int& group, int& variant);

// The process-wide picture transition table (built on first use).
CEffectArray& GetPictureTransitionTable();

// --------------------------------------------------------------------------------
// Video transitions

struct CLTransVideoGr {
    wxString Name;
    bool operator==(const CLTransVideoGr&) const = default;
};

// A loaded plug-in library; never unloaded while the program runs.
struct TransitionPluginModule;

struct CLTransVideo {
    wxString Name;
    wxString Path;                                      // empty for "cut" and "dissolve"
    std::shared_ptr<TransitionPluginModule> Module;     // none for "cut" and "dissolve"
    std::vector<CLTransVideoGr> SubTransitions;
};

class CVideoEffectArray : public std::vector<CLTransVideo> {
public:
    // The library path of the named transition (empty when unknown or built in) and
    // the index of the named sub-transition (0 when unknown).
    wxString FindEffect(const wxString& transitionName, const wxString& subTransitionName,
                        int& subIndex) const;
};

// Sort order of the video table: "cut" and "dissolve" first, then by name without case.
bool CompareVideoEffects(const CLTransVideo& a, const CLTransVideo& b);

// Empties the table and fills it with "cut", "dissolve" and the plug-ins found in
// `pluginFolder` (normally the program folder's VideoTransitions), sorted.
void LoadTransitionPlugins(CVideoEffectArray& table, const wxString& pluginFolder,
                           const TransitionTextLoader& loader = {});

// The program folder's plug-in folder: <folder of the executable>/VideoTransitions.
wxString GetTransitionPluginFolder();
