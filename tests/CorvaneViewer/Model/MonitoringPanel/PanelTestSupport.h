#pragma once

// What the panels' model tests share: the texts of one role down a list.

#include <QAbstractItemModel>
#include <QModelIndex>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace PanelTest {

inline QStringList Column(const QAbstractItemModel& model, int role)
{
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row)
        out << model.data(model.index(row, 0), role).toString();
    return out;
}

} // namespace PanelTest
