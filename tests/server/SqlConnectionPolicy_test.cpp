/*
 * Tests the SQL connection rules: ConnectionPolicy, given the gateway's sql folder, checks a typed
 * ODBC connection string and either rebuilds it or refuses it with an "Error : " text, and
 * checkSqliteStatement refuses SQLite statements that reach beyond the opened database. The
 * SqlFolder fixture builds a temporary tree with demo.db inside sql, outside.db beside it, and
 * link.db inside pointing out. Refusals and statements are table-driven through parameterized
 * suites, where each case names a fragment of the error it expects.
 */
#include "server/sql/ConnectionPolicy.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using kivo::server::checkSqliteStatement;
using kivo::server::ConnectionPolicy;

// DATA/sql with demo.db and a link to a database outside it, beside an outside.db.
class SqlFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        QDir(m_root.path()).mkpath(QStringLiteral("sql/sub"));
        touch(sqlPath(QStringLiteral("demo.db")));
        touch(m_root.filePath(QStringLiteral("outside.db")));
        // link.db's own path lies inside the folder but its target does not, so only a check on
        // the resolved target can refuse it.
        QFile::link(m_root.filePath(QStringLiteral("outside.db")), sqlPath(QStringLiteral("link.db")));
    }
    static void touch(const QString &path)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QString sqlPath(const QString &name) const { return m_root.filePath(QStringLiteral("sql/") + name); }
    ConnectionPolicy policy() const { return ConnectionPolicy(m_root.filePath(QStringLiteral("sql"))); }
    // Canonical, so the expected string matches the resolved path the policy writes even when the
    // temporary folder's path contains links.
    QString realDemo() const { return QFileInfo(sqlPath(QStringLiteral("demo.db"))).canonicalFilePath(); }

    QTemporaryDir m_root;
};

TEST_F(SqlFolder, SqliteInsideTheFolderIsRebuiltWithTheRealPath)
{
    const QString expected = QStringLiteral("Driver={SQLite3};Database=%1;").arg(realDemo());
    // Optional braces, other letter case and spaces, CRLF endings with a sub/../ detour, and an
    // absolute path inside the folder must all be rebuilt to the same database path.
    for (const QString &typed :
         {QStringLiteral("Driver={SQLite3};Database=demo.db;"),
          QStringLiteral("driver=sqlite3; database = demo.db"),
          QStringLiteral("Driver={SQLite3};\r\nDatabase=sub/../demo.db;\r\n"),
          QStringLiteral("Driver={SQLite3};Database=") + sqlPath(QStringLiteral("demo.db"))}) {
        const auto checked = policy().check(typed);
        EXPECT_TRUE(checked.ok()) << typed.toStdString() << ": " << checked.error.toStdString();
        EXPECT_TRUE(checked.sqlite);
        // Keywords keep the letter case they were typed in.
        EXPECT_EQ(checked.connectionString.compare(expected, Qt::CaseInsensitive), 0)
            << checked.connectionString.toStdString();
    }
}

struct Refusal
{
    const char *connectionString;
    const char *reason; // a part of the error text
};

// Joins the fixture with a parameter, so every refusal case is checked against the same folder
// tree.
class RefusedConnection : public SqlFolder, public ::testing::WithParamInterface<Refusal>
{
};

TEST_P(RefusedConnection, IsRefusedWithItsReason)
{
    const Refusal &c = GetParam();
    const auto checked = policy().check(QString::fromUtf8(c.connectionString));
    ASSERT_FALSE(checked.ok()) << c.connectionString;
    EXPECT_TRUE(checked.error.startsWith(QStringLiteral("Error : "))) << checked.error.toStdString();
    EXPECT_TRUE(checked.error.contains(QString::fromUtf8(c.reason))) << checked.error.toStdString();
}

