#include "paint/ApplicationIcon.h"

// Resources compiled into a static library need an explicit reference to be linked in.
static void initApplicationResources() { Q_INIT_RESOURCE(app); }

QString ApplicationIcon::resourcePath() { return QStringLiteral(":/app/nimbrel.svg"); }

QIcon ApplicationIcon::icon()
{
    static const bool registered = (initApplicationResources(), true);
    Q_UNUSED(registered);
    return QIcon(resourcePath());
}
