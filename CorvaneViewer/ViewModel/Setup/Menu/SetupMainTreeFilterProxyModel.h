#pragma once

#include <QSortFilterProxyModel>
#include <QString>

// The search filter over the setup menu: page entries whose text matches
// the pattern stay, and a main entry stays only for the page entries under
// it that match.
class SetupMainTreeFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit SetupMainTreeFilterProxyModel(QObject* parent = nullptr);

    // `value` is a regular expression, matched without regard to case.
    Q_INVOKABLE void setFilterText(const QString& value);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
};
