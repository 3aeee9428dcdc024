// Under Windows the updater's tests start no server of their own (the download
// test's servers come from scripts/build-windows.sh) and write their archives
// with minizip: no outside tool is needed.
#include "tests/updater/HttpsTestServer.h"

QString HttpsTestServer::missingTools()
{
    return {};
}
