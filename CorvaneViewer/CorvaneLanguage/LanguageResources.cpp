#include "LanguageResources.h"

#include <QtGlobal>

static void initCorvaneLanguage()
{
    Q_INIT_RESOURCE(corvane_language);
}

namespace Corvane::Viewer {

void initLanguageResources()
{
    initCorvaneLanguage();
}

} // namespace Corvane::Viewer
