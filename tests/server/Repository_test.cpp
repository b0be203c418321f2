/*
 * Runs Repository, the file store for client objects, through the reply strings of its upload,
 * check, list, download and remove calls. Each fixture test gets a fresh temporary directory with
 * a Repository rooted in it, so the tests can inspect the files on disk with allFiles. The tests
 * cover where objects land (client/private/folder, or a shared public folder), who may replace or
 * delete an object, refusal of bad names, paths and non-UTF-8 text without writing anything,
 * concurrent uploads, and list fields that splitStrict reads back exactly. writeFileAtomically and
 * sweepTemporaryFiles are also tested directly.
 */
#include "server/core/AtomicFile.h"
#include "server/store/Repository.h"
#include "src/format/StrictSplit.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/file.h>
#include <thread>
#include <vector>

using namespace kivo::server;

namespace {

// Backslash-separated, as clients send folders. The store turns it into nested directories
// (sap/connection on disk), and a forward-slash form reaches the same object.
const QString kFolder = QStringLiteral("sap\\connection");
// The second Actor member is set only on kPublisher, and that actor alone may write
// Location::Public.
const Actor kAlice{QStringLiteral("alice@x.example"), false};
const Actor kBob{QStringLiteral("bob@x.example"), false};
const Actor kPublisher{QStringLiteral("pub@x.example"), true};

// Builds a minimal object text with CRLF lines: a header, an attributes block, a connection
// section and the end markers.
QString document(const QString &creator, const QString &description = QStringLiteral("d"),
                 const QString &body = QStringLiteral("QUJD"))
{
    // The multi-argument arg fills %1 with the description, %2 with the creator line and %3 with
    // the connection body in one pass, so a description containing "%2" is not substituted a
    // second time.
    return QStringLiteral("[SAP-CONNECTION]\r\n[ATTRIBUTES]\r\nOthers\r\n%1\r\nc2VjcmV0\r\n0\r\n%2\r\n"
                          "2026-01-01 10:00:00\r\n\r\n\r\n1.2.3.4~host~\r\n\r\n\r\n[END-ATTRIBUTES]\r\n"
                          "[CONNECTION]\r\n%3\r\n[END-CONNECTION]\r\n[END-SAP-CONNECTION]\r\n")
        .arg(description, creator, body);
}

// QDir::Hidden makes dot-prefixed files count, such as .creator- records and temporary files. Only
// files are listed, so a directory left behind does not make a "touches nothing" check fail.
QStringList allFiles(const QString &root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    return files;
}

// dir is declared before repo so that it exists when repo takes its path. Members are destroyed in
// reverse order, so repo goes before the directory is removed.
class RepositoryTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    Repository repo{dir.path()};
};

} // namespace

