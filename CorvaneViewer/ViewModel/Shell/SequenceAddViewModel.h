#pragma once

#include <SequenceListModel.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QCoreServiceManager;

// The sequence editor: the layouts the user can pick (sorted by name, each
// entry paired with its own layout id, so that two layouts of the same name
// stay apart) and the step rows being edited, saved as one sequence record
// through the core. The step list always ends with the add row, which is
// never saved. One instance for the process, published to every window as
// "sequenceAddViewModel". GUI thread only.
class SequenceAddViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString sequenceName READ sequenceName WRITE setSequenceName NOTIFY sequenceNameChanged)
    Q_PROPERTY(SequenceListModel* sequenceListModel READ sequenceListModel NOTIFY sequenceListModelChanged)
    Q_PROPERTY(QStringList layoutList READ layoutList NOTIFY layoutListChanged)

public:
    static SequenceAddViewModel* instance();
    explicit SequenceAddViewModel(QCoreServiceManager* bridge, QObject* parent = nullptr);
    ~SequenceAddViewModel() override;

    QString sequenceName() const { return m_sequenceName; }
    // Stores without a signal: QML writes it on every keystroke.
    void setSequenceName(const QString& name) { m_sequenceName = name; }
    SequenceListModel* sequenceListModel() const { return m_sequenceListModel; }
    QStringList layoutList() const { return m_layoutList; }
    QStringList layoutIdList() const { return m_layoutIdList; }

    Q_INVOKABLE int getLayoutCount() const;

signals:
    void sequenceNameChanged(QString name);
    void sequenceListModelChanged(SequenceListModel* arg);
    void layoutListChanged(QStringList arg);
    void sequenceInfoChanged(QString sequenceName, QString sequenceId);

public slots:
    void saveLayout();
    void updateLayout(const QString& sequenceId);
    void reloadLayout();
    void loadLayouts(const QString& sequenceName, const QString& sequenceId);
    void addSequenceItem();
    void removeSequenceItem(int row);
    void swapSequenceItem(int firstIdx, int secondIdx);
    void resetListModel();

private:
    // Sends the editor's steps as the sequence `sequenceId`.
    void send(const QString& sequenceId, bool update);

    QPointer<QCoreServiceManager> m_bridge;
    QString m_sequenceName;
    QStringList m_layoutList;
    QStringList m_layoutIdList;
    SequenceListModel* m_sequenceListModel;
};
