#pragma once

#include <QObject>

namespace CorvaneViewerDefine {

// Privacy masking: how a mask is placed and how it is painted.
// Registered for QML; carries only enumerations.
class CorvaneMaskType : public QObject
{
    Q_OBJECT
public:
    enum class MaskType {
        Fixed = 0,
        Manual = 1,
        Auto = 2,
    };
    Q_ENUM(MaskType)

    enum class MaskPaintType {
        Mosaic = 0,
        Solid = 1,
    };
    Q_ENUM(MaskPaintType)

    explicit CorvaneMaskType(QObject* parent = nullptr);
};

} // namespace CorvaneViewerDefine
