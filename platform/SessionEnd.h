// The end of the session: the session manager or a service manager asked the program to
// end (SIGTERM). Long work that runs on the window's thread inside a loop of its own (an
// import between its songs, a drag) looks here and stops, so that the program closes
// promptly, as if the user had closed its window, keeping what that work had done.
#pragma once

// From now on the session is ending (false again only for tests).
void SetSessionEnding(bool ending = true);
bool IsSessionEnding();
