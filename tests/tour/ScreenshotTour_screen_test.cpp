// Runs scripts/screenshot-tour against this build and checks what a machine can check of its
// pictures: every step showed the window it meant to, no picture is blank, and the workbench
// was still running after the last step. The pictures stay in build/tour-test for a look.
#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// One row of steps.tsv, in column order: the step number, the picture's file name inside the
// output folder, the title the step expected and the one it found, and its caption.
struct TourStep
{
    QString number;
    QString picture;
    QString expectedTitle;
    QString actualTitle;
    QString caption;
};

// A file that cannot be opened gives no steps, which the test's check for at least 20 then
// reports; rows without exactly five tab-separated fields are dropped.
QList<TourStep> readSteps(const QString &path)
{
    QList<TourStep> steps;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return steps;
    file.readLine(); // header
    while (!file.atEnd()) {
        // chopped(1) takes the newline off the line so the caption does not end with it.
        const QStringList f = QString::fromUtf8(file.readLine()).chopped(1).split(QLatin1Char('\t'));
        if (f.size() == 5)
            steps << TourStep{f.at(0), f.at(1), f.at(2), f.at(3), f.at(4)};
    }
    return steps;
}

// A picture is blank when one colour covers (almost) all of it: a black screen after a crash,
// an empty grey window.
bool isBlank(const QImage &image)
{
    // Counts each exact colour; converting to RGB32 first lets every pixel be read as one QRgb
    // from its scan line.
    QHash<QRgb, qsizetype> counts;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            ++counts[line[x]];
    }
    qsizetype most = 0;
    for (qsizetype n : std::as_const(counts))
        most = qMax(most, n);
    // Blank when one colour covers at least 99%: for 200×100 that is 19800 of 20000 pixels, so the
    // 80×30 light patch in the test leaves black at 17600 and the picture is not blank; a null
    // image gives 0 >= 0 and counts as blank.
    return most >= qsizetype(rgb.width()) * rgb.height() * 99 / 100;
}

TEST(BlankPicture, OneColourIsBlankAWindowIsNot)
{
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::black);
    EXPECT_TRUE(isBlank(picture));
    for (int y = 10; y < 40; ++y)
        for (int x = 10; x < 90; ++x)
            picture.setPixel(x, y, qRgb(240, 240, 240));
    EXPECT_FALSE(isBlank(picture));
    EXPECT_TRUE(isBlank(QImage())) << "no picture at all counts as blank";
}

TEST(ScreenshotTour, EveryStepShowsItsWindowAndTheWorkbenchLives)
{
    for (const char *tool : {"Xvfb", "openbox", "xdotool", "scrot", "xprop"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed (scripts/setup installs it)";
    }
    const QString out = QStringLiteral(KIVO_BINARY_DIR "/tour-test");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The script's settings for this run go through its environment, with a loopback address and
    // port of its own.
    env.insert(QStringLiteral("KIVO_TOUR_NO_BUILD"), QStringLiteral("1"));
    env.insert(QStringLiteral("KIVO_BUILD_DIR"), QStringLiteral(KIVO_BINARY_DIR));
    env.insert(QStringLiteral("KIVO_TOUR_BIND"), QStringLiteral("127.0.0.31"));
    env.insert(QStringLiteral("KIVO_TOUR_SITE_PORT"), QStringLiteral("18131"));
    QProcess tour;
    tour.setProcessEnvironment(env);
    // Merged channels put the script's errors and output in one stream, read once for the failure
    // messages.
    tour.setProcessChannelMode(QProcess::MergedChannels);
    tour.start(QStringLiteral(KIVO_SOURCE_DIR "/scripts/screenshot-tour"), {out});
    // Up to ten minutes for the whole tour.
    ASSERT_TRUE(tour.waitForFinished(600000)) << tour.readAll().toStdString();
    const std::string output = tour.readAll().toStdString();
    ASSERT_EQ(tour.exitCode(), 0) << output;

    const QList<TourStep> steps = readSteps(out + QStringLiteral("/steps.tsv"));
    ASSERT_GE(steps.size(), 20) << output;
    for (const TourStep &step : steps) {
        SCOPED_TRACE(QStringLiteral("step %1: %2").arg(step.number, step.caption).toStdString());
        EXPECT_EQ(step.actualTitle, step.expectedTitle);
        const QImage picture(QDir(out).filePath(step.picture));
        EXPECT_FALSE(picture.isNull()) << step.picture.toStdString();
        EXPECT_FALSE(isBlank(picture)) << step.picture.toStdString();
    }
    QFile summary(out + QStringLiteral("/summary.txt"));
    ASSERT_TRUE(summary.open(QIODevice::ReadOnly));
    EXPECT_TRUE(summary.readAll().startsWith("alive=yes")) << "the workbench ended during the tour";
    EXPECT_TRUE(QFile::exists(out + QStringLiteral("/index.html")));
}

} // namespace
