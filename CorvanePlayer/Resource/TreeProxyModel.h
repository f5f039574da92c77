#pragma once

#include <QModelIndex>
#include <QObject>
#include <QSortFilterProxyModel>
#include <QString>

namespace Corvane::Player {

// Sorts the local-file tree by name and filters it by the search text: a
// row shows when its own name holds the text (any letter case) or when one
// of its descendants does; the roots never match by themselves.
class TreeProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT
    Q_PROPERTY(QString filterText READ filterText WRITE setFilterText NOTIFY filterTextChanged)

public:
    explicit TreeProxyModel(QObject* parent = nullptr);
    ~TreeProxyModel() override;

    QString filterText() const { return m_filterText; }

public slots:
    void setFilterText(QString value);
    void doSort(Qt::SortOrder order);

signals:
    void filterTextChanged();
    void filterParentExpand(QModelIndex index);
    void filterParentExpand2(int index);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    QString m_filterText;
};

} // namespace Corvane::Player
