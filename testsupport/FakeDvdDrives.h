// Optical drives for tests, each holding a video DVD with a label; installed as the
// program's drive system while the object lives.
#pragma once

#include "media/DvdDrives.h"

#include <utility>
#include <vector>

class FakeDvdDrives final : public IDvdDriveSystem {
public:
    explicit FakeDvdDrives(std::vector<std::pair<wxString, wxString>> list = {}) : drives(std::move(list))
    {
        SetDvdDriveSystem(this);
    }
    ~FakeDvdDrives() override { SetDvdDriveSystem(nullptr); }
    FakeDvdDrives(const FakeDvdDrives&) = delete;
    FakeDvdDrives& operator=(const FakeDvdDrives&) = delete;

    std::vector<wxString> ListOpticalDrives() override
    {
        std::vector<wxString> list;
        for (const auto& drive : drives)
            list.push_back(drive.first);
        return list;
    }
    bool HasVideoDvd(const wxString&) override { return true; }
    bool ReadLabel(const wxString& device, wxString& label) override
    {
        for (const auto& [d, l] : drives)
            if (d == device)
                label = l;
        return true;
    }
    wxString MountPoint(const wxString&) override { return wxString(); }

    std::vector<std::pair<wxString, wxString>> drives; // device, label
};
