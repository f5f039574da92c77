#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QVariant>

namespace Corvane {
class QLocalSettings;
}

// Which buttons of the monitoring screen's shortcut box are in use: the rows
// the edit popup lists (in the fixed default order) and the in-use table the
// screen reads, kept in the local settings ("Shortcut"/"ShortcutUse").
class ShortcutBoxListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    static constexpr int InUseRole = 256;
    static constexpr int MenuEnumRole = 257;
    static constexpr int MenuCount = 15;

    struct ShortcutBoxItem
    {
        int menuEnum = 0;
        bool inUse = false;
    };

    // Over the process-wide bridge's settings.
    explicit ShortcutBoxListModel(QObject* parent = nullptr);
    // Over the given settings (tests give their own file).
    explicit ShortcutBoxListModel(Corvane::QLocalSettings* settings, QObject* parent = nullptr);
    ~ShortcutBoxListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Q_INVOKABLE bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Q_INVOKABLE bool setData(const QModelIndex& index, const QVariant& value);
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE void loadShortcutSetting();
    Q_INVOKABLE void saveShortcutSetting();
    Q_INVOKABLE QList<bool> getData() const;

signals:
    void settingChanged();

private:
    QPointer<Corvane::QLocalSettings> m_settings;
    QList<ShortcutBoxItem> m_rows;
    QList<bool> m_inUse;
    QList<int> m_selected;
};
