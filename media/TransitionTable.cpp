/*
 * Builds and searches two tables of transitions. The picture table starts as fixed rows, which
 * BuildTransitionTable turns into CLTrans2 groups with names from the loader and defaults filled
 * in; GetPictureTransitionTable keeps one shared, changeable copy. Two separate legacy schemes
 * lead into it: one converts group positions by skipping flagged groups, the other looks up an
 * effect code from a fixed list. The video table comes from LoadTransitionPlugins, which tries the
 * files of a folder as libraries, asks them for their names and sorts the result. FindEffect then
 * turns stored names into a library path and a sub-transition index.
 */
#include "media/TransitionTable.h"

#include "platform/Archive.h"
#include "platform/CodePage.h"

#include <wx/stdpaths.h>
#include <wx/filename.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace {

// An empty loader is allowed and gives the English text; otherwise that text goes along as the
// loader's fallback.
wxString LoadText(const TransitionTextLoader& loader, int id, const char* english)
{
    const wxString text = wxString::FromUTF8(english);
    return loader ? loader(id, text) : text;
}

// One variant as written in the rows below. BuildTransitionTable replaces each -1 by the group's
// value, so -1 does not reach the finished table.
struct VariantRow {
    int32_t code;
    int nameId;            // 0: no name
    const char* name;
    int32_t grain = -1;    // -1: the group's default
    int32_t delay = -1;
};

// The grain and delay here serve variants that give none of their own. noLegacy marks a group
// without a number in the older numbering: laser, replace, turnover, twirl and white turnover.
struct GroupRow {
    int nameId;
    const char* name;
    bool noLegacy;
    int32_t grain;
    int32_t delay;
    std::vector<VariantRow> variants;
};

// Variant names shared by many groups.
#define LR {41753, "left to right"}
#define RL {41752, "right to left"}
#define TB {41751, "top to bottom"}
#define BT {41750, "bottom to top"}
#define CE {41755, "center to edge"}
#define EC {41754, "edge to center"}
#define V(code, name) VariantRow{code, name}

