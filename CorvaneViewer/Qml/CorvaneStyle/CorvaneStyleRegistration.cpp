#include "CorvaneStyleRegistration.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be called outside any namespace.
static void initCorvaneStyleResources()
{
    Q_INIT_RESOURCE(corvane_style);
}

namespace Corvane::Viewer {

void RegisterCorvaneStyle()
{
    initCorvaneStyleResources();
}

} // namespace Corvane::Viewer
