/*
 * Edits one ODBC connection string held in a plain-text box. The base editor's hooks write the box
 * into a SQL connection document, read it back, clear it or hide it. Test Connection sends the
 * string through the gateway's SQL logon on a worker and logs the masked answer.
 */
#include "src/connections/TfrmSQLConnection1.h"

#include "src/gateway/WebServicesQOR.h"
#include "src/repository/SqlConnectionDocument.h"
#include "src/session/BackgroundTasks.h"
#include "src/session/Session.h"
#include "src/ui/Widgets.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kivo {

TfrmSQLConnection1::TfrmSQLConnection1(Session &session, QWidget *parent)
    : TfrmEditorBase(session, editorKind(repository::DocumentKindId::SqlConnection), parent)
{
    showWhenBusy();
    forceUpperCase(ePassword);

    auto *page = named(new QWidget(PageControl1), "tsConnection");
    auto *pageLayout = new QVBoxLayout(page);
    bTestCon = button(page, "bTestCon", QStringLiteral("Test Connection"));
    bTestCon->setDefault(true);
    pageLayout->addWidget(bTestCon, 0, Qt::AlignLeft);

    pConnection = named(new QWidget(page), "pConnection");
    auto *connectionLayout = new QVBoxLayout(pConnection);
    connectionLayout->addWidget(new QLabel(QStringLiteral("ODBC - Connection String"), pConnection));
    mConString = new QPlainTextEdit(pConnection);
    mConString->setTabChangesFocus(true);
    mConString->setObjectName(QStringLiteral("mConString"));
    // No wrapping, with both scroll bars always shown, so a long connection string stays on one
    // line.
    mConString->setLineWrapMode(QPlainTextEdit::NoWrap);
    mConString->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mConString->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connectionLayout->addWidget(mConString);
    pageLayout->addWidget(pConnection, 1);
    addContentTab(page, QStringLiteral("Connection"));

    watchKeys(mConString);
    connect(bTestCon, &QPushButton::clicked, this, [this] { bTestConClick(); });
    // showContent dereferences pConnection and bTestCon, so the UI state is published only after
    // both exist.
    publishUiState();
}

QString TfrmSQLConnection1::prepareFile()
{
    // The document keeps the box's text as the connection string.
    return repository::SqlConnectionDocument::prepareFile(attributes(), saveStamp(), memoText(mConString));
}

QList<repository::DescribedField> TfrmSQLConnection1::codePageValues() const
{
    return repository::SqlConnectionDocument::codePageValues(memoText(mConString));
}

DocumentReading TfrmSQLConnection1::readDocument(const QString &documentText, bool all)
{
    // The parsed connection string replaces the box's text.
    return readWith<repository::SqlConnectionDocument>(
        documentText, all,
        [this](const QString &connectionString) { mConString->setPlainText(connectionString); });
}

void TfrmSQLConnection1::clearContent()
{
    mConString->clear();
}

void TfrmSQLConnection1::showContent(bool shown)
{
    // Hiding the form also disables the test, which would read it.
    pConnection->setVisible(shown);
    bTestCon->setEnabled(shown);
}

void TfrmSQLConnection1::bTestConClick()
{
    // The log line comes before the request; the worker captures the endpoint and the string by
    // value, so edits during the test do not change it.
    log(QStringLiteral("Login to Database"));
    tasks().runGateway(
        session().transport(), QStringLiteral("test"),
        [sql = session().sqlEndpoint(), connection = memoText(mConString)](gateway::Transport &t) {
            return gateway::sqlLogon(t, sql, connection);
        },
        [this](const gateway::GatewayResult &result) {
            // Driver diagnostics may quote the connection string: its password stays out of the log.
            log(repository::SqlConnectionDocument::maskConnectionString(result.text));
        });
}

} // namespace kivo
