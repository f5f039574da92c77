/*
 * Registers the handle's pointer type by name, so queued signals can carry it.
 */
#include "QMetaAttribute.h"

QMetaAttribute::QMetaAttribute(QObject* parent)
    : QObject(parent)
{
}

QMetaAttribute::~QMetaAttribute() = default;

void QMetaAttribute::RegisterMetaType()
{
    qRegisterMetaType<QMetaAttribute*>("QMetaAttribute*");
}
