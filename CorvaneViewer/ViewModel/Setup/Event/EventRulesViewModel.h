#pragma once

// The event rules page: one row per rule (tick box, on/off toggle, name,
// triggers and actions as icon lists), the shared multi-row highlight, and
// the delete and on/off requests. Rebuilt from the object cache whenever
// the core reports a saved or removed rule. GUI thread only.

#include "SetupTableSelection.h"

#include <QCoreServiceEvent.h>

#include <QAbstractTableModel>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

class QCoreServiceManager;

namespace Corvane::Core {
struct EventRule;
}

namespace Corvane::Viewer {

class EventRulesViewModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_PROPERTY(int highlightRow READ highlightRow NOTIFY highlightRowChanged)
    Q_PROPERTY(int highlightRowCount READ highlightRowCount NOTIFY highlightRowCountChanged)
    Q_PROPERTY(int selectedRowCount READ selectedRowCount NOTIFY selectedRowCountChanged)

public:
    // The seventh cell (the schedule) lies beyond the shown columns.
    enum Column { IdColumn = 0, CheckColumn, UseColumn, NameColumn, TriggerColumn, ActionColumn, ColumnCount,
                  ScheduleCell = ColumnCount };
    enum Role { HighlightRole = Qt::UserRole, HoveredRole };

    explicit EventRulesViewModel(QObject* parent = nullptr);
    explicit EventRulesViewModel(QCoreServiceManager* bridge, QObject* parent = nullptr);

    // The trigger cell's and the action cell's lists for one rule.
    static QStringList triggerNames(const Core::EventRule& rule);
    static QStringList actionNames(const Core::EventRule& rule);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Q_INVOKABLE void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    QHash<int, QByteArray> roleNames() const override;

    int highlightRow() const { return m_selection.highlightRow(); }
    int highlightRowCount() const { return static_cast<int>(m_selection.highlighted().size()); }
    int selectedRowCount() const;

    Q_INVOKABLE void reset();
    Q_INVOKABLE void setHighlightRow(int rowNum, int modifiers);
    Q_INVOKABLE void setHoveredRow(int rowNum, bool hovered);
    Q_INVOKABLE bool setCellValue(int rowNum, int columnNum, const QVariant& data);
    Q_INVOKABLE bool setCheckState(int rowNum, bool checked);
    Q_INVOKABLE QString getRuleId(int rowNum) const;
    Q_INVOKABLE void deleteRule();
    Q_INVOKABLE void editRule(int row, int col, bool checked);
    Q_INVOKABLE bool setAllCheckState(bool checked);

signals:
    void highlightRowChanged();
    void highlightRowCountChanged();
    void selectedRowCountChanged();
    void resultMessage(bool success, const QString& msg);

private slots:
    void onCoreServiceEventTriggered(const QCoreServiceEventPtr& event);

private:
    int dataRowOf(int rowNum) const;

    QCoreServiceManager* m_bridge = nullptr;
    std::vector<std::vector<QVariant>> m_data;
    std::vector<int> m_index;
    SetupTableSelection m_selection;
};

} // namespace Corvane::Viewer
