#pragma once

#include <QSortFilterProxyModel>

// The groups offered by the tree context menus, ordered by name as the
// user's locale orders them ("a", "B", "c"), not by code point.
class ContextMenuGroupListSortModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    // The source model's role that holds the group name.
    static constexpr int GroupNameRole = 257;

    explicit ContextMenuGroupListSortModel(QObject* parent = nullptr);

public slots:
    void doSort(Qt::SortOrder order);

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};
