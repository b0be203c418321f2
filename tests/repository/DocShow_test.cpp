// kivo-cli doc show, run as a program.
#include "src/repository/SapConnectionDocument.h"
#include "src/repository/SqlConnectionDocument.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kivo::repository;

namespace {

// Holds the exit code and both output streams of one CLI run, decoded as UTF-8.
struct CliRun
{
    int exitCode;
    QString out;
    QString err;
};

class DocShow : public ::testing::Test
{
protected:
    // Writes the text UTF-8 encoded into the temporary directory and returns the path to pass on
    // the command line.
    QString write(const QString &name, const QString &text)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        return path;
    }
    CliRun show(const QStringList &args)
    {
        QProcess cli;
        // KIVO_CLI_BIN is a macro giving the built CLI's path; the test's arguments follow doc
        // show.
        cli.start(QStringLiteral(KIVO_CLI_BIN),
                  QStringList{QStringLiteral("doc"), QStringLiteral("show")} + args);
        // Waits at most 30 seconds for the process; if it does not finish in time the check fails.
        EXPECT_TRUE(cli.waitForFinished(30000));
        return {cli.exitCode(), QString::fromUtf8(cli.readAllStandardOutput()),
                QString::fromUtf8(cli.readAllStandardError())};
    }

    // QTemporaryDir removes the directory and its files when the fixture is destroyed.
    QTemporaryDir dir;
    const SaveStamp stamp{QStringLiteral("a@x.org"), QDateTime(QDate(2026, 2, 3), QTime(9, 5, 7)),
                          QStringLiteral("10.0.0.5"), QStringLiteral("pc7")};
};

TEST_F(DocShow, PrintsKindAttributesAndDecodedSectionsWithSecretsMasked)
{
    DocumentAttributes attributes;
    attributes.description = QStringLiteral("Development box");
    attributes.objectPassword = QStringLiteral("objsecret");
    SapConnection c;
    c.applicationServer = QStringLiteral("sap.example.org");
    c.password = QStringLiteral("sapsecret");
    c.tCodeParameter = QStringLiteral("-command=SE38\r\n-type=Transaction");
    const CliRun run =
        show({write(QStringLiteral("DEV.sapc"), SapConnectionDocument::prepareFile(attributes, stamp, c))});

    // The output gives the kind first, then the indented attribute and section fields. A
    // multi-line value prints one indented line per line, and every password shows as eight
    // asterisks.
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("Kind: SAP connection [SAP-CONNECTION]")));
    for (const char *expected :
         {"  Description: Development box\n", "  Created by: a@x.org\n", "  Object password: ********\n",
          "[CONNECTION]\n", "  Application server: sap.example.org\n", "  Password: ********\n",
          "  tCode parameter:\n    -command=SE38\n    -type=Transaction\n"})
        EXPECT_TRUE(run.out.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                   << run.out.toStdString();
    // No secret text appears anywhere in the output.
    EXPECT_FALSE(run.out.contains(QStringLiteral("secret")));

    const CliRun sql =
        show({write(QStringLiteral("DB.odbc"),
                    SqlConnectionDocument::prepareFile({}, stamp, QStringLiteral("DSN=demo;PWD=dbsecret")))});
    EXPECT_EQ(sql.exitCode, 0);
    EXPECT_TRUE(sql.out.contains(QStringLiteral("  Connection string: DSN=demo;PWD=********\n")))
        << sql.out.toStdString();
}

TEST_F(DocShow, DamagedOrMissingDocumentsFailWithTheReason)
{
    QString text = SapConnectionDocument::prepareFile({}, stamp, {});
    text.replace(QStringLiteral("\r\n0\r\na@x.org"), QStringLiteral("\r\nmaybe\r\na@x.org"));
    const CliRun damaged = show({write(QStringLiteral("BAD.sapc"), text)});
    // A damaged or missing file exits with 1, the reason goes to stderr and nothing goes to
    // stdout; calling it with no file exits with 2.
    EXPECT_EQ(damaged.exitCode, 1);
    EXPECT_TRUE(damaged.err.contains(QStringLiteral("damaged document: the protect flag \"maybe\"")))
        << damaged.err.toStdString();
    EXPECT_TRUE(damaged.out.isEmpty());

    EXPECT_EQ(show({dir.filePath(QStringLiteral("missing.sapc"))}).exitCode, 1);
    EXPECT_EQ(show({}).exitCode, 2);
}

} // namespace
