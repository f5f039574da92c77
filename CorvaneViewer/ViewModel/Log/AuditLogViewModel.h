#pragma once

#include "AuditLogThread.h"
#include "LogTableModel.h"
#include "LogTableTypes.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>
#include <vector>

class QCoreServiceManager;

// The audit log table: who did what, as sentences, for a range of days.
// Replies are shown in the order they arrive, the last one staying; a build
// handed to the worker before the latest clear is never installed.
class AuditLogViewModel : public LogTableModel
{
    Q_OBJECT

public:
    explicit AuditLogViewModel(QObject* parent = nullptr);
    explicit AuditLogViewModel(QCoreServiceManager* bridge, QObject* parent = nullptr);
    ~AuditLogViewModel() override;

    // Invokable from QML as the base declares it; sort(column) sorts
    // ascending.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    Q_INVOKABLE void search(QDateTime from, QDateTime to);
    Q_INVOKABLE void filter(QStringList users, QStringList channels, QStringList logTypes, QString description);
    Q_INVOKABLE bool exportCSV(QString path, QString fileName);

signals:
    void searchStarted();
    void searchFinished(QSet<QString> userList, QVector<QStringList> cameraList, QSet<QString> logList);

private slots:
    void processComplated(std::shared_ptr<std::vector<Corvane::Core::AuditLog>> auditLogs,
                          QSharedPointer<QVector<QVector<QVariant>>> data,
                          QSharedPointer<QVector<int>> dateTimeDescIndex, QSharedPointer<QVector<int>> userDescIndex,
                          QSharedPointer<QVector<int>> cameraDescIndex, QSharedPointer<QVector<int>> eventDescIndex,
                          QSet<QString> userList, QVector<QStringList> cameraList, QSet<QString> logTypeList,
                          QSharedPointer<QVector<int>> recordIndex);

private:
    void clear();
    void finishEmpty();
    void sortFilter();
    bool filterAcceptsIndex(int row) const;
    bool acceptsUser(int row) const;
    bool acceptsChannel(const Corvane::Core::AuditLog& record) const;

    QCoreServiceManager* m_bridge = nullptr;
    AuditLogThread m_thread;
    Corvane::Viewer::AuditLogRecords m_auditLogs;
    Corvane::Viewer::RowOrder m_recordIndex;
    Corvane::Viewer::RowOrder m_dateTimeDescIndex;
    Corvane::Viewer::RowOrder m_userDescIndex;
    Corvane::Viewer::RowOrder m_cameraDescIndex;
    Corvane::Viewer::RowOrder m_eventDescIndex;
    int m_sortColumn = 0;
    Qt::SortOrder m_sortOrder = Qt::DescendingOrder;
    QStringList m_filterUsers;
    QStringList m_filterChannels;
    QStringList m_filterLogTypes;
    QString m_filterDescription;
    // The record vectors handed to the worker since the latest clear.
    std::vector<Corvane::Viewer::AuditLogRecords> m_handedOver;
};
