#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QModelIndex>
#include <QVariant>

class SequenceListItem;

// The step table of the sequence editor. The last row is not a step of its
// own to the operator: it is shown as the "add" button (buttonDisplay), and
// the editor turns it into a step by appending a fresh one. The model owns
// the steps handed to it.
class SequenceListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int dataCount READ dataCount NOTIFY dataCountChanged)

public:
    enum Role {
        ButtonDisplayRole = Qt::UserRole,
        SelectedLayoutRole,
        IntervalRole,
        RowRole,
    };

    explicit SequenceListModel(QObject* parent = nullptr);
    ~SequenceListModel() override;

    Q_INVOKABLE int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Q_INVOKABLE bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QHash<int, QByteArray> roleNames() const override;

    int dataCount() const { return m_items.size(); }

    void append(SequenceListItem* item);
    // Takes the step over only when row lies in 0..count.
    void insertAt(int row, SequenceListItem* item);
    void removeAt(int row);
    // Moves the step at first to position second (counted in the list
    // without it); rows outside the list change nothing.
    void swapData(int first, int second);
    void clear();
    // The steps stay owned by the model.
    QList<SequenceListItem*> itemList() const { return m_items; }

signals:
    void dataCountChanged(int dataCount);

private:
    // Every row re-reads the given roles: the former last row stops being
    // the add button when a step is appended after it.
    void announceAllRows(const QVector<int>& roles);

    QList<SequenceListItem*> m_items;
};