// Cases: paths outside, through a link, missing, a directory or URI-shaped; Database absent or
// given twice; forbidden keywords, also inside a braced value; other drivers or a driver path; DSN
// and SaveFile; a PostgreSQL socket path, option keywords and options hidden in Database; an
// unclosed brace; text without pairs; the empty string.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedConnection,
    ::testing::Values(
        Refusal{"Driver={SQLite3};Database=../outside.db;", "not an existing file inside"},
        Refusal{"Driver={SQLite3};Database=/etc/passwd;", "not an existing file inside"},
        Refusal{"Driver={SQLite3};Database=link.db;", "not an existing file inside"},
        Refusal{"Driver={SQLite3};Database=missing.db;", "not an existing file inside"},
        Refusal{"Driver={SQLite3};Database=sub;", "not an existing file inside"},
        Refusal{"Driver={SQLite3};Database=file:demo.db?mode=rw;", "not an existing file inside"},
        Refusal{"Driver={SQLite3};", "Database="},
        Refusal{"Driver={SQLite3};Database=demo.db;Database=/tmp/x.db;", "twice"},
        Refusal{"Driver={SQLite3};Database=demo.db;LoadExt=/tmp/evil.so;", "LoadExt is not allowed"},
        Refusal{"Driver={SQLite3};Database=demo.db;TraceFile=/tmp/trace;", "TraceFile is not allowed"},
        Refusal{"Driver={SQLite3};Database=demo.db;Timeout={1;LoadExt=/tmp/evil.so};", "may not hold"},
        Refusal{"Driver={SQLite};Database=demo.db;", "driver \"SQLite\" is not allowed"},
        Refusal{"Driver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so;Database=demo.db;",
                "is not allowed"},
        Refusal{"DSN=demo;", "name a driver"},
        Refusal{"Driver={SQLite3};DSN=demo;Database=demo.db;", "DSN is not allowed"},
        Refusal{"Driver={SQLite3};SaveFile=/tmp/x.dsn;Database=demo.db;", "SaveFile is not allowed"},
        Refusal{"Driver={PostgreSQL Unicode};Server=/var/run/postgresql;Database=x;", "local socket"},
        Refusal{"Driver={PostgreSQL ANSI};Server=db;pqopt={sslkey=/root/.ssh/id_rsa};",
                "pqopt is not allowed"},
        Refusal{"Driver={PostgreSQL ANSI};Server=db;SSLrootcert=/etc/shadow;", "SSLrootcert is not allowed"},
        Refusal{"Driver={PostgreSQL ANSI};Server=db;Database={dbname=x sslkey=/root/k};",
                "connection options"},
        Refusal{"Driver={PostgreSQL ANSI};Database=postgresql://other/x?passfile=/etc/p;",
                "connection options"},
        Refusal{"Driver={PostgreSQL ANSI};Server={db;Port=5432", "closing brace"},
        Refusal{"just some text", "not a keyword=value pair"}, Refusal{"", "name a driver"}));

TEST_F(SqlFolder, PostgresValuesAreBracedSoNoKeywordCanBeSmuggledIn)
{
    // A separator inside a value keeps the value braced, so pqopt=x stays part of Server; a '}'
    // inside is written doubled, and the lower-case driver name comes back as PostgreSQL Unicode.
    const auto checked = policy().check(QStringLiteral(
        "Driver={postgresql unicode};Server={db;pqopt=x};Port=5432;Database=erp;UID=me;PWD={p;w}}d};"));
    ASSERT_TRUE(checked.ok()) << checked.error.toStdString();
    EXPECT_FALSE(checked.sqlite);
    EXPECT_EQ(
        checked.connectionString,
        QStringLiteral(
            "Driver={PostgreSQL Unicode};Server={db;pqopt=x};Port=5432;Database=erp;UID=me;PWD={p;w}}d};"));
}

struct Statement
{
    const char *sql;
    bool allowed;
};

class SqliteStatement : public ::testing::TestWithParam<Statement>
{
};

TEST_P(SqliteStatement, IsRefusedOnlyWhenItReachesBeyondItsDatabase)
{
    const Statement &c = GetParam();
    const QString refusal = checkSqliteStatement(QString::fromUtf8(c.sql));
    // An empty refusal means the statement may run; a refusal must also carry the "Error : "
    // prefix.
    EXPECT_EQ(refusal.isEmpty(), c.allowed) << c.sql << " -> " << refusal.toStdString();
    if (!c.allowed) {
        EXPECT_TRUE(refusal.startsWith(QStringLiteral("Error : ")));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SqliteStatement,
    ::testing::Values(Statement{"select * from orders", true},
                      Statement{"select 'attach' as word, attachment from mails -- attach 'x' as y", true},
                      Statement{"select \"x\" from t /* vacuum into */ where a = 'vacuum into'", true},
                      Statement{"vacuum", true}, Statement{"vacuum; select * from t into_table", true},
                      Statement{"ATTACH '/tmp/x.db' AS x", false},
                      Statement{"/* note */ attach database 'other.db' as o", false},
                      Statement{"select 1;\nAttach 'x' as y", false},
                      Statement{"VACUUM INTO '/tmp/copy.db'", false},
                      Statement{"vacuum main\ninto '/tmp/copy.db'", false},
                      Statement{"select load_extension('/tmp/evil')", false},
                      Statement{"select \"LOAD_EXTENSION\"('/tmp/evil')", false},
                      Statement{"pragma 'writable_schema' = 1", false},
                      Statement{"select fts3_tokenizer('t', x'0000')", false},
                      Statement{"select * from sqlite_dbpage", false}));

} // namespace
