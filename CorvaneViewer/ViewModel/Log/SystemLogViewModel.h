#pragma once

#include "LogTableModel.h"
#include "LogTableTypes.h"
#include "SystemLogThread.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>
#include <vector>

class QCoreServiceManager;

// The system log table: disk, fan, alarm input and connection trouble of the
// devices and of the service. A result is installed only when it belongs to
// the latest search: a newer search never shows older rows.
class SystemLogViewModel : public LogTableModel
{
    Q_OBJECT

public:
    explicit SystemLogViewModel(QObject* parent = nullptr);
    explicit SystemLogViewModel(QCoreServiceManager* bridge, QObject* parent = nullptr);
    ~SystemLogViewModel() override;

    // Invokable from QML as the base declares it; sort(column) sorts
    // ascending.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    Q_INVOKABLE void search(QDateTime from, QDateTime to, bool allChannel, QStringList channels, bool allEvent,
                            QStringList events);
    Q_INVOKABLE void filter(QStringList channels, QStringList events, QString description);
    Q_INVOKABLE bool exportCSV(QString path, QString fileName);

signals:
    void searchStarted();
    void searchFinished(QVector<QStringList> cameraList, QSet<QString> eventList);

private slots:
    void processComplated(std::shared_ptr<std::vector<Corvane::Core::EventLog>> eventLogs,
                          QSharedPointer<QVector<QVector<QVariant>>> data,
                          QSharedPointer<QVector<int>> dateTimeDescIndex, QSharedPointer<QVector<int>> cameraDescIndex,
                          QSharedPointer<QVector<int>> eventDescIndex, QVector<QStringList> cameraList,
                          QSet<QString> eventList);

private:
    void clear();
    void sortFilter();
    bool filterAcceptsIndex(int row) const;

    QCoreServiceManager* m_bridge = nullptr;
    SystemLogThread m_thread;
    Corvane::Viewer::EventLogRecords m_systemLogs;
    Corvane::Viewer::RowOrder m_dateTimeDescIndex;
    Corvane::Viewer::RowOrder m_cameraDescIndex;
    Corvane::Viewer::RowOrder m_eventDescIndex;
    int m_sortColumn = 0;
    Qt::SortOrder m_sortOrder = Qt::DescendingOrder;
    QStringList m_filterChannels;
    QStringList m_filterEvents;
    QString m_filterDescription;
    int m_searchNumber = 0;
    // The entry vectors handed to the worker since the latest clear.
    std::vector<Corvane::Viewer::EventLogRecords> m_handedOver;
};
