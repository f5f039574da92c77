/*
 * Upgrades a management database one version at a time. Migrate walks m_steps from the index equal
 * to the stored version, because the step at index i turns version i into i + 1. The first step
 * creates T_VER, and each later one ends by moving its number forward. Step 4 also turns the
 * enciphered user passwords into digests, and step 5 seeds the statistics row from the Environment
 * functions. The steps don't test whether their change is already present, so they depend on a
 * correct version number, and they open no transaction themselves.
 */
#include "ManagementDatabaseMigration.h"

#include "ManagementDatabaseException.h"
#include "ManagementTableSupport.h"

#include <Crypto/AesCipher.h>
#include <Crypto/PasswordDigest.h>
#include <Log.h>

#include <QDateTime>
#include <QNetworkInterface>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTextCodec>
#include <QVariant>

#include <map>
#include <optional>

namespace Corvane::Core {

namespace {

// One T_USER row, held in memory while step 4 replaces its password.
struct OldUser
{
    std::string userID;
    std::string loginID;
    // Receives the new digest, not the clear text; it stays empty when the stored value could not
    // be deciphered.
    std::string password;
    std::string userGroupID;
    std::string name;
    int userType = 0;
    std::string description;
    std::string email;
};

// The clear text of an enciphered password, or nothing when the bytes are
// not the cipher text of a UTF-8 text under our key. Storing the digest of
// a failed decryption would let in whoever types what the garbage happened
// to decipher to (the empty password, often), so such a user gets no
// usable password instead (see MigrateToVersion4).
std::optional<std::string> Decipher(AesCipher& cipher, const QByteArray& stored)
{
    // An empty or NULL column counts as unreadable, not as the empty password, so its user ends up
    // without a usable one.
    if (stored.isEmpty())
        return std::nullopt;
    // The variable carries the cipher length in and the plain length out, so the code below must
    // use it and not stored.size().
    int length = stored.size();
    std::unique_ptr<char[]> plain(cipher.DecryptBuffer(stored.constData(), &length));
    if (length == 0) {
        // Zero bytes is also what the empty password gives; the cipher is
        // deterministic, so compare with its cipher text.
        if (stored == cipher.Encrypt(QString()))
            return std::string();
        return std::nullopt;
    }
    // Only the counters of the state matter here; the converted text is dropped. invalidChars
    // counts malformed input, and remainingChars tells of a sequence cut off at the end: plain
    // bytes ending in a lone 0xC3 are rejected that way.
    QTextCodec::ConverterState state;
    QTextCodec::codecForName("UTF-8")->toUnicode(plain.get(), length, &state);
    if (state.invalidChars != 0 || state.remainingChars != 0)
        return std::nullopt;
    return std::string(plain.get(), static_cast<std::size_t>(length));
}

} // namespace

ManagementDatabaseMigration::ManagementDatabaseMigration(QSqlDatabase* connection,
                                                         Environment environment)
    : m_connection(connection)
    , m_cipher(std::make_unique<AesCipher>())
    , m_environment(std::move(environment))
{
    // The position in this list is the version a step starts from: index 3 holds
    // MigrateToVersion4, which expects version 3. A new step belongs at the end, since inserting
    // one earlier would shift the starting version of those after it.
    m_steps = {[this] { MigrateToVersion1(); }, [this] { MigrateToVersion2(); },
               [this] { MigrateToVersion3(); }, [this] { MigrateToVersion4(); },
               [this] { MigrateToVersion5(); }, [this] { MigrateToVersion6(); }};
    // Calling an empty std::function throws std::bad_function_call, which would stop step 5, so
    // each missing one gets its default. A caller may replace just one of the two.
    if (!m_environment.nowUtcSeconds)
        m_environment.nowUtcSeconds = [] { return QDateTime::currentSecsSinceEpoch(); };
    if (!m_environment.machineId)
        m_environment.machineId = &ManagementDatabaseMigration::DefaultMachineId;
}

// Defined here because the header only forward declares AesCipher, and unique_ptr needs the
// complete type to delete it.
ManagementDatabaseMigration::~ManagementDatabaseMigration() = default;

// Each statement gets its own query, destroyed on return, so no earlier statement is still active
// on the connection when the next schema change runs.
void ManagementDatabaseMigration::Exec(const QString& statement)
{
    QSqlQuery query(*m_connection);
    ExecOrThrow(query, statement);
}

void ManagementDatabaseMigration::Migrate(int version)
{
    CLOG_INFO(LogTag::Service, "[LocalService] Start migration from Version({}) for the management database.",
              version);
    if (version < 0)
        return;
    // Version 4 runs indices 4 and 5, which are steps 5 and 6. A version of 6 or more starts past
    // the end and runs nothing.
    for (std::size_t i = static_cast<std::size_t>(version); i < m_steps.size(); ++i)
        m_steps[i]();
}

void ManagementDatabaseMigration::MigrateToVersion1()
{
    // The version table starts with this step, which also inserts its row; the later steps only
    // UPDATE that row and would have nothing to change without it.
    Exec(QStringLiteral("CREATE TABLE [T_VER]([VER]INTEGER)"));
    Exec(QStringLiteral("INSERT INTO [T_VER] VALUES(1)"));
    Exec(QStringLiteral("ALTER TABLE [T_CHANNEL] ADD COLUMN [FISHEYE_LENS_TYPE] VARCHAR(40)"));
    Exec(QStringLiteral("ALTER TABLE [T_LAYOUT_ITEM] ADD COLUMN [FISHEYE_DEWARP_ENABLE] BOOLEAN DEFAULT 0"));
    // SQLite adds a NOT NULL column to an existing table only with a non-null default, which the
    // rows already present then show.
    Exec(QStringLiteral("ALTER TABLE [T_LAYOUT_ITEM] ADD COLUMN [FISHEYE_VIEW_MODE] INTEGER NOT NULL DEFAULT 0"));
    Exec(QStringLiteral("ALTER TABLE [T_LAYOUT_ITEM] ADD COLUMN [FISHEYE_VIEW_PARAM] TEXT"));
    Exec(QStringLiteral("ALTER TABLE [T_LAYOUT_ITEM] ADD COLUMN [FISHEYE_FILE_ENABLE] BOOLEAN DEFAULT 0"));
    Exec(QStringLiteral("ALTER TABLE [T_LAYOUT_ITEM] ADD COLUMN [FISHEYE_FILE_LENSTYPE] VARCHAR(40)"));
    Exec(QStringLiteral("ALTER TABLE [T_LAYOUT_ITEM] ADD COLUMN [FISHEYE_FILE_LOCATION] INTEGER NOT NULL DEFAULT 0"));
    Exec(QStringLiteral("ALTER TABLE [T_BOOKMARK] ADD COLUMN [EVENT_LOG_ID] VARCHAR(40)"));
    CLOG_INFO(LogTag::Service, "[LocalService] Migrated to version 1 for the management database.");
}

void ManagementDatabaseMigration::MigrateToVersion2()
{
    Exec(QStringLiteral("ALTER TABLE [T_DEVICE] ADD COLUMN [USAGE_DTLS_MODE] BOOLEAN"));
    // The WHERE clause moves the number only from the expected predecessor. With another value in
    // T_VER the UPDATE matches no row, which SQLite does not report as an error.
    Exec(QStringLiteral("UPDATE [T_VER] SET VER = 2 WHERE VER = 1"));
    CLOG_INFO(LogTag::Service, "[LocalService] Migrated to version 1.1.1 for the management database.");
}

void ManagementDatabaseMigration::MigrateToVersion3()
{
    // ADD COLUMN appends, so EMAIL becomes the last column of T_USER; step 4 reads it by position,
    // as index 7.
    Exec(QStringLiteral("ALTER TABLE [T_USER] ADD COLUMN [EMAIL] VARCHAR(100)"));
    Exec(QStringLiteral("CREATE TABLE [T_EMAIL]( ") +
         QStringLiteral("[SENDER] VARCHAR(128) NOT NULL UNIQUE PRIMARY KEY ") +
         QStringLiteral(",[RECEIVER] VARCHAR(128)") + QStringLiteral(",[SERVER_ADDRESS] VARCHAR(128)") +
         QStringLiteral(",[ID] VARCHAR(128)") + QStringLiteral(",[PASSWORD] VARCHAR(128)") +
         QStringLiteral(",[PORT] VARCHAR(128)") +
         QStringLiteral(",[AUTHENTICATION]BOOLEAN NOT NULL DEFAULT 1)"));
    Exec(QStringLiteral("UPDATE [T_VER] SET VER = 3 WHERE VER = 2"));
    CLOG_INFO(LogTag::Service, "[LocalService] Migrated to version 3 for the management database.");
}

// Works in two phases: all users are read into memory, then written back. The inner block ends the
// SELECT before the first write, because SQLite doesn't define whether a running SELECT sees rows
// that are changed in the table it walks.
void ManagementDatabaseMigration::MigrateToVersion4()
{
    std::map<std::string, OldUser> users;
    {
        QSqlQuery select(*m_connection);
        ExecOrThrow(select, QStringLiteral("SELECT * FROM [T_USER]"));
        while (select.next()) {
            // Values are taken by position in the version 3 layout, from 0 for USER_ID to 7 for
            // EMAIL. LDAP and DN don't exist yet at this point.
            OldUser user;
            user.userID = select.value(0).toString().toStdString();
            user.loginID = select.value(1).toString().toStdString();
            user.userGroupID = select.value(3).toString().toStdString();
            user.name = select.value(4).toString().toStdString();
            user.userType = select.value(5).toInt();
            user.description = select.value(6).toString().toStdString();
            user.email = select.value(7).toString().toStdString();
            const std::optional<std::string> plain =
                Decipher(*m_cipher, select.value(2).toByteArray());
            if (plain) {
                // The user id is an input of the digest, so it must already have been read from
                // the row.
                user.password = PasswordDigest(user.userID, *plain);
            } else {
                // One unreadable row must not keep the whole file from
                // opening. The empty text matches no digest, so nobody logs
                // in with this password (the login check refuses an empty
                // stored digest); an administrator sets a new one.
                CLOG_ERROR(LogTag::Service,
                           "[LocalService] The stored password of login id \"{}\" cannot be deciphered; "
                           "it can no longer be used to log in until an administrator sets a new one.",
                           user.loginID);
                user.password.clear();
            }
            // std::move is only a cast, so the key is still intact when the map looks it up; the
            // assignment empties the user afterwards. If two rows had the same id, the later one
            // would win.
            users[user.userID] = std::move(user);
        }
    }
    for (const auto& [userID, user] : users) {
        QSqlQuery insert(*m_connection);
        // REPLACE deletes the row that conflicts on a unique key and inserts a new one, so a
        // column left out of this list would lose its value. The list therefore names all eight
        // columns read above.
        PrepareOrThrow(insert, QStringLiteral("INSERT OR REPLACE INTO [T_USER] ") +
                                   QStringLiteral("(USER_ID,LOGIN_ID,PASSWORD,USER_GROUP_ID,NAME,"
                                                  "USER_TYPE,DESCRIPTION,EMAIL) ") +
                                   QStringLiteral("VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
        insert.addBindValue(ToText(user.userID));
        insert.addBindValue(ToText(user.loginID));
        // A password that could not be deciphered is bound as empty text, not as NULL, since
        // fromUtf8 of an empty C string gives a non-null QString.
        insert.addBindValue(ToText(user.password));
        insert.addBindValue(ToText(user.userGroupID));
        insert.addBindValue(ToText(user.name));
        insert.addBindValue(user.userType);
        insert.addBindValue(ToText(user.description));
        insert.addBindValue(ToText(user.email));
        ExecOrThrow(insert);
    }
    // Neither column has a default, so existing users hold NULL in both.
    Exec(QStringLiteral("ALTER TABLE [T_USER] ADD COLUMN [LDAP] BOOL"));
    Exec(QStringLiteral("ALTER TABLE [T_USER] ADD COLUMN [DN] TEXT"));
    Exec(QStringLiteral("CREATE TABLE [T_LDAP]([SERVER_URL] TEXT, [ADMIN_DN] TEXT, [SEARCHBASE] TEXT, "
                        "[SEARCHFILTER] TEXT)"));
    Exec(QStringLiteral("UPDATE [T_VER] SET VER = 4 WHERE VER = 3"));
}

std::string ManagementDatabaseMigration::DefaultMachineId()
{
    for (const QNetworkInterface& networkInterface : QNetworkInterface::allInterfaces()) {
        const QString address = networkInterface.hardwareAddress();
        // The result depends on the order in which Qt lists the interfaces, so it can differ after
        // the network hardware changes.
        if (!address.isEmpty())
            return address.toStdString();
    }
    return {};
}

void ManagementDatabaseMigration::MigrateToVersion5()
{
    Exec(QStringLiteral("CREATE TABLE [T_STATISTICS] (") +
         QStringLiteral("[MACHINE_ID] VARCHAR(40) NOT NULL UNIQUE PRIMARY KEY") +
         QStringLiteral(",[INSTALLED_UTC] INTEGER NOT NULL ") +
         QStringLiteral(",[EXECUTION_COUNT] INTEGER NOT NULL ") +
         QStringLiteral(",[EXECUTION_MINUTES] INTEGER NOT NULL ") +
         QStringLiteral(",[LAYOUT_OPEN_COUNT] INTEGER NOT NULL ") +
         QStringLiteral(",[CHANNEL_OPEN_COUNT] INTEGER NOT NULL ") +
         QStringLiteral(",[MEDIA_OPEN_COUNT] INTEGER NOT NULL ") +
         QStringLiteral(",[AVERAGE_RESPONSE_TIME] INTEGER NOT NULL)"));
    {
        QSqlQuery insert(*m_connection);
        PrepareOrThrow(insert, QStringLiteral("INSERT OR REPLACE INTO [T_STATISTICS] ") +
                                   QStringLiteral("(MACHINE_ID,INSTALLED_UTC,EXECUTION_COUNT,"
                                                  "EXECUTION_MINUTES,LAYOUT_OPEN_COUNT,"
                                                  "CHANNEL_OPEN_COUNT,MEDIA_OPEN_COUNT,"
                                                  "AVERAGE_RESPONSE_TIME) ") +
                                   QStringLiteral("VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
        insert.addBindValue(ToText(m_environment.machineId()));
        // In a migrated database INSTALLED_UTC is therefore the time of this step. The cast is
        // needed where std::int64_t is long, for which QVariant has no exact constructor.
        insert.addBindValue(static_cast<qlonglong>(m_environment.nowUtcSeconds()));
        insert.addBindValue(1);
        // The machine id, the time, the 1 for EXECUTION_COUNT and these five zeros fill the eight
        // placeholders in column order.
        for (int i = 0; i < 5; ++i)
            insert.addBindValue(0);
        ExecOrThrow(insert);
    }
    Exec(QStringLiteral("ALTER TABLE [T_DEVICE] ADD COLUMN [REGISTRATION_MSEC] INTEGER"));
    Exec(QStringLiteral("UPDATE [T_VER] SET VER = 5 WHERE VER = 4"));
}

void ManagementDatabaseMigration::MigrateToVersion6()
{
    Exec(QStringLiteral("ALTER TABLE [T_CHANNEL] ADD COLUMN [FISHEYE_ROLL_ANGLE] REAL DEFAULT 0.0"));
    Exec(QStringLiteral("ALTER TABLE [T_LAYOUT_ITEM] ADD COLUMN [FISHEYE_FILE_ROLL_ANGLE] REAL DEFAULT 0.0"));
    // T_EMAIL exists only since step 3, so this can't move ahead of it. Rows already stored get
    // the value 5.
    Exec(QStringLiteral("ALTER TABLE [T_EMAIL] ADD COLUMN [INTERVAL] INTEGER NOT NULL DEFAULT 5"));
    Exec(QStringLiteral("UPDATE [T_VER] SET VER = 6 WHERE VER = 5"));
}

} // namespace Corvane::Core
