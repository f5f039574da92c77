#pragma once

#include <Responses/DeviceSearchResponses.h>

#include <QMetaType>
#include <QObject>

// A handle on one best shot's result record that QML can carry and hand
// back to the view models (the best-shot filter pop-up reads it). It does
// not own the record: inside a BestShotItemModel it points at the item's
// own copy.
class QMetaAttribute : public QObject
{
    Q_OBJECT

public:
    explicit QMetaAttribute(QObject* parent = nullptr);
    ~QMetaAttribute() override;

    // Registers "QMetaAttribute*" with the meta-type system (once is enough).
    static void RegisterMetaType();

    Corvane::Device::MetaAttribute* metaAttribute = nullptr;
};

Q_DECLARE_METATYPE(QMetaAttribute*)