// A missing object answers "File not found~~~" to check. Once stored, check puts the creator in
// tilde field 2.
TEST_F(RepositoryTest, UploadListCheckDownloadDeleteRoundTrip)
{
    EXPECT_EQ(repo.check(Location::Private, QStringLiteral("DEMO"), kFolder, QStringLiteral("T1.sapc")),
              QStringLiteral("File not found~~~"));
    EXPECT_EQ(repo.upload(Location::Private, QStringLiteral("DEMO"), kFolder, QStringLiteral("T1.sapc"),
                          document(kAlice.email), kAlice),
              QStringLiteral("File saved : T1.sapc"));
    EXPECT_TRUE(QFile::exists(dir.path() + QStringLiteral("/DEMO/private/sap/connection/T1.sapc")));

    const QString check =
        repo.check(Location::Private, QStringLiteral("DEMO"), kFolder, QStringLiteral("T1.sapc"));
    EXPECT_TRUE(check.contains(QStringLiteral("exist")));
    EXPECT_EQ(check.split(u'~').value(2), kAlice.email);
    // The folder is given here with a forward slash and still reaches the object that kFolder
    // stored.
    EXPECT_EQ(repo.download(Location::Private, QStringLiteral("DEMO"), QStringLiteral("sap/connection"),
                            QStringLiteral("T1.sapc")),
              document(kAlice.email));

    // SkipEmptyParts drops the empty piece after the final CRLF, so the two lines are the header
    // and one object row.
    const QStringList lines = repo.list(Location::Private, QStringLiteral("DEMO"), kFolder)
                                  .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], Repository::listHeader());
    // Field 6 (attribute line 3, the object password) stays empty.
    EXPECT_EQ(lines[1], QStringLiteral("1~T1.sapc~[SAP-CONNECTION]~Others~d~~0~alice@x.example~"
                                       "2026-01-01 10:00:00~~~[END-SAP-CONNECTION]~"));

    EXPECT_EQ(
        repo.remove(Location::Private, QStringLiteral("DEMO"), kFolder, QStringLiteral("T1.sapc"), kAlice),
        QStringLiteral("succeed"));
    // After the last object is removed, list still answers with the header and its CRLF.
    EXPECT_EQ(repo.list(Location::Private, QStringLiteral("DEMO"), kFolder),
              Repository::listHeader() + QStringLiteral("\r\n"));
    EXPECT_FALSE(repo.check(Location::Private, QStringLiteral("DEMO"), kFolder, QStringLiteral("T1.sapc"))
                     .contains(QStringLiteral("exist")));
    EXPECT_TRUE(repo.download(Location::Private, QStringLiteral("DEMO"), kFolder, QStringLiteral("T1.sapc"))
                    .isEmpty());
    // A second remove finds nothing and answers "File not found", not an error.
    EXPECT_EQ(
        repo.remove(Location::Private, QStringLiteral("DEMO"), kFolder, QStringLiteral("T1.sapc"), kAlice),
        QStringLiteral("File not found"));
}

TEST_F(RepositoryTest, OnlyTheCreatorReplacesOrDeletes)
{
    repo.upload(Location::Private, QStringLiteral("DEMO"), kFolder, QStringLiteral("T1.sapc"),
                document(kAlice.email, QStringLiteral("first")), kAlice);

    const QString overwrite =
        repo.upload(Location::Private, QStringLiteral("DEMO"), kFolder, QStringLiteral("T1.sapc"),
                    document(kBob.email, QStringLiteral("bob's")), kBob);
    // The refusal names the recorded creator, so the uploader learns who owns the name.
    EXPECT_TRUE(overwrite.startsWith(QStringLiteral("Error"))) << overwrite.toStdString();
    EXPECT_TRUE(overwrite.contains(kAlice.email));
    EXPECT_TRUE(
        repo.remove(Location::Private, QStringLiteral("DEMO"), kFolder, QStringLiteral("T1.sapc"), kBob)
            .startsWith(QStringLiteral("Error")));
    // The refused overwrite and the refused delete both left the first document byte for byte.
    EXPECT_EQ(repo.download(Location::Private, QStringLiteral("DEMO"), kFolder, QStringLiteral("T1.sapc")),
              document(kAlice.email, QStringLiteral("first")));

    // The creator may, whatever letter case the address arrives in.
    const Actor aliceUpper{kAlice.email.toUpper(), false};
    EXPECT_EQ(repo.upload(Location::Private, QStringLiteral("DEMO"), kFolder, QStringLiteral("T1.sapc"),
                          document(kAlice.email, QStringLiteral("second")), aliceUpper),
              QStringLiteral("File saved : T1.sapc"));
    EXPECT_EQ(repo.download(Location::Private, QStringLiteral("DEMO"), kFolder, QStringLiteral("T1.sapc")),
              document(kAlice.email, QStringLiteral("second")));
}

