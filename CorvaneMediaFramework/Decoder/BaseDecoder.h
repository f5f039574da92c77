#pragma once

#include <QObject>

namespace Corvane::Media {

class BaseDecoder : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual int mediaType() const = 0;
    virtual void flush() {}
};

} // namespace Corvane::Media
