/*
 * Maps a character format to a profile section and back. The record holds heights in twips,
 * twentieths of a point, while the profile holds whole points. Both directions use whichever
 * profile is active, so the caller's choice of settings file or registry decides where the font is
 * kept.
 */
#include "app/ProfileFont.h"

#include "app/ProfileAccess.h"

void ReadProfileFont(CHARFORMAT2W& cf, const wxString& sectionPrefix, const wxString& defaultFace,
                     int defaultHeightPoints, uint32_t defaultColor)
{
    CAppProfile& profile = GetAppProfile();
    const wxString section = sectionPrefix + " Font";
    // At most 31 characters fit the record's face name.
    SetFaceName(cf, profile.GetProfileString(section, "Face", defaultFace).Left(31));
    // Points to twips: 12 in the profile becomes 240 here.
    cf.yHeight = profile.GetProfileInt(section, "Height", defaultHeightPoints) * 20;
    cf.dwEffects = static_cast<uint32_t>(profile.GetProfileInt(section, "Effects", 0));
    cf.yOffset = profile.GetProfileInt(section, "Offset", 0);
    // The profile takes signed integers, so the colour passes through a cast to int and back
    // without losing bits.
    cf.crTextColor = static_cast<uint32_t>(profile.GetProfileInt(section, "Color", static_cast<int>(defaultColor)));
    cf.bCharSet = static_cast<uint8_t>(profile.GetProfileInt(section, "CharSet", 0));
    cf.bPitchAndFamily = 0;
}

void WriteProfileFont(const CHARFORMAT2W& cf, const wxString& sectionPrefix)
{
    CAppProfile& profile = GetAppProfile();
    const wxString section = sectionPrefix + " Font";
    profile.WriteProfileString(section, "Face", GetFaceName(cf));
    // Integer division drops fractions of a point: 250 twips are stored as 12 and come back as
    // 240.
    profile.WriteProfileInt(section, "Height", cf.yHeight / 20);
    profile.WriteProfileInt(section, "Effects", static_cast<int>(cf.dwEffects));
    profile.WriteProfileInt(section, "Offset", cf.yOffset);
    profile.WriteProfileInt(section, "Color", static_cast<int>(cf.crTextColor));
    profile.WriteProfileInt(section, "CharSet", cf.bCharSet);
    profile.WriteProfileInt(section, "PitchAndFamily", cf.bPitchAndFamily);
}
