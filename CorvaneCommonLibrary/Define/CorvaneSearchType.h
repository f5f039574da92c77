#pragma once

#include <QObject>

namespace CorvaneViewerDefine {

// Kinds of recording search.
// Registered for QML; carries only enumerations.
class CorvaneSearchType : public QObject
{
    Q_OBJECT
public:
    enum class SearchType {
        None = 0,
        EventSearch = 1,
        ObjectSearch = 2,
        SmartSearch = 3,
        TextSearch = 4,
    };
    Q_ENUM(SearchType)

    explicit CorvaneSearchType(QObject* parent = nullptr);
};

} // namespace CorvaneViewerDefine
