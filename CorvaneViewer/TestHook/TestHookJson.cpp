#include "TestHookJson.h"

#include <QColor>
#include <QJSValue>
#include <QJsonArray>
#include <QJsonObject>
#include <QMetaType>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QStringList>
#include <QUrl>

namespace Corvane::TestHook {

QJsonValue toJson(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QJsonValue::Null;
    const int type = value.userType();
    if (type == qMetaTypeId<QJSValue>())
        return toJson(value.value<QJSValue>().toVariant());
    if (type == QMetaType::QObjectStar || (value.canConvert<QObject*>() && type >= QMetaType::User)) {
        QObject* object = value.value<QObject*>();
        if (!object)
            return QJsonValue::Null;
        return QJsonObject{{"objectName", object->objectName()},
                           {"className", QString::fromLatin1(object->metaObject()->className())}};
    }
    switch (type) {
    case QMetaType::QColor:
        return value.value<QColor>().name(QColor::HexArgb);
    case QMetaType::QUrl:
        return value.toUrl().toString();
    case QMetaType::QPointF:
    case QMetaType::QPoint: {
        const QPointF p = value.toPointF();
        return QJsonObject{{"x", p.x()}, {"y", p.y()}};
    }
    case QMetaType::QSizeF:
    case QMetaType::QSize: {
        const QSizeF s = value.toSizeF();
        return QJsonObject{{"width", s.width()}, {"height", s.height()}};
    }
    case QMetaType::QRectF:
    case QMetaType::QRect: {
        const QRectF r = value.toRectF();
        return QJsonObject{{"x", r.x()}, {"y", r.y()}, {"width", r.width()}, {"height", r.height()}};
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        QJsonArray list;
        for (const QVariant& entry : value.toList())
            list.append(toJson(entry));
        return list;
    }
    case QMetaType::QVariantMap: {
        QJsonObject map;
        const QVariantMap entries = value.toMap();
        for (auto it = entries.begin(); it != entries.end(); ++it)
            map.insert(it.key(), toJson(it.value()));
        return map;
    }
    default:
        break;
    }
    const QJsonValue plain = QJsonValue::fromVariant(value);
    if (!plain.isNull())
        return plain;
    if (value.canConvert<QString>())
        return value.toString();
    return QStringLiteral("<%1>").arg(QString::fromLatin1(value.typeName()));
}

QVariant fromJson(const QJsonValue& value, int metaType)
{
    QVariant variant = value.toVariant();
    if (metaType == QMetaType::QVariant || metaType == QMetaType::UnknownType)
        return variant;
    if (variant.userType() == metaType)
        return variant;
    if (!variant.convert(metaType))
        return {};
    return variant;
}

} // namespace Corvane::TestHook
