#pragma once

#include "SelectionTreeSourceModel.h"

#include <QCoreServiceEvent.h>

#include <QString>

class QCoreServiceManager;

// The recipient picker of the event rule editor's e-mail action: the users
// grouped under their user groups. Groups are indexed by name, recipients
// by user id; only recipients can be selected.
class DeviceEmailTreeSourceModel : public SelectionTreeSourceModel
{
    Q_OBJECT

public:
    explicit DeviceEmailTreeSourceModel(QObject* parent = nullptr);
    explicit DeviceEmailTreeSourceModel(QCoreServiceManager* bridge, QObject* parent = nullptr);

    Q_INVOKABLE void readEmail();

protected:
    bool isSelectable(int itemType) const override;

private slots:
    void onCoreServiceEventTriggered(const QCoreServiceEventPtr& event);

private:
    void addGroupItem(const QString& groupName);
    void addRecipientItem(const QString& userId, const QString& groupName, const QString& userName,
                          const QString& email);

    QCoreServiceManager* m_bridge = nullptr;
};
