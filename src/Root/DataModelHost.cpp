/*
 * Keeps the one registered host in an atomic pointer that starts null.
 */
#include "Root/DataModelHost.h"

#include <atomic>

namespace {
std::atomic<DataModelHost*> g_host{nullptr};
}

DataModelHost* dataModelHost()
{
    return g_host.load();
}

void setDataModelHost(DataModelHost* host)
{
    g_host.store(host);
}
