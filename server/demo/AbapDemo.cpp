/*
 * Builds the demo SAP system's two SQLite files once per data folder: the dictionary and table
 * database from a shipped SQL script, and the program store from shipped transfer texts. Each file
 * is made under a .partial name and renamed into place only when it is complete. seedAbapDemo
 * builds only what is missing, so a later call after a failure retries just the absent file.
 * demoReportSource supplies a fixed report text.
 */
#include "server/demo/AbapDemo.h"

#include "server/sap/ProgramStore.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

namespace kivo::server {

namespace {

// Names both files and the shipped script: DEM.db and DEM.sql.
const QString kSystem = QStringLiteral("DEM");

// Runs the script into a side file and moves it into place when complete, so an interrupted
// first start never leaves a half-filled system behind.
QString buildDatabase(const QString &script, const QString &target)
{
    QFile file(script);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read ") + script;
    const QByteArray sql = file.readAll();
    const QString partial = target + QStringLiteral(".partial");
    // A side file left over from an interrupted run is removed, so the script starts on an empty
    // database.
    QFile::remove(partial);
    sqlite3 *db = nullptr;
    if (sqlite3_open(partial.toUtf8().constData(), &db) != SQLITE_OK) {
        // sqlite3_open may hand back a handle even when it fails, so the handle is closed either
        // way; closing a null handle does nothing.
        sqlite3_close(db);
        return QStringLiteral("cannot create ") + partial;
    }
    char *message = nullptr;
    // The whole script runs in one sqlite3_exec call, which stops at the first failing statement.
    // message is set only on failure, hence the fallback text.
    const int rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, &message);
    const QString error =
        rc == SQLITE_OK ? QString() : QString::fromUtf8(message ? message : "unknown error");
    sqlite3_free(message);
    sqlite3_close(db);
    if (!error.isEmpty()) {
        // A failed script leaves no side file behind.
        QFile::remove(partial);
        return script + QStringLiteral(": ") + error;
    }
    // QFile::rename refuses an existing target; seedAbapDemo calls this only when the target is
    // absent.
    return QFile::rename(partial, target)
               ? QString()
               : QStringLiteral("cannot move ") + partial + QStringLiteral(" into place");
}

QString seedPrograms(const QString &folder, const QString &target)
{
    const QString partial = target + QStringLiteral(".partial");
    QFile::remove(partial);
    // The store is opened on the side file, so the finished store appears under its real name only
    // after the rename.
    const ProgramStore store(partial);
    if (const QString problem = store.ensureSchema(); !problem.isEmpty())
        return problem;
    const QDir programs(folder);
    // Files are taken in name order. Any file that cannot be read, or any failed write, stops the
    // seeding and returns a message naming that file.
    for (const QString &name : programs.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
        QFile file(programs.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("cannot read ") + file.fileName();
        const ProgramObject program = ProgramObject::fromTransferText(QString::fromUtf8(file.readAll()));
        if (const QString problem = store.write(program, ProgramStore::Write::Replace); !problem.isEmpty())
            return name + QStringLiteral(": ") + problem;
    }
    return QFile::rename(partial, target)
               ? QString()
               : QStringLiteral("cannot move ") + partial + QStringLiteral(" into place");
}

} // namespace

QString seedAbapDemo(const QString &shareFolder, const QString &dataFolder)
{
    // Both the db and programs folders are created up front; mkpath also succeeds when they
    // already exist.
    const QDir sap(QDir(dataFolder).filePath(QStringLiteral("sap")));
    if (!QDir().mkpath(sap.filePath(QStringLiteral("db"))) ||
        !QDir().mkpath(sap.filePath(QStringLiteral("programs"))))
        return QStringLiteral("cannot create the folders of ") + sap.path();
    const QDir share(QDir(shareFolder).filePath(QStringLiteral("sap")));
    const QString database = sap.filePath(QStringLiteral("db/%1.db").arg(kSystem));
    // Each file is checked on its own. With DATA as /d, an existing /d/sap/db/DEM.db skips the
    // script, while a missing /d/sap/programs/DEM.db is still built.
    if (!QFile::exists(database))
        if (const QString problem = buildDatabase(share.filePath(kSystem + QStringLiteral(".sql")), database);
            !problem.isEmpty())
            return problem;
    const QString programs = sap.filePath(QStringLiteral("programs/%1.db").arg(kSystem));
    if (!QFile::exists(programs))
        return seedPrograms(share.filePath(QStringLiteral("programs")), programs);
    return {};
}

QString demoReportSource()
{
    // Fixed text with CR LF line ends. It selects the sales orders of company code 1000, sorts
    // them by net value, writes at most 20 of them with customer name and city, then the total
    // count.
    return QStringLiteral("REPORT ZDEMO_SALES_BY_CUSTOMER.\r\n"
                          "*&---------------------------------------------------------------------*\r\n"
                          "*& Demo: open sales orders of the demo system, largest first\r\n"
                          "*&---------------------------------------------------------------------*\r\n"
                          "TYPES: BEGIN OF ty_order,\r\n"
                          "         vbeln TYPE vbak-vbeln,\r\n"
                          "         erdat TYPE vbak-erdat,\r\n"
                          "         kunnr TYPE vbak-kunnr,\r\n"
                          "         netwr TYPE vbak-netwr,\r\n"
                          "         waerk TYPE vbak-waerk,\r\n"
                          "       END OF ty_order.\r\n"
                          "DATA: gt_orders TYPE STANDARD TABLE OF ty_order,\r\n"
                          "      gs_order  TYPE ty_order,\r\n"
                          "      gs_kna1   TYPE kna1,\r\n"
                          "      gv_count  TYPE i.\r\n"
                          "\r\n"
                          "START-OF-SELECTION.\r\n"
                          "  SELECT vbeln erdat kunnr netwr waerk FROM vbak INTO TABLE gt_orders\r\n"
                          "    WHERE auart = 'OR' AND bukrs_vf = '1000'.\r\n"
                          "  SORT gt_orders BY netwr DESCENDING.\r\n"
                          "  WRITE: / 'Sales orders of company code 1000, largest first'.\r\n"
                          "  ULINE.\r\n"
                          "  LOOP AT gt_orders INTO gs_order.\r\n"
                          "    gv_count = gv_count + 1.\r\n"
                          "    IF gv_count > 20.\r\n"
                          "      EXIT.\r\n"
                          "    ENDIF.\r\n"
                          "    SELECT SINGLE * FROM kna1 INTO gs_kna1 WHERE kunnr = gs_order-kunnr.\r\n"
                          "    WRITE: / gs_order-vbeln, gs_order-erdat, gs_kna1-name1, gs_kna1-ort01,\r\n"
                          "             gs_order-netwr, gs_order-waerk.\r\n"
                          "  ENDLOOP.\r\n"
                          "  ULINE.\r\n"
                          "  WRITE: / |{ lines( gt_orders ) } orders in total|.\r\n");
}

} // namespace kivo::server
