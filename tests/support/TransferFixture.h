#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// The transfer text of the demo program under tests/backup/fixtures: every section kind,
// quoted records with ";" and doubled quotes, "~" inside fields, and SCREENS_DESCRIPTION
// ahead of SCREENS. Lines end with CR LF.
inline QByteArray transferFixtureBytes()
{
    QFile file(QStringLiteral(KIVO_SOURCE_DIR "/tests/backup/fixtures/ZKIVO_DEMO.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

inline QString transferFixture()
{
    return QString::fromUtf8(transferFixtureBytes());
}
