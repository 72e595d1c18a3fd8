// The page list of a media cue in a list box or combo box.
#include "model/MediaItem.h"

#include <wx/ctrlsub.h>
#include <wx/listbox.h>

#include <algorithm>

void CMediaItem::FillPageList(wxControlWithItems& list) const
{
    auto* listBox = dynamic_cast<wxListBox*>(&list);
    const int top = listBox ? listBox->GetTopItem() : 0;
    // A list box is redrawn once, after it is filled.
    if (listBox)
        listBox->Freeze();
    list.Clear();
    // The current page's own entry: blank stanza slides have none, so the entry of a
    // page is the count of listed pages before it.
    const int current = std::max<int32_t>(CurrentPage, 0);
    int selection = 0;
    for (int i = 0; i < GetPageCount() && i < Slides.GetSize(); ++i) {
        if (Slides[i].IsBlankSub1())
            continue;
        list.Append(GetPageLabel(i, true));
        if (i < current)
            ++selection;
    }
    if (selection < static_cast<int>(list.GetCount()))
        list.SetSelection(selection);
    if (listBox) {
        if (top >= 0 && top < static_cast<int>(listBox->GetCount()))
            listBox->SetFirstItem(top);
        listBox->Thaw();
    }
}
