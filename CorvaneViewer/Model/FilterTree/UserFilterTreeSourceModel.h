#pragma once

#include <BaseTreeModel.h>

#include <QMap>
#include <QModelIndex>
#include <QSet>
#include <QString>

class TreeItemModel;

// The user names of a finished audit log search, as a flat list the
// operator picks from: "Service" first, the others after it. A leaf's uuid
// is the user name, the filter value the audit log table takes.
class UserFilterTreeSourceModel : public BaseTreeModel
{
    Q_OBJECT

public:
    explicit UserFilterTreeSourceModel(QObject* parent = nullptr);
    ~UserFilterTreeSourceModel() override;

    Q_INVOKABLE QModelIndex getIndexByValue(QString event) const;
    Q_INVOKABLE void setUserData(QSet<QString> users);

    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void appendUser(const QString& name);

    QMap<QString, TreeItemModel*> m_itemMap;
};