// The rows are built once, on the first call, and shared after that. Their order is data: a group
// inserted in the middle would shift the position of each group behind it, and with it the results
// of GetLegacyIndex and GetIndexFromLegacy.
const std::vector<GroupRow>& TableRows()
{
    struct N { int id; const char* text; };
    // Lets a row pass a name as one pair and leave out the timing: v(3001, ce) keeps -1 for both
    // values and takes 5 and 40 from "box", while v(2000, lr, 81, 10) brings its own.
    auto v = [](int32_t code, N n, int32_t grain = -1, int32_t delay = -1) {
        return VariantRow{code, n.id, n.text, grain, delay};
    };
    const N none{0, ""};
    // The macros expand to braced pairs, so each of these holds a string id with its English text.
    const N lr LR, rl RL, tb TB, bt BT, ce CE, ec EC;
    const N lurd{41749, "L up & R down"}, ldru{41748, "L down & R up"};
    const N tlbr{41747, "T to left & B to right"}, trbl{41746, "T to right & B to left"};
    const N tld{51852, "left top down"}, trd{51844, "top right down"};
    const N blu{51845, "bottom left up"}, bru{51846, "bottom right up"};
    const N s2c{51849, "sides to center"}, tb2c{51850, "T&B to center"};
    static const std::vector<GroupRow> rows = {
        {51734, "cut", false, 0, 0, {v(1000, none)}},
        {51735, "dissolve", false, 33, 0, {v(100000, none)}},
        {51769, "box", false, 5, 40, {v(3001, ce), v(3000, ec)}},
        {51834, "box interlaced", false, 5, 40,
         {v(3003, ce), v(3002, ec), v(3005, {51898, "center to edge & in"}), v(3004, {51840, "edge to center & out"})}},
        {51839, "checkerboard", false, 33, 5, {v(13002, lr), v(13003, rl), v(13000, tb), v(13001, bt)}},
        {558, "circle", false, 17, 20, {v(15001, ce), v(15000, ec)}},
        {559, "circle left", false, 17, 20, {v(15003, lr), v(15002, rl)}},
        {560, "circle right", false, 17, 20, {v(15004, lr), v(15005, rl)}},
        {561, "circle top", false, 17, 20, {v(15007, tb), v(15006, bt)}},
        {562, "circle bottom", false, 17, 20, {v(15008, tb), v(15009, bt)}},
        {563, "circle interlaced", false, 26, 10, {v(15011, ce), v(15010, ec)}},
        {564, "crossfade", false, 33, 0,
         {v(100003, {566, "red"}), v(100002, {567, "green"}), v(100001, {568, "blue"}), v(100006, {569, "cyan"}),
          v(100005, {570, "magenta"}), v(100004, {571, "yellow"}), v(100007, {572, "black & white"})}},
        {573, "ellipse", false, 17, 20, {v(16001, ce), v(16000, ec)}},
        {574, "ellipse left", false, 17, 20, {v(16003, lr), v(16002, rl)}},
        {575, "ellipse right", false, 17, 20, {v(16004, lr), v(16005, rl)}},
        {576, "ellipse top", false, 17, 20, {v(16007, tb), v(16006, bt)}},
        {577, "ellipse bottom", false, 17, 20, {v(16008, tb), v(16009, bt)}},
        {578, "ellipse interlaced", false, 26, 10, {v(16011, ce), v(16010, ec)}},
        {579, "laser", true, 5, 4, {v(22000, {580, "center to LT & RB"}), v(22001, {581, "center to LB & RT"})}},
        {51767, "expand", false, 21, 0, {v(8000, lr), v(8001, rl), v(8002, tb), v(8003, bt)}},
        {582, "pileup", false, 5, 0, {v(10002, lr), v(10003, rl), v(10000, tb), v(10001, bt)}},
        {51764, "push", false, 5, 0, {v(5001, lr), v(5000, rl), v(5003, tb), v(5002, bt)}},
        {583, "push split", false, 5, 4, {v(5006, lurd), v(5007, ldru), v(5004, tlbr), v(5005, trbl)}},
        {584, "random blocks", false, 5, 0, {v(12005, none)}},
        {585, "random lines", false, 13, 0, {v(12001, lr), v(12000, rl), v(12003, tb), v(12002, bt)}},
        {586, "replace", true, 5, 4, {v(21000, lr), v(21001, rl), v(21002, tb), v(21003, bt)}},
        {51841, "roll", false, 17, 10, {v(7000, lr), v(7001, rl), v(7002, tb), v(7003, bt)}},
        {51842, "roll split", false, 17, 10, {v(7006, lurd), v(7007, ldru), v(7004, tlbr), v(7005, trbl)}},
        {51765, "slide", false, 5, 4,
         {v(6001, lr), v(6000, rl), v(6003, tb), v(6002, bt), v(6004, {51843, "top left down"}), v(6005, trd),
          v(6006, blu), v(6007, bru)}},
        {51847, "slide split", false, 5, 4, {v(6012, lurd), v(6013, ldru), v(6010, tlbr), v(6011, trbl)}},
        {51848, "slide interlaced", false, 5, 4, {v(6008, s2c), v(6009, tb2c)}},
        {51851, "turnover", true, 5, 4, {v(20000, tld), v(20002, trd), v(20001, blu), v(20003, bru)}},
        {51853, "twirl", true, 5, 4, {v(17000, {51854, "CW"}), v(17001, {51855, "CCW"})}},
        {51856, "weave", false, 5, 5, {v(12004, none)}},
        {51857, "white turnover", true, 5, 4, {v(19000, tld), v(19002, trd), v(19001, blu), v(19003, bru)}},
        {51768, "wipe", false, 0, 0, {v(2000, lr, 81, 10), v(2001, rl, 17, 10), v(2002, tb, 81, 10), v(2003, bt, 17, 10)}},
        {51858, "wipe clock", false, 17, 0,
         {v(4004, {51859, "CW from top"}), v(4006, {51860, "CW from bottom"}), v(4000, {51861, "CW from left"}),
          v(4002, {51862, "CW from right"}), v(4005, {51863, "CCW from top"}), v(4007, {51864, "CCW from bottom"}),
          v(4001, {51865, "CCW from left"}), v(4003, {51866, "CCW from right"})}},
        {51867, "wipe corner", false, 13, 5,
         {v(2004, {51868, "top left to bottom right"}), v(2006, {51869, "top right to bottom left"}),
          v(2005, {51870, "bottom left to top right"}), v(2007, {51871, "bottom right to top left"})}},
        {51872, "wipe interlaced", false, 17, 20,
         {v(2012, lr), v(2013, rl), v(2014, tb), v(2015, bt), v(2016, {51873, "left to right & back"}),
          v(2017, {51874, "right to left & back"}), v(2018, {51875, "top to bottom & back"}),
          v(2019, {51876, "bottom to top & back"})}},
        {51877, "wipe medium", false, 13, 13, {v(100008, lr), v(100009, rl), v(100010, tb), v(100011, bt)}},
        {51878, "wipe quad", false, 17, 20, {v(2040, none)}},
        {51879, "wipe soft", false, 13, 13, {v(100012, lr), v(100013, rl), v(100014, tb), v(100015, bt)}},
        {51880, "wipe split", false, 0, 0, {v(2038, ldru, 17, 40), v(2039, {51881, "T to right & B to left"}, 12, 40)}},
        {51882, "wipe split corners", false, 17, 20,
         {v(2030, {51883, "TL & BR to center"}), v(2032, {51884, "center to TL & BR"}),
          v(2031, {51885, "BL & TR to center\t"}), v(2033, {51886, "center to BL & TR"}),
          v(2037, {51887, "left corners to right"}), v(2036, {51888, "right corners to left"}),
          v(2035, {51889, "top corners down"}), v(2034, {51890, "bottom corners up"})}},
        {51891, "wipe split interlaced", false, 5, 20,
         {v(2022, s2c), v(2023, {51892, "center to sides"}), v(2024, tb2c), v(2025, {51893, "center to T&B"}),
          v(2026, {51894, "sides to center & back"}), v(2027, {51895, "center to sides & back"}),
          v(2028, {51896, "T&B to center and back"}), v(2029, {51897, "center to T&B & back"})}},
        {51766, "zoom", false, 53, 0, {v(9001, ce), v(9000, ec)}},
    };
    return rows;
}

