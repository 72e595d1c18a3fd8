// The busy cursor over every window of the program while an object lives, as the
// toolkit's own shows it: the wait cursor on each top-level window, none of their own on
// the windows inside. The toolkit's, when it ends, gives every window of the program its
// cursor back and nudges each of the theme's controls to set its own again, which has
// each of them styled anew at the next paint; this one gives each window back exactly the
// cursor it had, unless something set another meanwhile.
#pragma once

#include <vector>

typedef struct _GdkCursor GdkCursor;
typedef struct _GdkWindow GdkWindow;

class CBusyCursor {
public:
    CBusyCursor();
    ~CBusyCursor();
    CBusyCursor(const CBusyCursor&) = delete;
    CBusyCursor& operator=(const CBusyCursor&) = delete;

private:
    struct Set {
        GdkWindow* window;
        GdkCursor* before;   // the window's own cursor, or none
        GdkCursor* set;      // the wait cursor or none
    };
    void SetOn(GdkWindow* window, GdkCursor* cursor);
    std::vector<Set> m_set;
};
