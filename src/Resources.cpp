/*
 * Registers the program's compiled-in Qt resources once, however often it is called.
 */
#include "Resources.h"

#include <QtCore/QtGlobal>

static void initResourcesOutsideNamespace()
{
    Q_INIT_RESOURCE(resources);
}

void initQuillResources()
{
    static const bool done = [] {
        initResourcesOutsideNamespace();
        return true;
    }();
    (void)done;
}
