#include "TabMenuModel.h"

#include "IViewerActions.h"
#include "QmlCall.h"

#include <QString>
#include <QVariant>
#include <QtGlobal>

namespace Corvane::Viewer {

namespace {

using Context = TabMenuContext;
using Entry = TabMenuModel::Entry;

void onArea(const Context& c, const char* function, const QVariantList& args = {})
{
    Media::CallQmlFunction(c.area, function, args);
}

} // namespace

TabMenuModel::TabMenuModel(QObject* parent)
    : MenuModel(parent)
{
}

const std::vector<TabMenuModel::Entry>& TabMenuModel::entries()
{
    static const std::vector<Entry> table = {
        Entry("tabMenuNewTab", QT_TRANSLATE_NOOP("CorvaneLinguist", "New tab"))
            .does([](const Context& c) { onArea(c, "newTab"); }),
        Entry("tabMenuNewWindow", QT_TRANSLATE_NOOP("CorvaneLinguist", "New window"))
            .shownWhen([](const Context& c) { return c.window != nullptr; })
            .does([](const Context& c) { c.window->openNewWindow(); }),
        // Another user's layout and a locked one are not saved from here.
        Entry("tabMenuSaveLayout", QT_TRANSLATE_NOOP("CorvaneLinguist", "Save Layout"))
            .shownWhen([](const Context& c) { return c.isLayout; })
            .enabledWhen([](const Context& c) { return !c.saveStatus && !c.locked && !c.shared; })
            .does([](const Context& c) { onArea(c, "saveTab", {c.tab}); }),
        Entry("tabMenuSaveLayoutAs", QT_TRANSLATE_NOOP("CorvaneLinguist", "Save Layout As.."))
            .shownWhen([](const Context& c) { return c.isLayout; })
            .does([](const Context& c) { onArea(c, "saveTabAs", {c.tab}); }),
        Entry("tabMenuPause", QT_TRANSLATE_NOOP("CorvaneLinguist", "Pause"))
            .labelled([](const Context& c) {
                return QString::fromLatin1(c.paused ? QT_TRANSLATE_NOOP("CorvaneLinguist", "Play")
                                                    : QT_TRANSLATE_NOOP("CorvaneLinguist", "Pause"));
            })
            .shownWhen([](const Context& c) { return !c.isLayout; })
            .does([](const Context& c) { onArea(c, "setTabPaused", {c.tab, !c.paused}); }),
        Entry("tabMenuClose", QT_TRANSLATE_NOOP("CorvaneLinguist", "Close"))
            .does([](const Context& c) { onArea(c, "closeTabAt", {c.tab}); }),
        Entry("tabMenuCloseOthers", QT_TRANSLATE_NOOP("CorvaneLinguist", "Close all but this"))
            .does([](const Context& c) { onArea(c, "closeAllBut", {c.tab}); }),
    };
    return table;
}

std::vector<std::pair<const char*, int>> TabMenuModel::areaFunctions()
{
    return {{"newTab", 0}, {"saveTab", 1}, {"saveTabAs", 1}, {"setTabPaused", 2}, {"closeTabAt", 1}, {"closeAllBut", 1}};
}

void TabMenuModel::prepare(int index, QObject* page)
{
    Context c;
    c.window = qobject_cast<IViewerActions*>(m_actions.data());
    c.area = m_area;
    c.tab = index;
    if (page) {
        c.isLayout = !page->property("isSequence").toBool();
        c.saveStatus = page->property("saveStatus").toBool();
        c.paused = page->property("paused").toBool();
        if (QObject* layout = page->property("layout").value<QObject*>()) {
            const QString login = layout->property("loginId").toString();
            const QString owner = layout->property("ownerId").toString();
            c.locked = layout->property("locked").toBool();
            c.shared = !login.isEmpty() && !owner.isEmpty() && login != owner;
        }
    }
    setRows(Media::MenuRows(entries(), c));
}

} // namespace Corvane::Viewer
