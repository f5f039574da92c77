#include "SearchRegistration.h"

#include "TextItemViewModel.h"
#include "TextSearchViewModel.h"

#include <QSet>
#include <QString>
#include <QtQml>

// Q_INIT_RESOURCE must be called outside any namespace.
static void initSearchViewResources()
{
    Q_INIT_RESOURCE(corvane_text_search_views);
}

namespace Corvane::Viewer {

void RegisterSearchViews()
{
    initSearchViewResources();
}

void RegisterSearchTypes()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    RegisterSearchViews();
    qmlRegisterType<TextSearchViewModel>("Corvane.TextSearchViewModel", 1, 0, "TextSearchViewModel");
    qmlRegisterType<TextItemViewModel>("Corvane.TextItemViewModel", 1, 0, "TextItemViewModel");
    qRegisterMetaType<TextItemViewModel*>("TextItemViewModel*");
    qRegisterMetaType<QSet<QString>>("QSet<QString>");
}

} // namespace Corvane::Viewer
