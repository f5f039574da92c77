// Qt Quick's Text (and Label) reads its text as markup unless told
// otherwise, and fetches the pictures markup names: a device, a file or a
// directory that names itself "<img src=...>" would make the programs ask
// that address. Every Text and Label of both programs' screens therefore
// says textFormat: Text.PlainText; the few that show links of our own say
// so by handling them (onLinkActivated).

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace {

// The text with comments and string literals blanked (same length), so
// that braces and names inside them count for nothing.
QString Code(const QString& source)
{
    QString out = source;
    for (int i = 0; i < out.size();) {
        if (out.midRef(i, 2) == QLatin1String("//")) {
            while (i < out.size() && out[i] != QLatin1Char('\n'))
                out[i++] = QLatin1Char(' ');
        } else if (out.midRef(i, 2) == QLatin1String("/*")) {
            const int end = out.indexOf(QLatin1String("*/"), i + 2);
            const int stop = end < 0 ? out.size() : end + 2;
            for (; i < stop; ++i)
                if (out[i] != QLatin1Char('\n'))
                    out[i] = QLatin1Char(' ');
        } else if (out[i] == QLatin1Char('"') || out[i] == QLatin1Char('\'') || out[i] == QLatin1Char('`')) {
            const QChar quote = out[i];
            out[i++] = QLatin1Char(' ');
            while (i < out.size() && out[i] != quote && out[i] != QLatin1Char('\n')) {
                if (out[i] == QLatin1Char('\\') && i + 1 < out.size())
                    out[i++] = QLatin1Char(' ');
                out[i++] = QLatin1Char(' ');
            }
            if (i < out.size() && out[i] == quote)
                out[i++] = QLatin1Char(' ');
        } else {
            ++i;
        }
    }
    return out;
}

// "file:line" of every Text or Label element whose own properties name no
// textFormat.
std::vector<std::string> ElementsWithoutFormat(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {path.toStdString() + ": unreadable"};
    const QString code = Code(QString::fromUtf8(file.readAll()));
    static const QRegularExpression element(QStringLiteral("(?<![\\w.])(Text|Label)\\s*\\{"));
    static const QRegularExpression format(QStringLiteral("\\b(textFormat|onLinkActivated)\\s*:"));
    std::vector<std::string> found;
    for (auto match = element.globalMatch(code); match.hasNext();) {
        const auto at = match.next();
        const int open = at.capturedEnd() - 1;
        // The element's own level: what lies inside its braces but outside
        // any nested element or block.
        QString own;
        int depth = 0;
        int i = open;
        for (; i < code.size(); ++i) {
            const QChar c = code[i];
            if (c == QLatin1Char('{')) {
                ++depth;
                own += QLatin1Char(' ');
            } else if (c == QLatin1Char('}')) {
                if (--depth == 0)
                    break;
                own += QLatin1Char(' ');
            } else {
                own += depth == 1 ? c : QLatin1Char(' ');
            }
        }
        if (!format.match(own).hasMatch())
            found.push_back(path.toStdString() + ":" + std::to_string(code.leftRef(at.capturedStart()).count(QLatin1Char('\n')) + 1));
    }
    return found;
}

} // namespace

TEST(QmlTextFormat, EveryTextAndLabelOfBothProgramsIsPlainText)
{
    std::vector<std::string> missing;
    int files = 0;
    for (const char* folder : {"CorvaneViewer", "CorvanePlayer", "CorvaneMediaFramework"}) {
        QDirIterator it(QString::fromStdString(CorvaneTest::SourceDir() + "/" + folder), {QStringLiteral("*.qml")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            ++files;
            for (const std::string& where : ElementsWithoutFormat(it.next()))
                missing.push_back(where);
        }
    }
    EXPECT_GT(files, 100);
    std::string list;
    for (const std::string& where : missing)
        list += "  " + where + "\n";
    EXPECT_TRUE(missing.empty()) << "Text or Label without textFormat: Text.PlainText:\n" << list;
}

// The scan itself: what counts as an element and as its own property.
TEST(QmlTextFormat, TheScanReadsElementsAsQmlWritesThem)
{
    CorvaneTest::TempDir dir;
    const std::string path = dir.file("Probe.qml");
    CorvaneTest::WriteFile(path,
                           "Item {\n"
                           "    Text { text: name }\n"                                    // 2: missing
                           "    Label { textFormat: Text.PlainText; text: name }\n"
                           "    Text {\n        Text { textFormat: Text.PlainText }\n    }\n" // 4: outer missing
                           "    // Text { text: a }\n"
                           "    property string s: \"Text { }\"\n"
                           "    TextField { text: a }\n"
                           "    Controls.Label { }\n"
                           "    Text { text: \"<a href='x'>x</a>\"; onLinkActivated: go() }\n"
                           "}\n");
    const auto found = ElementsWithoutFormat(QString::fromStdString(path));
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], path + ":2");
    EXPECT_EQ(found[1], path + ":4");
}
