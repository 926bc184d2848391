#include "mainwindowapi.h"

namespace {
MainWindowApi *g_api = nullptr;
}

MainWindowApi *mainWindowApi()
{
    return g_api;
}

void setMainWindowApi(MainWindowApi *api)
{
    g_api = api;
}
