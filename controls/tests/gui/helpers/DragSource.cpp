// A second program for the window tests: a window whose press starts a drag of the file
// named on the command line, so drops arrive from another process as they do in use.
#include <wx/dnd.h>
#include <wx/wx.h>

namespace {

class SourceFrame : public wxFrame {
public:
    explicit SourceFrame(const wxString& file)
        : wxFrame(nullptr, wxID_ANY, "drag source", wxPoint(0, 0), wxSize(200, 200), wxBORDER_NONE | wxSTAY_ON_TOP),
          m_file(file)
    {
        SetBackgroundColour(*wxGREEN);
        Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent&) {
            wxFileDataObject data;
            data.AddFile(m_file);
            wxDropSource source(data, this);
            source.DoDragDrop(wxDrag_CopyOnly);
            Close();
        });
    }

private:
    wxString m_file;
};

class SourceApp : public wxApp {
public:
    bool OnInit() override
    {
        if (argc < 2)
            return false;
        (new SourceFrame(argv[1]))->Show();
        return true;
    }
};

} // namespace

wxIMPLEMENT_APP_NO_MAIN(SourceApp);

int main(int argc, char** argv)
{
    return wxEntry(argc, argv);
}
