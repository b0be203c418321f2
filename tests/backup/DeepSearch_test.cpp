#include "src/backup/BackupFile.h"
#include "src/backup/DeepSearch.h"
#include "src/backup/SourceSearch.h"
#include "src/format/Sections.h"

#include "tests/support/TransferFixture.h"

#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace {

using namespace kivo::backup;

TEST(DeepSearch, WorkerRanges)
{
    struct Case
    {
        qsizetype files;
        QList<WorkerRange> ranges;
    };
    const Case cases[] = {
        {0, {}},
        {1, {{1, 0, 0}}},
        {40, {{1, 0, 39}}},
        {41, {{1, 0, 10}, {2, 11, 20}, {3, 21, 30}, {4, 31, 40}}},
        {100, {{1, 0, 25}, {2, 26, 50}, {3, 51, 75}, {4, 76, 99}}},
        {4001, {{1, 0, 1000}, {2, 1001, 2000}, {3, 2001, 3000}, {4, 3001, 4000}}},
    };
    for (const Case &c : cases) {
        const QList<WorkerRange> ranges = workerRanges(c.files);
        EXPECT_EQ(ranges, c.ranges) << c.files;
        qsizetype next = 0; // together the ranges cover every index once, in order
        for (const WorkerRange &r : ranges) {
            EXPECT_EQ(r.first, next);
            next = r.last + 1;
        }
        EXPECT_EQ(next, c.files);
    }
}

TEST(DeepSearch, SourceSectionFollowsTheTagRule)
{
    const QList<QByteArray> texts = {
        transferFixtureBytes(),
        "[SOURCE_CODE]\r\nA;1\r\nA;WRITE '[END-SOURCE_CODE]'.\r\nA;2\r\n[END-SOURCE_CODE]\r\n",
        "[END-SOURCE_CODE]\r\n[SOURCE_CODE]\r\nA;1\r\n[END-SOURCE_CODE]\r\n",
        "x [SOURCE_CODE] [END-SOURCE_CODE]\r\nA;1\r\n",
        "[SOURCE_CODE]\r\nA;1\r\nA;2",
        "[SOURCE_CODE]\nA;1\nA;2\n[END-SOURCE_CODE]\n",
        "[SOURCE_CODE]\r\nA;a\nb\r\n[END-SOURCE_CODE]\r\n",
        "no sections",
        "",
    };
    for (const QByteArray &text : texts) {
        const QString expected = kivo::format::readSectionText(
            QStringLiteral("SOURCE_CODE"),
            QString::fromUtf8(text).replace(text.contains("\r\n") ? QStringLiteral("\r\n")
                                                                  : QStringLiteral("\n"),
                                            QStringLiteral("\r\n")));
        QString got = QString::fromUtf8(sourceCodeSection(text));
        if (!text.contains("\r\n"))
            got.replace(u'\n', QStringLiteral("\r\n"));
        if (!got.isEmpty() && !got.endsWith(u"\r\n"))
            got += QStringLiteral("\r\n"); // a last line without line end
        EXPECT_EQ(got, expected) << text.constData();
    }
}

// A folder of `count` backup files; file i holds include "ZP<i>" with the line "WRITE <i>.".
QStringList writeFiles(const QTemporaryDir &dir, int count)
{
    QStringList files;
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("ZP%1").arg(i, 4, 10, QLatin1Char('0'));
        const QString text = QStringLiteral("[SOURCE_CODE]\r\n%1;WRITE %2.\r\n[END-SOURCE_CODE]\r\n"
                                            "[SOURCE_ATTRIBUTE]\r\n%1;\r\n[END-SOURCE_ATTRIBUTE]")
                                 .arg(name)
                                 .arg(i);
        const FileResult r = writeBackupFile(dir.path(), name, text);
        EXPECT_TRUE(r.ok());
        files << r.path;
    }
    return files;
}

struct Recorder
{
    std::mutex lock;
    QList<int> started;
    QList<bool> finished;
    QList<qsizetype> failed;
    qsizetype lastCounter = 0;
};

