#include "src/connections/TfrmFTPConnection1.h"

#include "src/connections/ConnectionKinds.h"
#include "src/session/Session.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kivo {

TfrmFTPConnection1::TfrmFTPConnection1(Session &session, QWidget *parent)
    : TfrmEditorBase(session, connections::ftpConnectionKind(), parent)
{
    // Stored values of the object password and the protect flag stay as loaded.
    ePassword->hide();
    cbHide->hide();
    bPassword->hide();
    bPDelete->hide();
    bLite->hide();

    auto *page = new QWidget(PageControl1);
    page->setObjectName(QStringLiteral("tsConnection"));
    auto *pageLayout = new QVBoxLayout(page);
    // Present without an action: this screen only keeps the object.
    bTestCon = new QPushButton(QStringLiteral("Test Connection"), page);
    bTestCon->setObjectName(QStringLiteral("bTestCon"));
    pageLayout->addWidget(bTestCon, 0, Qt::AlignLeft);
    pConnection = new QWidget(page);
    pConnection->setObjectName(QStringLiteral("pConnection"));
    auto *form = new QFormLayout(pConnection);
    eFTPHost = addLineEdit(pConnection, "eFTPHost", 20);
    eFTPPort = addLineEdit(pConnection, "eFTPPort");
    digitsOnly(eFTPPort, 2);
    eFTPUsername = addLineEdit(pConnection, "eFTPUsername", 50);
    eFTPPassword = addLineEdit(pConnection, "eFTPPassword", 50);
    maskPassword(eFTPPassword, true);
    eFTPFolder = addLineEdit(pConnection, "eFTPFolder");
    form->addRow(QStringLiteral("Host"), eFTPHost);
    form->addRow(QStringLiteral("Port"), eFTPPort);
    form->addRow(QStringLiteral("User Name"), eFTPUsername);
    form->addRow(QStringLiteral("Password"), eFTPPassword);
    form->addRow(QStringLiteral("Folder"), eFTPFolder);
    pageLayout->addWidget(pConnection, 1);
    addContentTab(page, QStringLiteral("Connection"));
    loadData(QString(), true);
}

repository::FtpConnection TfrmFTPConnection1::connection() const
{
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

DocumentReading TfrmFTPConnection1::readDocument(const QString &documentText, bool all)
{
    const auto loaded = repository::FtpConnectionDocument::loadData(documentText, all);
    if (!loaded.damaged() && loaded.content)
        setConnection(*loaded.content);
    return {loaded.attributes, loaded.damage};
}

void TfrmFTPConnection1::clearContent()
{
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
