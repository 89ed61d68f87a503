/*
 * Q_INIT_RESOURCE must be used outside any namespace, hence the file-level helper; the static
 * limits registration to once.
 */
#include "Views/Shared/Resources.h"

#include <QtCore/QtGlobal>

static void initResourcesOutsideNamespace()
{
    Q_INIT_RESOURCE(resources);
    Q_INIT_RESOURCE(symbols);
}

void initQuillResources()
{
    static const bool done = [] {
        initResourcesOutsideNamespace();
        return true;
    }();
    (void)done;
}