void record(DeepSearchLoader &loader, Recorder &r)
{
    QObject::connect(
        &loader, &DeepSearchLoader::workerStarted, &loader,
        [&r](int worker, qsizetype, qsizetype) {
            std::lock_guard g(r.lock);
            r.started << worker;
        },
        Qt::DirectConnection);
    QObject::connect(
        &loader, &DeepSearchLoader::finished, &loader,
        [&r](bool complete, qint64) {
            std::lock_guard g(r.lock);
            r.finished << complete;
        },
        Qt::DirectConnection);
    QObject::connect(
        &loader, &DeepSearchLoader::fileFailed, &loader,
        [&r](qsizetype index, const QString &, const QString &) {
            std::lock_guard g(r.lock);
            r.failed << index;
        },
        Qt::DirectConnection);
}

TEST(DeepSearch, LoadsEverySectionWithFourWorkers)
{
    QTemporaryDir dir;
    QStringList files = writeFiles(dir, 41);
    // One file gone since the listing and one empty file: both count, neither stops the load.
    files[7] = dir.filePath(QStringLiteral("vanished.abap"));
    QFile empty(files[8]);
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly | QIODevice::Truncate));
    empty.close();

    DeepSearchLoader loader;
    Recorder r;
    record(loader, r);
    ASSERT_TRUE(loader.start(files));
    loader.wait();
    std::sort(r.started.begin(), r.started.end());
    EXPECT_EQ(r.started, (QList<int>{1, 2, 3, 4}));
    EXPECT_EQ(r.finished, QList<bool>{true});
    EXPECT_EQ(r.failed, QList<qsizetype>{7});
    EXPECT_EQ(loader.counter(), 41);
    const auto store = loader.sources();
    ASSERT_EQ(store->size(), 41);
    for (int i = 0; i < 41; ++i) {
        if (i == 7 || i == 8) {
            EXPECT_FALSE(store->isLoaded(i));
            continue;
        }
        EXPECT_EQ(store->entry(i),
                  QStringLiteral("ZP%1;WRITE %2.\r\n").arg(i, 4, 10, QLatin1Char('0')).arg(i).toUtf8());
    }
    // A search finds files by their sections; found lines carry their include and number.
    const SourceMatcher matcher(QStringLiteral("write 12."), {false, true});
    EXPECT_EQ(searchSourceFiles(*store, matcher, 2), QList<qsizetype>{12});
    const QList<SourceHit> hits = searchSourceLines(*store, SourceMatcher(QStringLiteral("WRITE 3"), {}), 3);
    QList<qsizetype> files3;
    for (const SourceHit &h : hits)
        files3 << h.fileIndex;
    EXPECT_EQ(files3, (QList<qsizetype>{3, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39}));
}

TEST(DeepSearch, StopInTheMiddleEndsEveryWorkerAtTheNextFile)
{
    QTemporaryDir dir;
    const QStringList files = writeFiles(dir, 200);
    DeepSearchLoader loader;
    Recorder r;
    record(loader, r);
    // The worker that loads the first file waits until the second start was tried, so the
    // load is still running then however fast the others are.
    QSemaphore secondStartTried;
    std::atomic<bool> firstLoad = true;
    QObject::connect(
        &loader, &DeepSearchLoader::counterChanged, &loader,
        [&loader, &secondStartTried, &firstLoad](qsizetype counter, qsizetype) {
            if (counter == 1 && firstLoad.exchange(false))
                secondStartTried.acquire();
            if (counter == 50)
                loader.stop();
        },
        Qt::DirectConnection);
    ASSERT_TRUE(loader.start(files));
    EXPECT_FALSE(loader.start(files)) << "one load at a time";
    secondStartTried.release();
    loader.wait();
    // Each of the other three workers may finish the file it was reading.
    EXPECT_GE(loader.counter(), 50);
    EXPECT_LE(loader.counter(), 53);
    EXPECT_EQ(r.finished, QList<bool>{false});
    qsizetype loaded = 0;
    for (qsizetype i = 0; i < 200; ++i)
        loaded += loader.sources()->isLoaded(i);
    EXPECT_EQ(loaded, loader.counter());
    EXPECT_FALSE(loader.isRunning());

    // A new start loads again from scratch; the store handed out before stays as it was.
    const auto before = loader.sources();
    ASSERT_TRUE(loader.start(files.mid(0, 3)));
    loader.wait();
    EXPECT_EQ(loader.sources()->size(), 3);
    EXPECT_EQ(before->size(), 200);
    EXPECT_EQ(r.finished, (QList<bool>{false, true}));
}

