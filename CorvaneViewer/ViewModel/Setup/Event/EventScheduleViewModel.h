#pragma once

// The event schedule page: the schedules by name (the built-in "Always"
// always in the first row, never ticked, renamed or deleted), the one
// highlighted schedule as the working schedule the week grid edits, and the
// save and delete requests. GUI thread only.
//
// A schedule text is one '1'/'0' per hour, day x 24 + hour with Monday 0,
// and an eighth hidden "Holiday" row: 192 characters. Whatever was stored,
// a save writes exactly 192.

#include <QCoreServiceEvent.h>

#include <QAbstractTableModel>
#include <QHash>
#include <QString>
#include <QVariant>

#include <vector>

class QCoreServiceManager;

namespace Corvane::Viewer {

class EventScheduleViewModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_PROPERTY(int highlightRow READ highlightRow NOTIFY highlightRowChanged)
    Q_PROPERTY(int selectedRowCount READ selectedRowCount NOTIFY selectedRowCountChanged)
    Q_PROPERTY(QString scheduleGuid READ scheduleGuid WRITE setScheduleGuid NOTIFY scheduleGuidChanged)
    Q_PROPERTY(QString scheduleName READ scheduleName WRITE setScheduleName NOTIFY scheduleNameChanged)
    Q_PROPERTY(QString scheduleTable READ scheduleTable WRITE setScheduleTable NOTIFY scheduleTableChanged)

public:
    enum Column { IdColumn = 0, CheckColumn, NameColumn, TableColumn, ColumnCount };
    enum Role { HighlightRole = Qt::UserRole, HoveredRole };

    static constexpr int kScheduleLength = 192;
    static const QString kAlwaysName;

    explicit EventScheduleViewModel(QObject* parent = nullptr);
    explicit EventScheduleViewModel(QCoreServiceManager* bridge, QObject* parent = nullptr);

    // Exactly 192 characters: hours missing at the end are off, extra ones
    // dropped, anything but '1' off.
    static QString normalizedScheduleText(const QString& text);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Q_INVOKABLE void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    QHash<int, QByteArray> roleNames() const override;

    int highlightRow() const { return m_highlightRow; }
    int selectedRowCount() const { return m_selectedRowCount; }
    QString scheduleGuid() const { return m_scheduleGuid; }
    QString scheduleName() const { return m_scheduleName; }
    QString scheduleTable() const { return m_scheduleTable; }
    void setScheduleGuid(const QString& scheduleGuid);
    void setScheduleName(const QString& scheduleName);
    void setScheduleTable(const QString& scheduleTable);

    Q_INVOKABLE void reset();
    Q_INVOKABLE void setHighlightRow(int rowNum);
    Q_INVOKABLE void setHoveredRow(int rowNum, bool hovered);
    Q_INVOKABLE bool setCheckState(int rowNum, bool checked);
    Q_INVOKABLE bool setAllCheckState(bool checked);
    Q_INVOKABLE void deleteSchedule();
    Q_INVOKABLE void readSchedule(const QString& scheduleId);
    Q_INVOKABLE void saveSchedule();
    Q_INVOKABLE void addSchedule(const QString& scheduleName);
    Q_INVOKABLE void editSchedule(int rowNum, const QString& scheduleTableInfo);
    Q_INVOKABLE QString getScheduleId(int rowNum) const;
    Q_INVOKABLE QString getScheduleName(int rowNum) const;
    Q_INVOKABLE QString getScheduleTable(int rowNum) const;
    Q_INVOKABLE QString translate(const QVariant& text) const;

signals:
    void highlightRowChanged();
    void selectedRowCountChanged();
    void scheduleGuidChanged();
    void scheduleNameChanged();
    void scheduleTableChanged();
    void resultMessage(bool success, const QString& msg);
    void deleted();
    void exist(int index);

private slots:
    void onCoreServiceEventTriggered(const QCoreServiceEventPtr& event);

private:
    QString cellText(int rowNum, int column) const;
    int dataRowOf(int rowNum) const;
    void refreshSelectedRowCount();

    QCoreServiceManager* m_bridge = nullptr;
    std::vector<std::vector<QVariant>> m_data;
    std::vector<int> m_index;
    int m_selectedRowCount = 0;
    int m_hoveredRow = -1;
    int m_highlightRow = -1;
    Qt::SortOrder m_lastOrder = Qt::AscendingOrder;
    QString m_scheduleGuid;
    QString m_scheduleName;
    QString m_scheduleTable;
};

} // namespace Corvane::Viewer
