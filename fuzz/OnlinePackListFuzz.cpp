// The online pack list the Resource Manager downloads from the maker's host: its items
// read, and each item's link judged as a pack address. No crash or undefined behaviour;
// the list is taken only with an item, and every item taken has a title and a link.
#include "fuzz/FuzzTarget.h"
#include "setup/ResourcePackSources.h"

#include <wx/init.h>

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static wxInitializer init;
    using fuzztarget::Finding;
    std::vector<COnlineItem> items;
    const bool taken = ParseOnlineList(std::string_view(reinterpret_cast<const char*>(data), size), items);
    if (taken == items.empty())
        Finding("the list's answer does not follow its items");
    for (const COnlineItem& item : items) {
        if (item.title.empty() || item.link.empty())
            Finding("an item was taken without a title or a link");
        (void)IsAcceptedPackLink(item.link);
    }
    return 0;
}
