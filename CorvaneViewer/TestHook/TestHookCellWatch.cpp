/*
 * Records the values that one model column takes, for tests to fetch later by number. start
 * registers a Watch under a new id, notes the current values and connects to the model's signals;
 * each signal then leads to note, which reads the cells and appends them. since hands out what a
 * watch has gathered. The watches live in one static hash without a lock.
 */
#include "TestHookCellWatch.h"

#include "TestHookJson.h"

#include <QAbstractItemModel>
#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QModelIndex>
#include <QPointer>
#include <QString>
#include <QVector>

#include <algorithm>

namespace Corvane::TestHook {

namespace {

struct Watch
{
    // Turns null when the model is destroyed; note then does nothing, while since can still return
    // what was gathered.
    QPointer<QAbstractItemModel> model;
    int column = 0;
    int role = Qt::DisplayRole;
    QList<QJsonArray> changes;
    int dropped = 0; // changes noted before changes.front()
};

QHash<int, Watch>& watches()
{
    static QHash<int, Watch> instance;
    return instance;
}

void note(int id, int first, int last)
{
    auto found = watches().find(id);
    if (found == watches().end() || !found->model)
        return;
    Watch& watch = *found;
    // Rows are cut to those the model has now; an empty model gives last = -1 and no pass.
    for (int row = std::max(first, 0); row <= last && row < watch.model->rowCount(); ++row) {
        const QModelIndex index = watch.model->index(row, watch.column);
        if (!index.isValid())
            continue;
        watch.changes.append(QJsonArray{row, toJson(watch.model->data(index, watch.role))});
        // Change numbers stay fixed although the list is cut: when the 20001st change is noted,
        // number 0 goes, dropped becomes 1 and the front of the list is number 1.
        if (watch.changes.size() > TestHookCellWatch::MaxKept) {
            watch.changes.removeFirst();
            ++watch.dropped;
        }
    }
}

} // namespace

QJsonObject TestHookCellWatch::start(QAbstractItemModel* model, int column, const QByteArray& role)
{
    const int roleId = model->roleNames().key(role, -1);
    if (roleId < 0)
        return {{"ok", false}, {"error", QStringLiteral("no role %1").arg(QString::fromUtf8(role))}};
    if (column < 0 || column >= model->columnCount())
        return {{"ok", false}, {"error", QStringLiteral("no column %1").arg(column)}};
    static int next = 0;
    const int id = ++next;
    Watch watch;
    watch.model = model;
    watch.column = column;
    watch.role = roleId;
    watches().insert(id, watch);
    // Comes after the insert because note looks the watch up by its id.
    note(id, 0, model->rowCount() - 1);
    // The model is the connections' context: they end with it.
    QObject::connect(model, &QAbstractItemModel::dataChanged, model,
                     [id, column, roleId](const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                          const QVector<int>& roles) {
                         if (topLeft.parent().isValid() || column < topLeft.column() || column > bottomRight.column())
                             return;
                         // An empty role list means that any role may have changed.
                         if (!roles.isEmpty() && !roles.contains(roleId))
                             return;
                         note(id, topLeft.row(), bottomRight.row());
                     });
    QObject::connect(model, &QAbstractItemModel::rowsInserted, model,
                     [id](const QModelIndex& parent, int first, int last) {
                         if (!parent.isValid())
                             note(id, first, last);
                     });
    QObject::connect(model, &QAbstractItemModel::modelReset, model,
                     [id, model] { note(id, 0, model->rowCount() - 1); });
    return {{"ok", true}, {"watch", id}};
}

QJsonObject TestHookCellWatch::since(int watch, int since)
{
    const auto found = watches().constFind(watch);
    if (found == watches().constEnd())
        return {{"ok", false}, {"error", QStringLiteral("no watch %1").arg(watch)}};
    QJsonArray changes;
    // With 3 dropped, since = 5 starts at list position 2; since = 1 asks for a dropped change and
    // starts at position 0, which is number 3. Passing the returned "next" as since gives only
    // later changes.
    for (int i = std::max(since - found->dropped, 0); i < found->changes.size(); ++i)
        changes.append(found->changes.at(i));
    return {{"ok", true}, {"changes", changes}, {"next", found->dropped + int(found->changes.size())}};
}

} // namespace Corvane::TestHook
