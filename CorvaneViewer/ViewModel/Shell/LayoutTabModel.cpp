#include "LayoutTabModel.h"

LayoutTabModel::LayoutTabModel(QObject* parent)
    : QObject(parent)
{
}

void LayoutTabModel::setItemType(int type)
{
    m_itemType = type;
    emit itemTypeChanged();
}

void LayoutTabModel::setText(const QString& text)
{
    m_text = text;
    emit textChanged();
}

void LayoutTabModel::setUuid(const QString& uuid)
{
    m_uuid = uuid;
    emit uuidChanged();
}
