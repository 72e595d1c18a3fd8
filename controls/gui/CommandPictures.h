// The pictures of the commands on the menus and tool bars (resources/icons/<command>.png).
#pragma once

#include <wx/bmpbndl.h>

// The command's picture at `size` pixels (and the sizes a finer screen asks for); an
// empty bundle for a command without a picture.
wxBitmapBundle GetCommandPicture(int command, int size);