// kAlice's refused upload creates no file at all, not even a creator record.
TEST_F(RepositoryTest, PublicLocationIsWrittenOnlyByThePublisher)
{
    const QString refused = repo.upload(Location::Public, QStringLiteral("DEMO"), kFolder,
                                        QStringLiteral("P.sapc"), document(kAlice.email), kAlice);
    EXPECT_TRUE(refused.startsWith(QStringLiteral("Error")));
    EXPECT_TRUE(allFiles(dir.path()).isEmpty());

    // The client is given as QOR here but the object lands under root/public with no client
    // directory. A DEMO download then reads the same object, so the client name plays no part in
    // the public location.
    EXPECT_EQ(repo.upload(Location::Public, QStringLiteral("QOR"), kFolder, QStringLiteral("P.sapc"),
                          document(kPublisher.email), kPublisher),
              QStringLiteral("File saved : P.sapc"));
    EXPECT_TRUE(QFile::exists(dir.path() + QStringLiteral("/public/sap/connection/P.sapc")));
    // Every client reads the same public object.
    EXPECT_EQ(repo.download(Location::Public, QStringLiteral("DEMO"), kFolder, QStringLiteral("P.sapc")),
              document(kPublisher.email));
    EXPECT_TRUE(
        repo.remove(Location::Public, QStringLiteral("DEMO"), kFolder, QStringLiteral("P.sapc"), kAlice)
            .startsWith(QStringLiteral("Error")));
    EXPECT_EQ(
        repo.remove(Location::Public, QStringLiteral("QOR"), kFolder, QStringLiteral("P.sapc"), kPublisher),
        QStringLiteral("succeed"));
}

TEST_F(RepositoryTest, ClientsArePrivateToEachOther)
{
    repo.upload(Location::Private, QStringLiteral("DEMO"), kFolder, QStringLiteral("T1.sapc"),
                document(kAlice.email), kAlice);
    // The client name is part of the private path, so another client's download and list see
    // nothing.
    EXPECT_TRUE(repo.download(Location::Private, QStringLiteral("OTHER"), kFolder, QStringLiteral("T1.sapc"))
                    .isEmpty());
    EXPECT_EQ(repo.list(Location::Private, QStringLiteral("OTHER"), kFolder),
              Repository::listHeader() + QStringLiteral("\r\n"));
}

TEST_F(RepositoryTest, BadInputIsAnsweredWithAnErrorAndTouchesNothing)
{
    const struct
    {
        const char *client;
        const char *folder;
        const char *name;
    } cases[] = {
        {"DEMO", "sap\\connection", "../../x.sapc"}, {"DEMO", "sap\\connection", "..\\x.sapc"},
        {"DEMO", "sap\\connection", "x.src"},        {"DEMO", "sap\\connection", "x y.sapc"},
        {"DEMO", "../sap\\connection", "x.sapc"},    {"DEMO", "tmp", "x.sapc"},
        {"../DEMO", "sap\\connection", "x.sapc"},
    };
    for (const auto &c : cases) {
        const QString client = QString::fromUtf8(c.client), folder = QString::fromUtf8(c.folder),
                      name = QString::fromUtf8(c.name);
        EXPECT_TRUE(repo.upload(Location::Private, client, folder, name, document(kAlice.email), kAlice)
                        .startsWith(QStringLiteral("Error")))
            << c.folder << " " << c.name;
        EXPECT_TRUE(
            repo.remove(Location::Private, client, folder, name, kAlice).startsWith(QStringLiteral("Error")))
            << c.name;
        const QString check = repo.check(Location::Private, client, folder, name);
        EXPECT_TRUE(check.startsWith(QStringLiteral("Error"))) << c.name;
        EXPECT_FALSE(check.contains(QStringLiteral("exist"))) << c.name;
    }
    // A document of only whitespace and CRLF is refused.
    EXPECT_TRUE(repo.upload(Location::Private, QStringLiteral("DEMO"), kFolder, QStringLiteral("E.sapc"),
                            QStringLiteral(" \r\n"), kAlice)
                    .startsWith(QStringLiteral("Error")));
    // No file is written for any refused input. The failure message lists whatever was written.
    EXPECT_TRUE(allFiles(dir.path()).isEmpty()) << allFiles(dir.path()).join(u' ').toStdString();
}

