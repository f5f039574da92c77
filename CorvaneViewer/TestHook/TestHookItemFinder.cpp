#include "TestHookItemFinder.h"

#include <QGuiApplication>
#include <QHash>
#include <QMetaObject>
#include <QMetaProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <QWindow>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Corvane::TestHook {

namespace {

// The objects a walk has reached, in an open-addressed table of pointers
// (a power of two long, at most half full). A walk reaches thousands of
// objects, and the tests walk the windows many times a second while they
// wait: a node-based set allocated a node for each.
bool firstVisit(std::vector<QObject*>& table, std::size_t& used, QObject* object)
{
    if ((used + 1) * 2 > table.size()) {
        std::vector<QObject*> old(table.size() * 2, nullptr);
        old.swap(table);
        used = 0;
        for (QObject* kept : old)
            if (kept)
                firstVisit(table, used, kept);
    }
    const std::size_t mask = table.size() - 1;
    std::size_t at = static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(object) >> 4) * 0x9E3779B97F4A7C15ULL)
                     & mask;
    while (table[at]) {
        if (table[at] == object)
            return false;
        at = (at + 1) & mask;
    }
    table[at] = object;
    ++used;
    return true;
}

void collect(QObject* object, std::vector<QObject*>& seen, std::size_t& used, QList<QObject*>& out)
{
    if (!object || !firstVisit(seen, used, object))
        return;
    out.append(object);
    for (QObject* child : object->children())
        collect(child, seen, used, out);
    if (auto* item = qobject_cast<QQuickItem*>(object))
        for (QQuickItem* child : item->childItems())
            collect(child, seen, used, out);
    // A popup's items live under the window's overlay while it is open.
    if (QQuickItem* content = TestHookItemFinder::visualItem(object); content && content != object)
        collect(content, seen, used, out);
}

// Where a type keeps its "contentItem" property (-1: it has none), looked up
// once per type.
int contentItemProperty(const QMetaObject* meta)
{
    static thread_local QHash<const QMetaObject*, int> known;
    const auto found = known.constFind(meta);
    if (found != known.constEnd())
        return found.value();
    const int index = meta->indexOfProperty("contentItem");
    known.insert(meta, index);
    return index;
}

bool isShown(QObject* object)
{
    if (QQuickItem* item = TestHookItemFinder::visualItem(object))
        return item->isVisible() && item->window() && item->window()->isVisible();
    if (auto* window = qobject_cast<QWindow*>(object))
        return window->isVisible();
    return false;
}

bool clickable(QObject* object)
{
    const QMetaObject* meta = object->metaObject();
    return meta->indexOfSignal("clicked()") >= 0 || meta->indexOfSignal("clicked(QQuickMouseEvent*)") >= 0;
}

// The shown items at or below `object` whose text is `text`: what an
// operator reads on an entry before clicking it (the entries of a combo
// box's list, of a menu). Controls that take clicks come first.
QList<QObject*> labelled(QObject* object, const QString& text)
{
    QList<QObject*> all{object};
    all += TestHookItemFinder::descendants(object);
    QList<QObject*> controls;
    QList<QObject*> others;
    for (QObject* candidate : all) {
        const QVariant shown = candidate->property("text");
        if (shown.userType() != QMetaType::QString || shown.toString() != text || !isShown(candidate))
            continue;
        (clickable(candidate) ? controls : others).append(candidate);
    }
    return controls + others;
}

} // namespace

QList<QQuickWindow*> TestHookItemFinder::windows()
{
    QList<QQuickWindow*> list;
    for (QWindow* window : QGuiApplication::allWindows())
        if (auto* quick = qobject_cast<QQuickWindow*>(window))
            list.append(quick);
    return list;
}

QQuickWindow* TestHookItemFinder::window(const QJsonObject& command, QString* error)
{
    const QList<QQuickWindow*> all = windows();
    const QJsonValue selector = command.value(QStringLiteral("window"));
    if (selector.isDouble()) {
        const int index = selector.toInt(-1);
        if (index >= 0 && index < all.size())
            return all.at(index);
        *error = QStringLiteral("no window %1 of %2").arg(index).arg(all.size());
        return nullptr;
    }
    if (selector.isString()) {
        for (QQuickWindow* window : all)
            if (window->objectName() == selector.toString())
                return window;
        *error = QStringLiteral("no window named %1").arg(selector.toString());
        return nullptr;
    }
    for (QQuickWindow* window : all)
        if (window->isVisible())
            return window;
    *error = QStringLiteral("no visible window");
    return nullptr;
}

QList<QObject*> TestHookItemFinder::descendants(QObject* root)
{
    std::vector<QObject*> seen(1024, nullptr);
    std::size_t used = 0;
    QList<QObject*> out;
    out.reserve(512);
    collect(root, seen, used, out);
    out.removeOne(root);
    return out;
}

QQuickItem* TestHookItemFinder::visualItem(QObject* object)
{
    if (auto* item = qobject_cast<QQuickItem*>(object))
        return item;
    if (!object)
        return nullptr;
    // Popup, Dialog, Menu: not items themselves.
    const int property = contentItemProperty(object->metaObject());
    if (property < 0)
        return nullptr;
    return qobject_cast<QQuickItem*>(object->metaObject()->property(property).read(object).value<QObject*>());
}

TestHookItemFinder::Match TestHookItemFinder::find(const QJsonObject& command, QString* error)
{
    const QString path = command.value(QStringLiteral("name")).toString();
    if (path.isEmpty()) {
        *error = QStringLiteral("no name given");
        return {};
    }
    QList<QQuickWindow*> scope;
    if (command.contains(QStringLiteral("window"))) {
        QQuickWindow* chosen = window(command, error);
        if (!chosen)
            return {};
        scope.append(chosen);
    } else {
        scope = windows();
    }
    // "exact": the name is one object's whole name, slashes and all (tree
    // rows named after file URLs); otherwise "a/b" is b under a.
    const QStringList parts = command.value(QStringLiteral("exact")).toBool()
                                  ? QStringList{path}
                                  : path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const int wanted = command.value(QStringLiteral("index")).toInt(0);
    QList<Match> shown;
    QList<Match> hidden;
    for (QQuickWindow* window : scope) {
        QList<QObject*> roots{window};
        for (int part = 0; part < parts.size() && !roots.isEmpty(); ++part) {
            QList<QObject*> next;
            QSet<QObject*> added;
            for (QObject* root : roots)
                for (QObject* object : descendants(root))
                    if (object->objectName() == parts.at(part) && !added.contains(object)) {
                        added.insert(object);
                        next.append(object);
                    }
            roots = next;
        }
        // "withText": the entry of that text below each match instead.
        if (command.contains(QStringLiteral("withText"))) {
            QList<QObject*> entries;
            for (QObject* root : roots)
                for (QObject* entry : labelled(root, command.value(QStringLiteral("withText")).toString()))
                    if (!entries.contains(entry))
                        entries.append(entry);
            roots = entries;
        }
        for (QObject* object : roots)
            (isShown(object) ? shown : hidden).append(Match{window, object});
    }
    const QList<Match> ordered = shown + hidden;
    if (wanted < 0 || wanted >= ordered.size()) {
        *error = QStringLiteral("no object %1 (index %2 of %3 matches)").arg(path).arg(wanted).arg(ordered.size());
        return {};
    }
    return ordered.at(wanted);
}

} // namespace Corvane::TestHook
