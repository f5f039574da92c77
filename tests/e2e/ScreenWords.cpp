#include "ScreenWords.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>

namespace CorvaneTest {

bool LooksLikeKey(const QString& shown)
{
    // A menu entry that opens a dialog ends in an ellipsis, a label in a
    // colon: the key inside them counts.
    static const QRegularExpression trailer(QStringLiteral("(?:\\s*(?:\\x{2026}|\\.\\.\\.|:))+$"));
    QString text = shown.trimmed();
    text.remove(trailer);
    static const QRegularExpression keys[] = {
        // lowerCamel: "moveTo", "exportVideo", "markSelectionStart"
        QRegularExpression(QStringLiteral("^[a-z]+(?:[A-Z][a-z0-9]*)+$")),
        // two or more capitalised words run together: "AlertAlarm", "UpdateFail"
        QRegularExpression(QStringLiteral("^(?:[A-Z][a-z0-9]+){2,}$")),
        // dotted, with a capital after a dot: "SystemEvent.HDDFull",
        // "BookmarkCategory.Time" (a host "example.org" or a file
        // "viewer.log" has none)
        QRegularExpression(QStringLiteral("^[A-Za-z]\\w*(?:\\.[A-Za-z]\\w*)*\\.[A-Z]\\w*(?:\\.[A-Za-z]\\w*)*$")),
        // a word with the key's trailing underscore: "id_"
        QRegularExpression(QStringLiteral("^[A-Za-z]+_$")),
    };
    for (const QRegularExpression& key : keys)
        if (key.match(text).hasMatch())
            return true;
    return false;
}

QStringList KeysShown(HookClient& hook)
{
    static const QStringList typed{QStringLiteral("TextField"), QStringLiteral("TextInput"),
                                   QStringLiteral("TextEdit"), QStringLiteral("TextArea"),
                                   QStringLiteral("SpinBox")};
    QStringList found;
    const QJsonArray windows = hook.send({{"cmd", "windows"}}).value("windows").toArray();
    for (int i = 0; i < windows.size(); ++i) {
        const QJsonObject window = windows.at(i).toObject();
        if (!window.value("visible").toBool())
            continue;
        const QString where = window.value("objectName").toString();
        if (LooksLikeKey(window.value("title").toString()))
            found << where + QStringLiteral(" (title): ") + window.value("title").toString();
        const QJsonObject reply = hook.send({{"cmd", "texts"}, {"window", i}});
        for (const QJsonValue& value : reply.value("texts").toArray()) {
            const QJsonObject item = value.toObject();
            const QString className = item.value("class").toString();
            bool editable = false;
            for (const QString& kind : typed)
                editable = editable || className.contains(kind);
            const QString text = item.value("text").toString();
            if (!editable && LooksLikeKey(text))
                found << where + QLatin1Char('/') + item.value("name").toString() + QStringLiteral(": ") + text;
        }
    }
    return found;
}

} // namespace CorvaneTest