TEST(SourceSearch, RecordsQuotesCaseAndLineNumbers)
{
    const QByteArray section = "ZP;REPORT zp.\r\n"
                               "ZP_TOP;DATA a; \"no\"\r\n"
                               "ZP;\"\"\" say \"\"hello\"\"; twice\"\r\n"
                               "ZP_TOP;\"WRITE 'x; y'.\"after\r\n"
                               "ZP;write zp_top.\r\n"
                               "ZP;a\nb\r\n";
    struct Case
    {
        QString pattern;
        SearchOptions options;
        QList<QPair<QString, qsizetype>> hits; // include, line
    };
    const Case cases[] = {
        {QStringLiteral("REPORT"), {}, {{QStringLiteral("ZP"), 0}}},
        {QStringLiteral("report"), {false, true}, {{QStringLiteral("ZP"), 0}}},
        {QStringLiteral("say \"hello\""), {}, {{QStringLiteral("ZP"), 1}}}, // doubled quotes read as one
        {QStringLiteral("\"\""), {}, {}},  // ... so the raw form is not there
        {QStringLiteral("after"), {}, {}}, // text after a closing quote is another field
        {QStringLiteral("DATA a"),
         {},
         {{QStringLiteral("ZP_TOP"), 0}}}, // a ";" outside quotes ends the field
        {QStringLiteral("no"), {}, {}},
        {QStringLiteral("ZP_TOP"),
         {false, true},
         {{QStringLiteral("ZP"), 2}}},                             // include names are not source text
        {QStringLiteral("a\nb"), {}, {{QStringLiteral("ZP"), 3}}}, // a lone LF stays inside its line
        {QStringLiteral("^write\\s+\\w+\\.$"), {true, true}, {{QStringLiteral("ZP"), 2}}},
        {QStringLiteral("x; y"), {}, {{QStringLiteral("ZP_TOP"), 1}}},
        // Regular expressions skip lines by a text every match holds; optional parts are not such a text.
        {QStringLiteral("REPORX?T"), {true, false}, {{QStringLiteral("ZP"), 0}}},
        {QStringLiteral("D(X)?X?ATA a$"), {true, false}, {{QStringLiteral("ZP_TOP"), 0}}},
        {QStringLiteral("ZP_TOP;"), {true, false}, {}},
        {QStringLiteral("say \"hello\""), {true, false}, {{QStringLiteral("ZP"), 1}}},
        {QStringLiteral("Y.\\.\"?AFTER"), {true, true}, {}},
        {QStringLiteral("x\\; y'\\."), {true, false}, {{QStringLiteral("ZP_TOP"), 1}}},
    };
    for (const Case &c : cases) {
        QList<QPair<QString, qsizetype>> got;
        searchSection(section, SourceMatcher(c.pattern, c.options), 0, [&got](SourceHit &&h) {
            got.append({h.include, h.line});
        });
        EXPECT_EQ(got, c.hits) << qPrintable(c.pattern);
    }
    // The browser's test is on the stored section as a whole, include names included.
    EXPECT_TRUE(SourceMatcher(QStringLiteral("ZP_TOP;"), {}).foundIn(section));
    EXPECT_FALSE(SourceMatcher(QStringLiteral("(unclosed"), {true, false}).isValid());
    EXPECT_TRUE(SourceMatcher(QStringLiteral("ÄÖ"), {false, true}).matchesLine(QByteArray("x äö y")));
}

} // namespace