TEST_F(RepositoryTest, SimultaneousUploadsOfOneObjectLeaveOneCompleteDocument)
{
    // Eight writers of five rounds each give 40 uploads of the same name. Each document differs in
    // its description and in a 200000-character body of its own letter ('A' to 'H'), so any mixing
    // of two writes would match none of them.
    constexpr int kWriters = 8;
    std::vector<QString> docs;
    for (int i = 0; i < kWriters; ++i)
        docs.push_back(document(kAlice.email, QString::number(i), QString(200000, QLatin1Char('A' + i))));
    std::vector<std::thread> writers;
    for (int i = 0; i < kWriters; ++i) {
        // i is captured by value because the loop variable changes. docs and repo are captured by
        // reference; this holds because every thread is joined before they go out of scope.
        writers.emplace_back([&, i] {
            for (int round = 0; round < 5; ++round)
                repo.upload(Location::Private, QStringLiteral("DEMO"), kFolder, QStringLiteral("BIG.sapc"),
                            docs[i], kAlice);
        });
    }
    for (auto &t : writers)
        t.join();

    const QString stored =
        repo.download(Location::Private, QStringLiteral("DEMO"), kFolder, QStringLiteral("BIG.sapc"));
    // The stored text must equal exactly one whole document, whichever writer finished last.
    EXPECT_NE(std::find(docs.begin(), docs.end(), stored), docs.end());
    // No temporary file left; the creator record stands beside the object.
    QStringList files = allFiles(dir.path());
    // QDirIterator order is unspecified, so the list is sorted. '.' sorts before 'B', which puts
    // the creator record first.
    files.sort();
    EXPECT_EQ(files, QStringList({QStringLiteral("DEMO/private/sap/connection/.creator-BIG.sapc"),
                                  QStringLiteral("DEMO/private/sap/connection/BIG.sapc")}));
}

TEST(AtomicFile, ReplacesContentAndKeepsOwnerOnlyMode)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/a/b/file.txt");
    QString error;
    // The parent directories a/b do not exist yet, so the write has to create them.
    ASSERT_TRUE(writeFileAtomically(path, "one", 0600, &error)) << error.toStdString();
    ASSERT_TRUE(writeFileAtomically(path, "two", 0600, &error));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("two"));
    // With mode 0600, no group-read, other-read or other-write bit may be set, even after
    // replacing the file.
    EXPECT_EQ(file.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
}

