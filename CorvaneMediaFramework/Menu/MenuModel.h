#pragma once

#include "MenuRow.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QModelIndex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <vector>

namespace Corvane::Media {

// The entries of a menu as shown for one opening, for QML (ModelMenu draws
// them) and for tests (which choose them without a window). A menu's own
// model (TileMenuModel, ...) rebuilds the rows from its table each time the
// menu opens; every rebuild is a model reset. A sub-menu is a MenuModel of
// its own, owned by this one.
//
// Threads: GUI thread only.
class MenuModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        TextRole,
        GlyphRole,
        EnabledRole,
        CheckableRole,
        CheckedRole,
        SubmenuRole,
    };

    explicit MenuModel(QObject* parent = nullptr);
    ~MenuModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return static_cast<int>(m_rows.size()); }
    const std::vector<MenuRow>& rows() const { return m_rows; }
    void setRows(std::vector<MenuRow> rows);

    // Runs the action of an enabled entry; false for a sub-menu, a disabled
    // entry or a row that is not there.
    Q_INVOKABLE bool trigger(int row);
    // The same by name; "parent/child" reaches into a sub-menu.
    Q_INVOKABLE bool triggerNamed(const QString& path);
    // The model of a sub-menu row; null for other rows.
    Q_INVOKABLE QObject* submenu(int row) const;
    // Every role of a row by its role name, for the QML that draws it.
    Q_INVOKABLE QVariantMap entry(int row) const;
    // The shown entries' names in order, a sub-menu's entries as
    // "parent/child" after the sub-menu itself.
    Q_INVOKABLE QStringList names() const;

signals:
    void countChanged();
    // After an entry's action ran.
    void triggered(const QString& name);

private:
    void clearSubmenus();

    std::vector<MenuRow> m_rows;
    std::vector<MenuModel*> m_submenus; // one per row, null where a row has none
};

} // namespace Corvane::Media
