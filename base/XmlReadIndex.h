// Faster element lookups for reading a large document through the XmlExchange helpers.
#pragma once

// While one lives on this thread, the load helpers of XmlExchange.h find a child element
// through a table of each parent's first children by name instead of a walk along the
// siblings, with the same result. The documents read meanwhile must stay alive and
// unchanged until it ends. A time read again (ExchangeTime) takes the local time found
// for the same parts before in the scope. Scopes nest; the tables go with the outermost one.
class XmlReadIndexScope {
public:
    XmlReadIndexScope();
    ~XmlReadIndexScope();
    XmlReadIndexScope(const XmlReadIndexScope&) = delete;
    XmlReadIndexScope& operator=(const XmlReadIndexScope&) = delete;

    // True while a scope lives on this thread.
    static bool Active();
};