// The steps run in order against one name, R.sapc. Step 1 (kBob naming kAlice) is refused, so
// nothing exists yet. Step 2 (kAlice, no creator line) creates the object, and the store records
// kAlice as its creator. After that, only kAlice in any letter case may store, and only if the
// document's creator line, when present, names her.
TEST_F(RepositoryTest, TheStoreRecordsTheCreatorInsteadOfBelievingTheDocument)
{
    const Actor aliceUpper{kAlice.email.toUpper(), false};
    const struct
    {
        const char *what;
        Actor actor;
        // Becomes the document's creator line. An empty QString leaves that line empty.
        QString createdBy; // the document's own line
        bool stored;
    } steps[] = {
        {"a new object naming someone else", kBob, kAlice.email, false},
        {"a new object without a creator line", kAlice, QString(), true},
        {"the creator again, naming herself in other letter case", kAlice, kAlice.email.toUpper(), true},
        {"the creator's address in other letter case", aliceUpper, kAlice.email, true},
        {"another account naming itself", kBob, kBob.email, false},
        {"another account naming the creator", kBob, kAlice.email, false},
        {"another account with no creator line", kBob, QString(), false},
        {"the creator naming another account", kAlice, kBob.email, false},
    };
    for (const auto &step : steps) {
        const QString reply =
            repo.upload(Location::Private, QStringLiteral("DEMO"), kFolder, QStringLiteral("R.sapc"),
                        document(step.createdBy, QString::fromUtf8(step.what)), step.actor);
        // Success means the reply does not start with "Error". It is compared with the step's
        // expected outcome.
        EXPECT_EQ(!reply.startsWith(QStringLiteral("Error")), step.stored)
            << step.what << ": " << reply.toStdString();
    }
    // The record still holds kAlice's lowercase address, even though step 4 stored under the
    // uppercase form. The record keeps the address it was made with.
    EXPECT_EQ(repo.check(Location::Private, QStringLiteral("DEMO"), kFolder, QStringLiteral("R.sapc"))
                  .split(u'~')
                  .value(2),
              kAlice.email);
    EXPECT_TRUE(
        repo.remove(Location::Private, QStringLiteral("DEMO"), kFolder, QStringLiteral("R.sapc"), kBob)
            .startsWith(QStringLiteral("Error")));
    EXPECT_EQ(
        repo.remove(Location::Private, QStringLiteral("DEMO"), kFolder, QStringLiteral("R.sapc"), aliceUpper),
        QStringLiteral("succeed"));
    // With the object gone its record goes too: the name is free for anyone.
    EXPECT_EQ(repo.upload(Location::Private, QStringLiteral("DEMO"), kFolder, QStringLiteral("R.sapc"),
                          document(kBob.email), kBob),
              QStringLiteral("File saved : R.sapc"));
    EXPECT_EQ(repo.check(Location::Private, QStringLiteral("DEMO"), kFolder, QStringLiteral("R.sapc"))
                  .split(u'~')
                  .value(2),
              kBob.email);
}

TEST_F(RepositoryTest, ObjectsStoredBeforeCreatorRecordsKeepTheirDocumentsCreator)
{
    QString error;
    const QString path = dir.path() + QStringLiteral("/DEMO/private/sap/connection/OLD.sapc");
    // Writing directly leaves OLD.sapc with no creator record. The store then judges by the
    // creator line inside the stored document: kBob is refused both times, and kAlice may replace
    // it.
    ASSERT_TRUE(writeFileAtomically(path, document(kAlice.email).toUtf8(), 0600, &error));
    EXPECT_TRUE(repo.upload(Location::Private, QStringLiteral("DEMO"), kFolder, QStringLiteral("OLD.sapc"),
                            document(QString()), kBob)
                    .startsWith(QStringLiteral("Error")));
    EXPECT_TRUE(
        repo.remove(Location::Private, QStringLiteral("DEMO"), kFolder, QStringLiteral("OLD.sapc"), kBob)
            .startsWith(QStringLiteral("Error")));
    EXPECT_EQ(repo.upload(Location::Private, QStringLiteral("DEMO"), kFolder, QStringLiteral("OLD.sapc"),
                          document(kAlice.email, QStringLiteral("new")), kAlice),
              QStringLiteral("File saved : OLD.sapc"));
}

TEST_F(RepositoryTest, ListFieldsReadBackExactlyThroughTheStrictSplit)
{
    // The descriptions hold the field separator '~', quotes at the start or in the middle, and an
    // empty value. The list must encode them so that splitStrict returns each one unchanged.
    const QStringList descriptions = {QStringLiteral("plain"),
                                      QStringLiteral("see ~ here"),
                                      QStringLiteral("\"quoted\" start"),
                                      QStringLiteral("mid \"quote\" only"),
                                      QStringLiteral("~"),
                                      QStringLiteral("\""),
                                      QStringLiteral("a~\"b\"~c"),
                                      QString()};
    for (int i = 0; i < descriptions.size(); ++i)
        ASSERT_FALSE(repo.upload(Location::Private, QStringLiteral("DEMO"), kFolder,
                                 QStringLiteral("L%1.sapc").arg(i), document(kAlice.email, descriptions[i]),
                                 kAlice)
                         .startsWith(QStringLiteral("Error")));
    const QStringList lines = repo.list(Location::Private, QStringLiteral("DEMO"), kFolder)
                                  .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // One header line plus one row per upload.
    ASSERT_EQ(lines.size(), descriptions.size() + 1);
    for (int i = 0; i < descriptions.size(); ++i) {
        // Row i+1 is matched with upload L<i>. The names L0 to L7 are single digits, so upload
        // order and name order agree.
        const QStringList fields = kivo::format::splitStrict(lines[i + 1], u'~');
        // Thirteen fields, as in the round-trip row: index, name, header marker, attributes, end
        // marker, and the empty piece after the trailing '~'.
        ASSERT_EQ(fields.size(), 13) << lines[i + 1].toStdString();
        EXPECT_EQ(fields[1], QStringLiteral("L%1.sapc").arg(i));
        EXPECT_EQ(fields[4], descriptions[i]) << lines[i + 1].toStdString();
        EXPECT_EQ(fields[7], kAlice.email) << lines[i + 1].toStdString(); // created by stays in its column
        EXPECT_EQ(fields[11], QStringLiteral("[END-SAP-CONNECTION]"));
    }
}

