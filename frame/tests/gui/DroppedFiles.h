// Drags' data as a drop target holds it once it arrived: cues of this program, or files as
// another program drops them; and a picture beside a file of no cue kind, made in the
// temporary folder and removed afterwards.
#pragma once

#include "model/ItemClipboard.h"
#include "model/gui/ItemClipboardGui.h"

#include <gtest/gtest.h>
#include <wx/dataobj.h>
#include <wx/file.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/imagpng.h>

#include <memory>
#include <vector>

inline std::unique_ptr<wxDataObjectComposite> DragData(const std::vector<const CMainItem*>& cues)
{
    CMainItemArray list;
    for (const CMainItem* cue : cues)
        list.Add(const_cast<CMainItem*>(cue));
    const std::vector<uint8_t> block = CopyToSharedMemory(list);
    list.RemoveAll();
    auto data = std::make_unique<wxDataObjectComposite>();
    data->Add(new wxCustomDataObject(GetScriptClipboardFormat()), true);
    data->Add(new wxFileDataObject);
    data->SetData(GetScriptClipboardFormat(), block.size(), block.data());
    return data;
}

inline std::unique_ptr<wxDataObjectComposite> FileDragData(const std::vector<wxString>& paths)
{
    wxString uris;
    for (const wxString& path : paths)
        uris += wxFileName::FileNameToURL(wxFileName(path)) + "\r\n";
    const wxScopedCharBuffer text = uris.utf8_str();
    auto data = std::make_unique<wxDataObjectComposite>();
    data->Add(new wxCustomDataObject(GetScriptClipboardFormat()), true);
    data->Add(new wxFileDataObject);
    data->SetData(wxDF_FILENAME, text.length(), text.data());
    return data;
}

struct PictureAndOtherFile {
    explicit PictureAndOtherFile(const char* prefix)
    {
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        const wxString base = wxFileName::CreateTempFileName(prefix);
        wxRemoveFile(base);
        picture = base + ".png";
        other = base + ".notacue";
        EXPECT_TRUE(wxImage(4, 4).SaveFile(picture, wxBITMAP_TYPE_PNG));
        wxFile note(other, wxFile::write);
        EXPECT_TRUE(note.IsOpened() && note.Write("no cue here"));
    }
    ~PictureAndOtherFile()
    {
        wxRemoveFile(picture);
        wxRemoveFile(other);
    }
    wxString picture;
    wxString other;
};
