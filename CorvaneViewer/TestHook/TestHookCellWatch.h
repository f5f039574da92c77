#pragma once

#include <QJsonObject>

class QAbstractItemModel;

namespace Corvane::TestHook {

// Every value the cells of one column of a model take, for the end-to-end
// tests: a state a page shows only for a moment (a status between two
// others) is recorded when the model announces it, so a test need not
// catch it by reading the cell at the right time. A watch starts with the
// column's values at that moment and adds each changed cell, inserted row
// and reset. Bounded: the oldest changes go first. GUI thread only.
class TestHookCellWatch
{
public:
    static constexpr int MaxKept = 20000;

    // {"ok": true, "watch": id}; `role` by its name ("display").
    static QJsonObject start(QAbstractItemModel* model, int column, const QByteArray& role);
    // {"ok": true, "changes": [[row, value], ...] from number `since` on, "next": count noted so far}.
    static QJsonObject since(int watch, int since);
};

} // namespace Corvane::TestHook