#undef LR
#undef RL
#undef TB
#undef BT
#undef CE
#undef EC
#undef V

// Effect codes of the single transition numbers of the oldest archives.
constexpr int32_t kLegacyCodes[38] = {
    1000, 12005, 15001, 15000, 15011, 15010, 16001, 16000, 16011, 16010, 10000, 10001, 10002,
    10003, 5003,  5002,  5001,  5000,  12003, 12002, 12001, 12000, 7002,  7003,  7000,  7001,
    6003,  6002,  6001,  6000,  2002,  2003,  2000,  2001,  4004,  4005,  9001,  9000};

} // namespace

// The fallback handed to the loader is empty, so without a loader, or without a text for the id,
// the group has no English name to fall back on.
CLTrans2::CLTrans2(int nameId, bool noLegacyNumber, const TransitionTextLoader& loader)
    : Name(loader ? loader(nameId, wxString()) : wxString()), NoLegacyNumber(noLegacyNumber ? 1 : 0)
{
}

CLTrans2::CLTrans2(const wxString& name, bool noLegacyNumber)
    : Name(name), NoLegacyNumber(noLegacyNumber ? 1 : 0)
{
}

void CLTrans2::AddVariant(int32_t code, const wxString& name, int32_t grain, int32_t stepDelay)
{
    Variants.push_back(CLTrans2Gr{code, name, grain, stepDelay});
}

// Overwrites the values of the variants present at the time of the call, including those that had
// their own row values, so it has to run after AddVariant. The two limits differ because a delay
// of 0 is a valid setting while a grain of 0 means "leave as it is".
void CLTrans2::SetParameters(int32_t grain, int32_t stepDelay)
{
    for (CLTrans2Gr& variant : Variants) {
        if (grain > 0)
            variant.Grain = grain;
        if (stepDelay > -1)
            variant.StepDelay = stepDelay;
    }
}

// A position's older number is the position less the flagged groups in front of it. "laser" at 18
// is the first flagged group, so "expand" at 19 gives 18 and "zoom" at 45, with five flagged
// before it, gives 40.
int CEffectArray::GetLegacyIndex(int position) const
{
    if (position < 0 || position >= static_cast<int>(size()))
        throw CInvalidArgException();
    // A flagged group has no number of its own and answers 1, the place of "dissolve" in the built
    // table. Converting that back gives "dissolve", not the flagged group.
    if ((*this)[position].NoLegacyNumber)
        return 1;
    int flaggedBefore = 0;
    for (int i = 0; i < position; ++i)
        flaggedBefore += (*this)[i].NoLegacyNumber ? 1 : 0;
    return position - flaggedBefore;
}

// The inverse of GetLegacyIndex for groups that are not flagged. The result moves up by one for
// each flagged group met until the walk has passed it.
int CEffectArray::GetIndexFromLegacy(int number) const
{
    if (number < 0)
        return number;
    int result = number;
    // For number 18 the result starts at 18; the flagged "laser" at 18 raises it to 19, and the
    // next step, at 19, returns it. Number 41 grows to 46, which the 46 groups never pass, so it
    // ends in the exception.
    for (size_t walked = 0; walked < size(); ++walked) {
        // This must come before the test below, or a number could land on the flagged group
        // itself.
        if ((*this)[walked].NoLegacyNumber)
            ++result;
        if (static_cast<int>(walked + 1) > result)
            return result;
    }
    throw CInvalidArgException();
}

