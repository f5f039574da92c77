#pragma once

#include <QModelIndex>
#include <QSortFilterProxyModel>
#include <QString>

// What QML sees of a tree: the rows whose name (or an ancestor's name) holds
// the search text, case-insensitively and literally, with the roots of a
// branch kept only while something below them matches; siblings sorted by
// kind, then channel number (when that setting is on), then name in the
// user's locale.
class TreeProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT
    Q_PROPERTY(QString filterText READ filterText WRITE setFilterText NOTIFY filterTextChanged)

public:
    explicit TreeProxyModel(QObject* parent = nullptr);
    ~TreeProxyModel() override;

    QString filterText() const { return m_filterText; }

    // The kinds that keep their place at the top of a branch and are not
    // matched by themselves while a search runs.
    static bool isPinnedType(int itemType);

public slots:
    void setFilterText(const QString& value);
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
