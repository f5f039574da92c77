#pragma once

#include <QObject>

namespace Corvane::Media {

// The border colours a source tile hands to its zoom areas in turn. Colours
// are not stored with the layout: a loaded zoom target simply takes the
// next one.
class ZoomAreaColorCycle : public QObject
{
    Q_OBJECT
public:
    enum Color { Primary = 0, Secondary = 1, Sky = 2, Purple = 3 };
    Q_ENUM(Color)

    using QObject::QObject;

    Q_INVOKABLE int next();
    Q_INVOKABLE void reset() { m_next = 0; }

private:
    int m_next = 0;
};

} // namespace Corvane::Media