// The pointer leads into the table's own storage: rebuilding the table or adding variants to the
// group makes it invalid. A variant of -1, as MapLegacyTransitionNumber gives for no match, yields
// null here.
const CLTrans2Gr* CEffectArray::GetVariant(int group, int variant) const
{
    if (group < 0 || group >= static_cast<int>(size()))
        return nullptr;
    const auto& variants = (*this)[group].Variants;
    if (variant < 0 || variant >= static_cast<int>(variants.size()))
        return nullptr;
    return &variants[variant];
}

void BuildTransitionTable(CEffectArray& table, const TransitionTextLoader& loader)
{
    table.clear();
    for (const GroupRow& row : TableRows()) {
        CLTrans2 group(LoadText(loader, row.nameId, row.name), row.noLegacy);
        for (const VariantRow& variant : row.variants) {
            // Id 0 must not reach the loader; such a variant keeps an empty name, as in groups
            // with a single unnamed variant.
            const wxString name = variant.nameId ? LoadText(loader, variant.nameId, variant.name) : wxString();
            // The test is for 0 and above, so a variant can set 0 on purpose. In "wipe" the first
            // variant keeps its 81 and 10, and the group's 0 and 0 go unused because all four
            // variants bring their own values.
            group.AddVariant(variant.code, name, variant.grain >= 0 ? variant.grain : row.grain,
                             variant.delay >= 0 ? variant.delay : row.delay);
        }
        table.push_back(std::move(group));
    }
}

// "20,5" sets grain 20 and delay 5, "5" sets only the delay, and ",5" keeps the grain as well
// because grainText stays "-1". An empty value changes nothing.
void ApplyTransitionProfileValue(CLTrans2& group, const wxString& value)
{
    if (value.empty())
        return;
    const std::string text = value.utf8_string();
    const size_t comma = text.find(',');
    std::string grainText = "-1";
    std::string delayText = text;
    if (comma != std::string::npos) {
        if (comma > 0)
            grainText = text.substr(0, comma);
        delayText = text.substr(comma + 1);
    }
    // atoi gives 0 for an empty text, so "20," sets the delay to 0, whereas a grain of 0 is
    // ignored by SetParameters.
    group.SetParameters(std::atoi(grainText.c_str()), std::atoi(delayText.c_str()));
}

// Goes by effect code rather than by position. Number 10 stands for code 10000, which is found in
// "pileup" at group 20 as variant 2.
void MapLegacyTransitionNumber(int number, const CEffectArray& table, int& group, int& variant)
{
    // Set first, so that a number out of range and a code that the table lacks both leave the same
    // "not found" pair.
    group = 0;
    variant = -1;
    if (number < 0 || number > 37)
        return;
    // The range test above matches the 38 entries of kLegacyCodes; a longer or shorter list needs
    // the limit changed with it.
    const int32_t code = kLegacyCodes[number];
    for (size_t g = 0; g < table.size(); ++g) {
        const auto& variants = table[g].Variants;
        for (size_t v = 0; v < variants.size(); ++v) {
            if (variants[v].Code == code) {
                group = static_cast<int>(g);
                variant = static_cast<int>(v);
                return;
            }
        }
    }
}

// The table is built without a loader and so carries the English names. Callers get the one shared
// object, and a change made through the reference is seen by all of them.
CEffectArray& GetPictureTransitionTable()
{
    static CEffectArray table = [] {
        CEffectArray built;
        BuildTransitionTable(built);
        return built;
    }();
    return table;
}

// ---------------------------------------------------------------------------------
// Video transitions

struct TransitionPluginModule {
    void* handle = nullptr;
    // Kept libraries stay loaded for the life of the process, as the video control
    // may still run code of them.
};

// The first record with the name decides, even if it lacks the sub-transition; later records of
// the same name are not looked at. Names are compared with case, unlike in the sort order. Since
// an empty path also stands for a built-in effect, it does not prove that the name is unknown.
wxString CVideoEffectArray::FindEffect(const wxString& transitionName, const wxString& subTransitionName,
                                       int& subIndex) const
{
    subIndex = 0;
    for (const CLTransVideo& record : *this) {
        if (record.Name != transitionName)
            continue;
        for (size_t i = 0; i < record.SubTransitions.size(); ++i) {
            if (record.SubTransitions[i].Name == subTransitionName) {
                subIndex = static_cast<int>(i);
                break;
            }
        }
        return record.Path;
    }
    return wxString();
}

