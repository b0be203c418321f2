/*
 * Editor for an FTP connection object. TfrmEditorBase runs the lifecycle, and this class adds a
 * Connection tab with five fields and supplies the hooks: connection and setConnection map the
 * fields to an FtpConnection, and prepareFile and codePageValues serialize it through
 * FtpConnectionDocument. readDocument fills the fields from a document, and clearContent and
 * showContent empty or hide them.
 */
#include "src/connections/TfrmFTPConnection1.h"

#include "src/session/Session.h"
#include "src/ui/Widgets.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kivo {

TfrmFTPConnection1::TfrmFTPConnection1(Session &session, QWidget *parent)
    : TfrmEditorBase(session, editorKind(repository::DocumentKindId::FtpConnection), parent)
{
    showWhenBusy();
    // Stored values of the object password and the protect flag stay as loaded.
    ePassword->hide();
    cbHide->hide();
    bPassword->hide();
    bPDelete->hide();
    bLite->hide();

    auto *page = named(new QWidget(PageControl1), "tsConnection");
    auto *pageLayout = new QVBoxLayout(page);
    // Present without an action: this screen only keeps the object.
    bTestCon = button(page, "bTestCon", QStringLiteral("Test Connection"));
    pageLayout->addWidget(bTestCon, 0, Qt::AlignLeft);
    pConnection = named(new QWidget(page), "pConnection");
    auto *form = new QFormLayout(pConnection);
    eFTPHost = lineEdit(pConnection, "eFTPHost", 20);
    eFTPPort = lineEdit(pConnection, "eFTPPort");
    digitsOnly(eFTPPort, 2);
    eFTPUsername = lineEdit(pConnection, "eFTPUsername", 50);
    eFTPPassword = lineEdit(pConnection, "eFTPPassword", 50);
    // The password field is masked from the start.
    maskPassword(eFTPPassword, true);
    eFTPFolder = lineEdit(pConnection, "eFTPFolder");
    form->addRow(QStringLiteral("Host"), eFTPHost);
    form->addRow(QStringLiteral("Port"), eFTPPort);
    form->addRow(QStringLiteral("User Name"), eFTPUsername);
    form->addRow(QStringLiteral("Password"), eFTPPassword);
    form->addRow(QStringLiteral("Folder"), eFTPFolder);
    pageLayout->addWidget(pConnection, 1);
    addContentTab(page, QStringLiteral("Connection"));
    // Comes last, because the fields it may fill must already exist.
    loadData(QString(), true);
}

repository::FtpConnection TfrmFTPConnection1::connection() const
{
    // The braced order is host, port, user, password, folder, matching the members setConnection
    // reads.
    return {eFTPHost->text(), eFTPPort->text(), eFTPUsername->text(), eFTPPassword->text(),
            eFTPFolder->text()};
}

void TfrmFTPConnection1::setConnection(const repository::FtpConnection &c)
{
    eFTPHost->setText(c.host);
    eFTPPort->setText(c.port);
    eFTPUsername->setText(c.user);
    eFTPPassword->setText(c.password);
    eFTPFolder->setText(c.folder);
}

QString TfrmFTPConnection1::prepareFile()
{
    return repository::FtpConnectionDocument::prepareFile(attributes(), saveStamp(), connection());
}

QList<repository::DescribedField> TfrmFTPConnection1::codePageValues() const
{
    return repository::FtpConnectionDocument::codePageValues(connection());
}

DocumentReading TfrmFTPConnection1::readDocument(const QString &documentText, bool all)
{
    return readWith<repository::FtpConnectionDocument>(
        documentText, all, [this](const repository::FtpConnection &c) { setConnection(c); });
}

void TfrmFTPConnection1::clearContent()
{
    // Clears only the five FTP fields; values stored for the hidden controls are not touched.
    for (QLineEdit *field : {eFTPHost, eFTPPort, eFTPUsername, eFTPPassword, eFTPFolder})
        field->clear();
}

void TfrmFTPConnection1::showContent(bool shown)
{
    pConnection->setVisible(shown);
}

void TfrmFTPConnection1::applyKindState(const EditorUiState &)
{
    // Nothing here is ever locked.
    bPassword->hide();
    bPDelete->hide();
}

} // namespace kivo
