/*
 * Checks where GetAppDocumentsPath puts the program's shared files: under the folder named by the
 * variable "public", or in the local data folder when that is unset or empty. ScopedPublic sets
 * the variable and the application name for each case.
 */
#include "Utility/PathUtility.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStandardPaths>

using Corvane::GetAppDocumentsPath;

namespace {

// Sets (or with nullptr clears) the variable "public" and the application
// name for one test, and puts both back afterwards.
class ScopedPublic
{
public:
    // The initializers save the old values before the body overwrites them.
    ScopedPublic(const char* value, const QString& applicationName)
        : m_hadValue(qEnvironmentVariableIsSet("public"))
        , m_value(qgetenv("public"))
        , m_applicationName(QCoreApplication::applicationName())
    {
        if (value)
            qputenv("public", value);
        else
            qunsetenv("public");
        QCoreApplication::setApplicationName(applicationName);
    }
    ~ScopedPublic()
    {
        // The flag keeps a variable that was set but empty apart from one that was not set.
        if (m_hadValue)
            qputenv("public", m_value);
        else
            qunsetenv("public");
        QCoreApplication::setApplicationName(m_applicationName);
    }

private:
    bool m_hadValue;
    QByteArray m_value;
    QString m_applicationName;
};

} // namespace

TEST(PathUtility, SharedFolderUsesSlashesAndApplicationName)
{
    struct Case
    {
        const char* publicValue;
        const char* applicationName;
        const char* expected;
    };
    // Backslashes become slashes, but a trailing one is kept, hence the double slash before
    // "Documents" in the second row.
    const Case cases[] = {
        {"C:\\Users\\Public", "CorvaneTests", "C:/Users/Public/Documents/CorvaneTests"},
        {"\\\\server\\share\\", "CorvaneTests", "//server/share//Documents/CorvaneTests"},
        {"/srv/public", "CorvaneViewer", "/srv/public/Documents/CorvaneViewer"},
    };
    for (const auto& c : cases) {
        ScopedPublic scope(c.publicValue, QString::fromUtf8(c.applicationName));
        EXPECT_EQ(GetAppDocumentsPath().toStdString(), c.expected);
    }
}

TEST(PathUtility, UnsetOrEmptyVariableGivesLocalDataFolder)
{
    // The cast gives both list elements the same type; a bare nullptr beside "" would not compile.
    for (const char* value : {static_cast<const char*>(nullptr), ""}) {
        ScopedPublic scope(value, QStringLiteral("CorvaneTests"));
        // Asked for inside the scope, because this location depends on the application name.
        const QString expected = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
        EXPECT_FALSE(expected.isEmpty());
        EXPECT_EQ(GetAppDocumentsPath(), expected);
    }
}
