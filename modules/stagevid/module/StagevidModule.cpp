// The exported entry points of libstagevid.so.
#include "modules/stagevid/CoCVOStagevid.h"
#include "platform/ComServerModule.h"

COM_SERVER_MODULE_EXPORTS(Stagevid, CCoCVOStagevid, CLSID_CoCVOStagevid, "CoCVOStagevid 2.0 Class",
                          StagevidMessagePresenter, StagevidSetPresenter)
