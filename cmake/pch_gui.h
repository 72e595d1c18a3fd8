// Precompiled for window targets: the core set plus the window headers.
#pragma once
#include "pch_base.h"
#include <wx/wx.h>
