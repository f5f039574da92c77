#pragma once

#include "BaseFilterModel.h"

#include <QMetaMethod>
#include <QMetaObject>
#include <QMetaProperty>
#include <QObject>
#include <QString>
#include <QStringList>

// Records every property notify signal of a filter model (the base's 97 and
// the subclass's own), in emission order, as "<property>=<value>".
class FilterSignalLog : public QObject
{
    Q_OBJECT

public:
    explicit FilterSignalLog(BaseFilterModel* model)
        : m_model(model)
    {
        const QMetaObject* meta = model->metaObject();
        const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("hit()"));
        for (int i = BaseFilterModel::staticMetaObject.propertyOffset(); i < meta->propertyCount(); ++i)
            connect(model, meta->property(i).notifySignal(), this, slot);
    }

    QStringList entries;

    // The entries whose property name contains `part`.
    QStringList about(const QString& part) const { return entries.filter(part); }

public slots:
    void hit()
    {
        const QMetaObject* meta = m_model->metaObject();
        for (int i = BaseFilterModel::staticMetaObject.propertyOffset(); i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            if (property.notifySignalIndex() == senderSignalIndex())
                entries << QString::fromLatin1(property.name()) + "=" + property.read(m_model).toString();
        }
    }

private:
    BaseFilterModel* m_model;
};
