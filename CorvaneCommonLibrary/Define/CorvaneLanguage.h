#pragma once

#include <QObject>

namespace CorvaneViewerDefine {

// Interface languages, in the order of the language list.
// Registered for QML; carries only enumerations.
class CorvaneLanguage : public QObject
{
    Q_OBJECT
public:
    enum Language {
        Korean = 0,
        English_USA = 1,
        English_UK = 2,
        Chinese = 3,
        Croatian = 4,
        Czech = 5,
        Danish = 6,
        Dutch = 7,
        Finnish = 8,
        French = 9,
        German = 10,
        Greek = 11,
        Hungarian = 12,
        Italian = 13,
        Japanese = 14,
        Norwegian = 15,
        Polish = 16,
        Portuguese = 17,
        Romanian = 18,
        Russian = 19,
        Serbian = 20,
        Spanish = 21,
        Taiwanese = 22,
        Turkish = 23,
    };
    Q_ENUM(Language)

    explicit CorvaneLanguage(QObject* parent = nullptr);
};

} // namespace CorvaneViewerDefine