TEST_F(RepositoryTest, DocumentsThatAreNotUtf8AreRefusedAndStoreNothing)
{
    for (const QByteArray &bad : {QByteArray("\xff\xfe"), QByteArray("caf\xe9"), QByteArray("\xc0\xaf"),
                                  QByteArray("\xed\xa0\x80"), QByteArray("cut \xe2\x82")}) {
        // Only the appended tail is malformed, and the bytes go through the QByteArrayView
        // overload without any conversion.
        const QByteArray doc = document(kAlice.email).toUtf8() + bad;
        EXPECT_TRUE(repo.upload(Location::Private, QStringLiteral("DEMO"), kFolder, QStringLiteral("U.sapc"),
                                QByteArrayView(doc), kAlice)
                        .startsWith(QStringLiteral("Error")))
            << bad.toHex().constData();
    }
    // None of the malformed uploads left a file.
    EXPECT_TRUE(allFiles(dir.path()).isEmpty());
    // The same path accepts a description made of well-formed multi-byte UTF-8.
    const QByteArray good = document(kAlice.email, QStringLiteral("caf\xc3\xa9 \xf0\x9f\x98\x80")).toUtf8();
    EXPECT_FALSE(repo.upload(Location::Private, QStringLiteral("DEMO"), kFolder, QStringLiteral("U.sapc"),
                             QByteArrayView(good), kAlice)
                     .startsWith(QStringLiteral("Error")));
}

TEST(TemporaryFiles, SweepRemovesWhatNoRunningWriteHolds)
{
    QTemporaryDir dir;
    QString error;
    // A real object sits beside the temporary files to show the sweep leaves objects alone.
    ASSERT_TRUE(writeFileAtomically(dir.path() + QStringLiteral("/repo/DEMO/private/etl/A.etl"), "doc", 0600,
                                    &error));
    const QString left = dir.path() + QStringLiteral("/repo/DEMO/private/etl/.tmp-left1");
    const QString held = dir.path() + QStringLiteral("/sql/.tmp-held1");
    // writeFileAtomically is used only to create files with these .tmp- names in two separate
    // subtrees.
    for (const QString &path : {left, held})
        ASSERT_TRUE(writeFileAtomically(path, "partial", 0600, &error));
    QFile holder(held);
    ASSERT_TRUE(holder.open(QIODevice::ReadOnly));
    // The exclusive flock stands in for a write that is still running. It is released when holder
    // closes at the end of the test.
    ASSERT_EQ(::flock(holder.handle(), LOCK_EX), 0); // a write still running

    // The sweep covers the whole data root and returns how many files it removed: only the
    // unlocked leftover.
    EXPECT_EQ(sweepTemporaryFiles(dir.path()), 1);
    EXPECT_FALSE(QFile::exists(left));
    EXPECT_TRUE(QFile::exists(held));
    EXPECT_TRUE(QFile::exists(dir.path() + QStringLiteral("/repo/DEMO/private/etl/A.etl")));
}
