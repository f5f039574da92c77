#include "LayoutTabModel.h"

#include <Log.h>

LayoutTabModel::LayoutTabModel(QObject* parent)
    : QObject(parent)
{
    CLOG_DEBUG(Corvane::LogTag::None, "LayoutTabModel()");
}

LayoutTabModel::~LayoutTabModel()
{
    CLOG_DEBUG(Corvane::LogTag::None, "~LayoutTabModel()");
}

void LayoutTabModel::setItemType(int type)
{
    m_itemType = type;
    emit itemTypeChanged(m_itemType);
}

void LayoutTabModel::setText(const QString& text)
{
    m_text = text;
    emit textChanged(m_text);
}

void LayoutTabModel::setUuid(const QString& uuid)
{
    m_uuid = uuid;
    emit uuidChanged(m_uuid);
}
