// The workbench program itself under a virtual X display, against a real gateway: it starts,
// shows the sign-in panel and leaves a screenshot in the build folder.
#include "tests/support/GatewayProcess.h"

#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(WorkbenchXvfb, StartsAndShowsTheSignInPanel)
{
    // Without xvfb-run there is no virtual X display to run under, so the test skips rather than
    // fails.
    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (xvfbRun.isEmpty())
        GTEST_SKIP() << "xvfb-run is not installed";
    const QString kivo = QStringLiteral(KIVO_BINARY_DIR "/kivo");
    ASSERT_TRUE(QFileInfo(kivo).isExecutable()) << "build the kivo target first";

    kivo::test::GatewayProcess gateway(QStringLiteral("127.0.0.4"), true, 18085);
    ASSERT_TRUE(gateway.start()) << gateway.errorText().toStdString();
    const kivo::test::GatewayAccount demo = gateway.demoUser();

    const QString shot = QStringLiteral(KIVO_BINARY_DIR "/workbench_signin.png");
    // An old screenshot from an earlier run would let the image checks below pass even if this run
    // wrote none.
    QFile::remove(shot);
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A temporary home and no inherited QT_QPA_PLATFORM, so no user settings are read and Qt is
    // not steered away from the X display that xvfb-run provides.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    env.insert(QStringLiteral("KIVO_WEB_URL"), gateway.siteUrl());
    env.insert(QStringLiteral("KIVO_DEV_GATEWAY"), gateway.host());
    env.insert(QStringLiteral("KIVO_DEV_CLIENT"), demo.client);
    env.insert(QStringLiteral("KIVO_DEV_EMAIL"), demo.email);
    env.insert(QStringLiteral("KIVO_DEV_PASSWORD"), demo.password);
    env.insert(QStringLiteral("KIVO_SCREENSHOT"), shot);

    QProcess run;
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    // -a picks a free display number and -s hands the screen size and depth, 1280x800 at 24 bits,
    // to the X server.
    run.start(xvfbRun,
              {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1280x800x24"), kivo});
    // Stdout and stderr are merged, so a timeout of two minutes or a non-zero exit prints
    // everything the program wrote.
    ASSERT_TRUE(run.waitForFinished(120000)) << run.readAll().toStdString();
    EXPECT_EQ(run.exitCode(), 0) << run.readAll().toStdString();

    const QImage image(shot);
    ASSERT_FALSE(image.isNull()) << "no screenshot at " << shot.toStdString();
    EXPECT_GE(image.width(), 800);
    EXPECT_GE(image.height(), 500);
}

} // namespace