namespace {

// The leading space sorts before letters and digits, which puts " cut" and " dissolve" ahead of
// names that begin with one of those.
wxString SortKey(const wxString& name)
{
    if (name == wxS("cut") || name == wxS("dissolve"))
        return wxS(" ") + name;
    return name;
}

// The effect's own name doubles as its single sub-transition, so FindEffect gives index 0 for it.
// Path and Module stay empty because no library is behind it.
CLTransVideo BuiltInVideoEffect(const wxString& name)
{
    CLTransVideo record;
    record.Name = name;
    record.SubTransitions.push_back(CLTransVideoGr{name});
    return record;
}

// The plug-in exports, as the libraries declare them.
using GetTransitionNameFn = void (*)(char*);
using GetSubTransCountFn = int32_t (*)();
using GetSubTransNameFn = void (*)(int32_t, char*);
// Plug-ins were promised 52 bytes without a length to go by; a generous zeroed buffer
// keeps a longer name from overrunning it, and names keep their first 51 characters.
constexpr size_t kPluginNameBuffer = 4096;
constexpr size_t kPluginNameLength = 51;

// Taking the array by reference fixes its size at compile time. A name of 60 characters is cut to
// 51, and the bytes are read as Windows-1252.
wxString TakeName(const char (&buffer)[kPluginNameBuffer])
{
    const size_t length = strnlen(buffer, kPluginNameLength);
    return DecodeWindows1252(std::string_view(buffer, length));
}

} // namespace

// Serves std::sort and so must stay a strict ordering: equal names give false both ways. Names
// that differ only in case count as equal, and their order among themselves is not fixed.
bool CompareVideoEffects(const CLTransVideo& a, const CLTransVideo& b)
{
    return SortKey(a.Name).CmpNoCase(SortKey(b.Name)) < 0;
}

void LoadTransitionPlugins(CVideoEffectArray& table, const wxString& pluginFolder,
                           const TransitionTextLoader& loader)
{
    table.clear();
    table.push_back(BuiltInVideoEffect(LoadText(loader, 51734, "cut")));
    table.push_back(BuiltInVideoEffect(LoadText(loader, 51735, "dissolve")));

    std::error_code error;
    const std::filesystem::path folder(pluginFolder.utf8_string());
    // The error code keeps the walk from throwing. With a missing or unreadable folder the loop
    // does not run, and the table holds just the two built-in effects.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string path = it->path().string();
        // RTLD_NOW makes a library with unresolved functions fail here instead of at a later call.
        // RTLD_LOCAL keeps its symbols out of the lookups of other libraries, as the plug-ins all
        // export the same names. A file that is no library gives null and is skipped.
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            continue;
        // This export is what marks a library as a transition plug-in; one without it is closed
        // again and leaves no record.
        auto getName = reinterpret_cast<GetTransitionNameFn>(dlsym(handle, "GetTransitionName"));
        if (!getName) {
            dlclose(handle);
            continue;
        }
        // The buffer is zeroed, so a plug-in that writes nothing, or fills it up
        // without a terminator, cannot make us read past its end.
        char buffer[kPluginNameBuffer] = {};
        getName(buffer);
        CLTransVideo record;
        record.Name = TakeName(buffer);
        record.Path = wxString::FromUTF8(path);
        record.Module = std::make_shared<TransitionPluginModule>(TransitionPluginModule{handle});
        auto getCount = reinterpret_cast<GetSubTransCountFn>(dlsym(handle, "GetSubTransCount"));
        // A plug-in without a count is taken to have one sub-transition. A count of 0 or less
        // leaves the list empty.
        const int32_t count = getCount ? getCount() : 1;
        auto getSubName = reinterpret_cast<GetSubTransNameFn>(dlsym(handle, "GetSubTransName"));
        // Without this export the list stays empty, and FindEffect then reports index 0.
        if (getSubName) {
            for (int32_t i = 0; i < count; ++i) {
                // Cleared before each call, so that a shorter name, or none at all, does not keep
                // the end of the previous one.
                std::fill(std::begin(buffer), std::end(buffer), '\0');
                getSubName(i, buffer);
                record.SubTransitions.push_back(CLTransVideoGr{TakeName(buffer)});
            }
        }
        table.push_back(std::move(record));
    }
    // A directory is read in no particular order, so sorting is what gives the list a steady
    // order.
    std::sort(table.begin(), table.end(), CompareVideoEffects);
}

// Only puts the path together: the executable's file name is dropped and the folder appended.
// Whether the folder exists shows when LoadTransitionPlugins reads it.
wxString GetTransitionPluginFolder()
{
    wxFileName exe(wxStandardPaths::Get().GetExecutablePath());
    exe.AppendDir(wxS("VideoTransitions"));
    return exe.GetPath();
}
