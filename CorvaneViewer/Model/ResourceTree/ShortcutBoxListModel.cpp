#include "ShortcutBoxListModel.h"

#include <Define/CorvaneShortcutMenu.h>
#include <QCoreServiceManager.h>
#include <Settings/QLocalSettings.h>

#include <QDebug>

using Menu = CorvaneViewerDefine::CorvaneShortcutMenu::ShortcutMenu;

namespace {

const QList<int>& defaultMenuOrder()
{
    static const QList<int> order{int(Menu::Search),         int(Menu::EventSearch),  int(Menu::AISearch),
                                  int(Menu::SmartSearch),    int(Menu::Masking),      int(Menu::Setup),
                                  int(Menu::DeviceRegister), int(Menu::PriorityAlarm), int(Menu::Volume),
                                  int(Menu::FullScreen),     int(Menu::LayoutClear),  int(Menu::ChannelName),
                                  int(Menu::Status)};
    return order;
}

bool offByDefault(int menu)
{
    return menu == int(Menu::EventSearch) || menu == int(Menu::AISearch) || menu == int(Menu::SmartSearch) ||
           menu == int(Menu::TextSearch) || menu == int(Menu::HealthCheck);
}

Corvane::QLocalSettings* bridgeSettings()
{
    QCoreServiceManager* bridge = QCoreServiceManager::Instance();
    return bridge ? bridge->Settings().data() : nullptr;
}

} // namespace

ShortcutBoxListModel::ShortcutBoxListModel(QObject* parent)
    : ShortcutBoxListModel(bridgeSettings(), parent)
{
}

ShortcutBoxListModel::ShortcutBoxListModel(Corvane::QLocalSettings* settings, QObject* parent)
    : QAbstractListModel(parent)
    , m_settings(settings)
{
    loadShortcutSetting();
}

ShortcutBoxListModel::~ShortcutBoxListModel() = default;

int ShortcutBoxListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

QVariant ShortcutBoxListModel::data(const QModelIndex& index, int role) const
{
    if (index.row() < 0 || index.row() >= m_rows.size())
        return {};
    if (role == InUseRole)
        return m_rows.at(index.row()).inUse;
    if (role == MenuEnumRole)
        return m_rows.at(index.row()).menuEnum;
    return {};
}

bool ShortcutBoxListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    qDebug() << "ShortcutBoxListModel::setData" << index << value;
    if (index.row() < 0 || index.row() >= m_rows.size())
        return false;
    if (role == InUseRole)
        m_rows[index.row()].inUse = value.toBool();
    else if (role == MenuEnumRole)
        m_rows[index.row()].menuEnum = value.toInt();
    else
        return false;
    emit dataChanged(index, index, {role});
    return true;
}

bool ShortcutBoxListModel::setData(const QModelIndex& index, const QVariant& value)
{
    return setData(index, value, Qt::EditRole);
}

QHash<int, QByteArray> ShortcutBoxListModel::roleNames() const
{
    return {{InUseRole, QByteArrayLiteral("inUse")}, {MenuEnumRole, QByteArrayLiteral("menuEnum")}};
}

void ShortcutBoxListModel::loadShortcutSetting()
{
    qDebug() << "ShortcutBoxListModel::loadShortcutSetting";
    m_inUse.clear();
    m_selected.clear();
    QVariantList stored;
    if (m_settings)
        m_settings->loadShortcutUse(stored);
    qDebug() << "loadShortcutSetting size" << stored.size();

    bool currentForm = false;
    for (const QVariant& value : stored)
        currentForm = currentForm || value.toInt() >= 3;
    if (currentForm) {
        qDebug() << "ShortcutBoxListModel::loadShortcutSetting no need migration";
        for (const QVariant& value : stored)
            m_selected.append(value.toInt());
    } else {
        qDebug() << "ShortcutBoxListModel::loadShortcutSetting NEED MIGRATION";
        for (int i = 0; i < stored.size(); ++i)
            if (stored.at(i).toBool())
                m_selected.append(i);
    }

    beginResetModel();
    m_rows.clear();
    if (!m_selected.isEmpty()) {
        for (int i = 0; i < MenuCount; ++i)
            m_inUse.append(false);
        for (int menu : defaultMenuOrder()) {
            const bool selected = m_selected.contains(menu);
            m_rows.append({menu, selected});
            m_inUse[menu] = selected;
        }
        m_inUse[int(Menu::TextSearch)] = false;
        m_inUse[int(Menu::HealthCheck)] = false;
    } else {
        for (int i = 0; i < MenuCount; ++i)
            m_inUse.append(!offByDefault(i));
        for (int menu : defaultMenuOrder())
            m_rows.append({menu, !offByDefault(menu)});
    }
    // Masking is always offered: the box is its only way in.
    for (ShortcutBoxItem& row : m_rows)
        if (row.menuEnum == int(Menu::Masking))
            row.inUse = true;
    m_inUse[int(Menu::Masking)] = true;
    endResetModel();
    emit settingChanged();
}

void ShortcutBoxListModel::saveShortcutSetting()
{
    qDebug() << "ShortcutBoxListModel::saveShortcutSetting";
    QList<int> list;
    for (const ShortcutBoxItem& row : m_rows) {
        if (row.inUse)
            list.append(row.menuEnum);
        if (row.menuEnum >= 0 && row.menuEnum < m_inUse.size())
            m_inUse[row.menuEnum] = row.inUse;
    }
    if (m_settings)
        m_settings->saveShortcutUse(list);
    emit settingChanged();
}

QList<bool> ShortcutBoxListModel::getData() const
{
    qDebug() << "ShortcutBoxListModel::getData() size " << m_inUse.size();
    return m_inUse;
}
