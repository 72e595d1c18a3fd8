// The exported entry points of libdiscview.so.
#include "modules/discview/DiscviewHelper.h"
#include "platform/ComServerModule.h"

COM_SERVER_MODULE_EXPORTS(Discview, CDiscviewHelper, CLSID_DiscviewHelper, "DiscviewHelper Class",
                          DiscviewMessagePresenter, DiscviewSetPresenter)
