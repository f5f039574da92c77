/*
 * Builds the text of a desktop autostart entry and creates, finds or removes its file. The object
 * holds only the four strings it was given, so each call looks at the disk afresh, and create
 * replaces an existing entry.
 */
#include "AutoStartEntry.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <utility>

namespace Corvane {

namespace {

// Quoting of an Exec argument in desktop entries: double quotes, with '"',
// '`', '$' and '\' escaped by a back slash. Inside a string value the back
// slash itself is escaped once more.
QString QuoteExecArgument(const QString& argument)
{
    // For example /opt/a$b becomes "/opt/a\\$b" with the quotes, and one back slash becomes four.
    QString quoted;
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$'))
            quoted += QLatin1String("\\\\");
        else if (c == QLatin1Char('\\'))
            quoted += QLatin1String("\\\\\\");
        quoted += c;
    }
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Line breaks would end the value.
QString SingleLine(QString text)
{
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

} // namespace

QString AutoStartEntry::DefaultFolder()
{
    return QDir::homePath() + QStringLiteral("/.config/autostart");
}

AutoStartEntry::AutoStartEntry(QString folder, QString fileName, QString title, QString program)
    : m_folder(std::move(folder))
    , m_fileName(std::move(fileName))
    , m_title(std::move(title))
    , m_program(std::move(program))
{
}

QString AutoStartEntry::path() const
{
    return m_folder + QLatin1Char('/') + m_fileName;
}

bool AutoStartEntry::exists() const
{
    return QFile::exists(path());
}

QString AutoStartEntry::desktopEntry() const
{
    // The two-argument arg fills both places in one pass, so a "%2" inside the title stays as it
    // is.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=%1\n"
                          "Exec=%2\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(SingleLine(m_title), SingleLine(QuoteExecArgument(m_program)));
}

bool AutoStartEntry::create() const
{
    if (!QDir().mkpath(m_folder))
        return false;
    // QSaveFile writes to a temporary file and renames it in commit, so a failure leaves the old
    // entry whole. A failed write also makes commit fail, which is why write is not checked.
    QSaveFile file(path());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(desktopEntry().toUtf8());
    if (!file.commit())
        return false;
    // Set after commit, when the final file exists.
    return QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                             | QFileDevice::ReadOther);
}

bool AutoStartEntry::remove() const
{
    return QFile::remove(path());
}

} // namespace Corvane
