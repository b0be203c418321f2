// The commands of the ABAP source editor that work through the gateway: token, test run,
// check, pretty print, upload, Open SE38, the selection page and the report page.
#include "src/abap/SelectionPage.h"
#include "src/abap/SourceEditing.h"
#include "src/abap/TfrmSAPSource1.h"
#include "src/connections/ConnectionActions.h"
#include "src/format/Encoders.h"
#include "src/gateway/WebServicesQOR.h"
#include "src/session/BackgroundTasks.h"
#include "src/session/Session.h"
#include "src/ui/CodeEditor.h"
#include "src/ui/WebPageView.h"
#include "src/util/LocalTextFile.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTreeWidget>
#include <QUrl>

#include <utility>

namespace kivo {

namespace {

// Each line gets a CRLF ending, the last one included, so {"a","b"} gives "a\r\nb\r\n" and an
// empty list gives an empty string.
QString crlfLines(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

} // namespace

// --- gateway calls -------------------------------------------------------------------------

void TfrmSAPSource1::setCommandRunning(bool running)
{
    // The click handlers check this flag through commandRunning() and return early while it is
    // set; the command boxes are disabled for as long as a gateway call or connection fetch is
    // out.
    m_commandRunning = running;
    for (QWidget *box : std::as_const(m_commandBoxes))
        box->setEnabled(!running);
}

// Marks the editor busy before the call is queued and clears the mark inside the completion,
// before `done` runs, so `done` may start the next command itself. The call receives only the
// transport and what its lambda captured when it was built.
void TfrmSAPSource1::callGateway(const QString &purpose,
                                 std::function<gateway::GatewayResult(gateway::Transport &)> call,
                                 std::function<void(const gateway::GatewayResult &result)> done)
{
    setCommandRunning(true);
    tasks().runGateway(session().transport(), purpose, std::move(call),
                       [this, done](const gateway::GatewayResult &result) {
                           setCommandRunning(false);
                           done(result);
                       });
}

// --- connection and token ----------------------------------------------------------------

void TfrmSAPSource1::obtainToken(std::function<void()> then)
{
    // Without a connection name there is no gateway call: the token label becomes "default" and
    // `then` runs at once.
    const QString name = eConnection->text();
    if (name.isEmpty()) {
        lbToken->setText(QStringLiteral("default"));
        if (then)
            then();
        return;
    }
    // The connection's own logon test: its messages, its log lines, the current SAP token.
    setCommandRunning(true);
    // `then` runs only after the fetched token is in the label, and only if it was given.
    connections::fetchConnectionToken(session(), tasks(), QStringLiteral("token"), gvLocation, name,
                                      [this, then](const QString &token) {
                                          setCommandRunning(false);
                                          lbToken->setText(token);
                                          if (then)
                                              then();
                                      });
}

// A token label that is still empty after a fetch stops the command with a message, and `then`
// never runs. With no connection the label reads "default", so the check passes.
void TfrmSAPSource1::withToken(std::function<void()> then)
{
    const auto checked = [this, then] {
        if (lbToken->text().isEmpty()) {
            session().prompter().info(QStringLiteral("Token not found !!"));
            return;
        }
        then();
    };
    if (lbToken->text().isEmpty())
        obtainToken(checked);
    else
        checked();
}

void TfrmSAPSource1::bGetTokenClick()
{
    // The button fetches a token even when the label already holds one.
    if (!commandRunning())
        obtainToken({});
}

void TfrmSAPSource1::bSelectConnectionClick()
{
    if (!commandRunning())
        pickConnection({});
}

// Without a picker the connection becomes empty. The token is dropped only when the name changes,
// and it is fetched again only when a connection is set and no token is left. Otherwise `then`
// continues at once.
void TfrmSAPSource1::pickConnection(std::function<void()> then)
{
    const QString previous = eConnection->text();
    const QString chosen = connectionPicker ? connectionPicker(gvLocation) : QString();
    eConnection->setText(chosen);
    if (chosen != previous)
        lbToken->clear();
    if (!eConnection->text().isEmpty() && lbToken->text().isEmpty())
        obtainToken(then);
    else if (then)
        then();
}

void TfrmSAPSource1::bClearConnectionClick()
{
    if (commandRunning())
        return;
    // With both cleared, the next command takes the "default" token path.
    eConnection->clear();
    lbToken->clear();
}

// --- run ABAP ------------------------------------------------------------------------------

void TfrmSAPSource1::runAbap(const QString &mode, const QString &name, const QString &second,
                             const QString &third, std::function<void(const QString &reply)> done)
{
    // The run's log lines as every ABAP run writes them: before the request, and the reply
    // when it reports an error.
    const gateway::Endpoint sap = session().sapEndpoint();
    // The log line is written only when both the SAP endpoint URL and the token are set. The
    // source, core name and arguments are captured here, so later typing does not change the
    // request.
    const QString token = lbToken->text();
    if (!sap.url.isEmpty() && !token.isEmpty())
        log(mode + QStringLiteral(" Source Code"));
    callGateway(
        mode,
        [sap, token, core = session().local().gvCoreName, mode, name, second, third,
         source = mEditor->sourceText()](gateway::Transport &t) {
            return gateway::sapAbapExe(t, sap, token, core, mode, name, second, third, source);
        },
        // Nothing sent or no answer: the commands go on with an empty reply.
        [this, done](const gateway::GatewayResult &result) {
            // A reply containing "Error" is logged in full, and `done` receives the reply text in
            // every case.
            if (result.text.contains(QStringLiteral("Error")))
                log(result.text);
            done(result.text);
        });
}

void TfrmSAPSource1::bTestRunClick()
{
    if (commandRunning())
        return;
    const QString type = cbProgramType->currentText();
    // The warning does not stop the command: an SAP Report still goes on to the RUN call below.
    if (type == repository::sapReportType)
        session().prompter().info(QStringLiteral("\"SAP Report\" will not working properly.\r\n"
                                                 "Please click \"Upload\" and \"Open SE38\" button !"));
    if (type == repository::qorReportType) {
        // A QOR report does not run on the gateway. It is uploaded to the report page for the
        // current client, without the swf base.
        runQORReport(session().account().gvClient, false);
        return;
    }
    // The output path is fixed at the click, before any token fetch, from the temporary folder,
    // the current time and the file name.
    const QString outputPath = abap::testRunOutputPath(tmpFolder(), session().clock().now(), fileName());
    giABAPResult.clear();
    withToken([this, outputPath] {
        // Output, result lines and browser are cleared again when the run really starts, after a
        // token was obtained.
        mOutput->clear();
        giABAPResult.clear();
        EdgeBrowser1->setUrl(QUrl());
        runAbap(QStringLiteral("RUN"), {}, {}, {},
                [this, outputPath](const QString &reply) { showTestRunReply(reply, outputPath); });
    });
}

void TfrmSAPSource1::showTestRunReply(const QString &reply, const QString &outputPath)
{
    // A failed run shows its error line and leaves the output page as it was.
    if (abap::isRunFailure(reply)) {
        showErrorLine(reply);
        return;
    }
    mOutput->setSourceText(reply);
    log(QStringLiteral("Loading data"));
    // The raw reply goes to the output editor. The lines derived from it are written as the local
    // page, each line ending in CRLF.
    giABAPResult = abap::testRunPageLines(reply);
    // UTF-8 with its byte-order mark, so that the browser reads every character of the output.
    if (!writeOwnerOnlyFile(outputPath, encodeLocalText(crlfLines(giABAPResult)))) {
        // gvURLOutput keeps its previous value when the file cannot be written.
        session().prompter().error(QStringLiteral("File could not be written: ") + outputPath);
        return;
    }
    gvURLOutput = outputPath;
    // The page holds whatever the program wrote, table contents included.
    EdgeBrowser1->setUntrustedContent(true);
    EdgeBrowser1->setUrl(QUrl::fromLocalFile(outputPath));
    log(QStringLiteral("Finished"));
    PageControl1->setCurrentWidget(pcOutput);
    pcOutput->setCurrentWidget(mOutput);
}

void TfrmSAPSource1::bCheckSourceClick()
{
    if (commandRunning())
        return;
    withToken([this] {
        // Besides the markers and the problem list, showErrorLine runs on every reply. It either
        // jumps to an error line or shows the reply text as a message.
        runAbap(QStringLiteral("CHECK"), {}, {}, {}, [this](const QString &reply) {
            showDiagnostics(abap::readDiagnostics(reply));
            showErrorLine(reply);
        });
    });
}

void TfrmSAPSource1::bPrettyPrintClick()
{
    if (commandRunning())
        return;
    withToken([this] {
        runAbap(QStringLiteral("PRETTY"), {}, {}, {},
                [this, sent = mEditor->sourceText()](const QString &reply) {
                    const std::optional<QString> pretty = abap::resultBlockText(reply);
                    // A reply without a result block is shown as an error and changes nothing.
                    if (!pretty) {
                        showErrorLine(reply);
                        return;
                    }
                    // Typing goes on while the gateway works: its answer must not wipe what was typed.
                    if (mEditor->sourceText() != sent) {
                        session().prompter().info(
                            QStringLiteral("The source changed meanwhile: Pretty Print was not applied."));
                        return;
                    }
                    // One edit, so that Undo brings the source back.
                    mEditor->selectAll();
                    mEditor->replaceSelectedText(*pretty);
                    log(QStringLiteral("Pretty Print finished"));
                });
    });
}

void TfrmSAPSource1::bUploadProgramClick()
{
    if (commandRunning())
        return;
    const QString name = fileName();
    if (name.isEmpty()) {
        session().prompter().info(QStringLiteral("Enter filename !!"));
        focusFileName();
        return;
    }
    withToken([this, name] {
        // VIEW mode takes the file name, "ZQORTMP" and the description as its three arguments.
        runAbap(QStringLiteral("VIEW"), name, QStringLiteral("ZQORTMP"), eDescription->text(),
                [this](const QString &reply) {
                    // Only a reply containing "Error" counts as a failure; any other reply shows
                    // the success message.
                    if (reply.contains(QStringLiteral("Error")))
                        showErrorLine(reply);
                    else
                        session().prompter().info(QStringLiteral("Program Created !!"));
                });
    });
}

// --- errors and findings -------------------------------------------------------------------

void TfrmSAPSource1::showErrorLine(const QString &msg)
{
    // errorLineNumber gets the editor's line count along with the message. When it finds a line,
    // page 1 of PageControl1 and page 0 of pcSource are shown before that line is marked.
    if (const std::optional<int> line = abap::errorLineNumber(msg, mEditor->lineCount())) {
        PageControl1->setCurrentIndex(1);
        pcSource->setCurrentIndex(0);
        mEditor->showErrorLine(*line);
        return;
    }
    // With no line to jump to, the message itself is shown, or a fixed text when the reply was
    // empty.
    session().prompter().info(msg.isEmpty() ? QStringLiteral("No answer from the gateway !!") : msg);
}

void TfrmSAPSource1::showDiagnostics(const QList<abap::Diagnostic> &diagnostics)
{
    // The new markers replace the editor's markers. An empty list therefore clears both the
    // markers and the problem rows, and hides the list.
    QList<EditorMarker> markers;
    lvProblems->clear();
    for (const abap::Diagnostic &d : diagnostics) {
        markers << EditorMarker{d.line, d.column, d.isError(), d.message};
        auto *row = new QTreeWidgetItem(
            lvProblems, {QString::number(d.line), QString::number(d.column), d.severity, d.message});
        // The message column also carries the full text as a tooltip.
        row->setToolTip(3, d.message);
    }
    mEditor->setMarkers(markers);
    lvProblems->setVisible(!diagnostics.isEmpty());
}

void TfrmSAPSource1::lvProblemsClick(int row)
{
    const QTreeWidgetItem *item = lvProblems->topLevelItem(row);
    if (!item)
        return;
    // The rows show 1-based line and column, while the editor takes 0-based positions. A column of
    // 0 or one that does not parse is clamped to 1, so a row "12","0" puts the cursor at (11,0).
    const int line = item->text(0).toInt();
    const int column = std::max(1, item->text(1).toInt());
    mEditor->setCursorPosition(line - 1, column - 1);
    mEditor->ensureLineVisible(line - 1);
    mEditor->setFocus();
}

// --- SAP GUI -------------------------------------------------------------------------------

void TfrmSAPSource1::bOpenSE38Click()
{
    if (commandRunning())
        return;
    // Both paths need a file name, since the SE38 command is built from it.
    if (fileName().isEmpty()) {
        session().prompter().info(QStringLiteral("Enter filename !!"));
        focusFileName();
        return;
    }
    if (!eConnection->text().isEmpty()) {
        openSE38(fileName());
        return;
    }
    // With no connection, the picker is offered first, and SAP GUI opens only if a connection was
    // actually chosen.
    pickConnection([this] {
        if (!eConnection->text().isEmpty())
            openSE38(fileName());
    });
}

void TfrmSAPSource1::openSE38(const QString &)
{
    // The program uploaded under the object name, in change mode. The command stays one
    // argument of SAP GUI's command line.
    const QString parameter = QStringLiteral(" -cmd=\"*SE38 BDC_OKCODE=SHOP;RS38M-PROGRAMM=ZQOR_") +
                              fileName() + QStringLiteral(";RS38M-FUNC_EDIT=X;\"");
    setCommandRunning(true);
    connections::fetchSapConnection(session(), tasks(), QStringLiteral("SE38"), gvLocation,
                                    eConnection->text(), [this, parameter](const auto &stored) {
                                        setCommandRunning(false);
                                        // SAP GUI starts only when the stored connection was
                                        // loaded. Either way the busy mark is cleared first.
                                        if (stored.loaded)
                                            connections::startSapGui(session(), processStarter,
                                                                     connections::sapConnectionCaption(),
                                                                     stored.connection, parameter);
                                    });
}

// --- selection page and report page ---------------------------------------------------------

void TfrmSAPSource1::bGenerateSelectionClick()
{
    mEditorHtml->hide();
    // The selection page is generated again from the whole current source, replacing what the HTML
    // editor held.
    mEditorHtml->setSourceText(abap::selectionPage(mEditor->sourceText()));
    mEditorHtml->show();
}

void TfrmSAPSource1::bTemplate1Click()
{
    withToken([this] {
        // The generator is called only once a token is in the label, and it gets the program type,
        // the SAP endpoint URL and that token.
        insertGeneratedCode(
            codeGenerator(cbProgramType->currentText(), session().sapEndpoint().url, lbToken->text()));
    });
}

void TfrmSAPSource1::insertGeneratedCode(const QStringList &lines)
{
    // An empty generator result leaves the editor untouched.
    if (lines.isEmpty())
        return;
    mEditor->hide();
    const int line = mEditor->caretLine() - 1;
    // The block, every line CRLF-terminated, goes in at column 0 of line caretLine() - 1, ahead of
    // the text already there.
    mEditor->insertAt(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), line, 0);
    const QString filtered = format::filterPlainText(mEditor->sourceText());
    // The whole source is filtered after the insert and replaced as one edit only when filtering
    // changed it.
    if (filtered != mEditor->sourceText()) {
        mEditor->selectAll();
        mEditor->replaceSelectedText(filtered);
    }
    // A QOR report gets its selection page regenerated from the new source.
    if (cbProgramType->currentText() == repository::qorReportType)
        bGenerateSelectionClick();
    mEditor->show();
}

void TfrmSAPSource1::runQORReport(const QString &qorclient, bool swf)
{
    if (commandRunning())
        return;
    mOutput->clear();
    log(QStringLiteral("Uploading source code to Screen Simulator"));
    // `swf` chooses which base URL receives the upload, and the upload script is always
    // lib/write_file_model.php under that base.
    const QString base = swf ? session().defaults().gvSWFURL : session().defaults().gvReportURL;
    const QString source = mEditor->sourceText();
    callGateway(
        QStringLiteral("report page"),
        [url = base + QStringLiteral("lib/write_file_model.php"), host = session().machine().gvHostName,
         qorclient, name = fileName(), source, page = mEditorHtml->sourceText()](gateway::Transport &t) {
            return gateway::postSourceReport(t, url, host, qorclient, name, source, page);
        },
        [this, base, source, swf](const gateway::GatewayResult &reply) {
            // The report-page server out of reach is an error the user sees as it is.
            if (reply.status == gateway::ReplyStatus::TransportError) {
                session().prompter().error(reply.error);
                return;
            }
            log(reply.text);
            // The swf upload ends once the reply is logged: no page is opened.
            if (swf) {
                log(QStringLiteral("Finished"));
                return;
            }
            // A reply containing "<body>" is taken as a failure page. It is shown in the output
            // editor and no report page is opened.
            if (!reply.text.isEmpty() && reply.text.contains(QStringLiteral("<body>"))) {
                mOutput->setSourceText(reply.text);
                log(QStringLiteral("Upload failed"));
                log(reply.text);
                PageControl1->setCurrentWidget(pcOutput);
                pcOutput->setCurrentWidget(mOutput);
                log(QStringLiteral("Finished"));
                return;
            }
            EdgeBrowser1->hide();
            abap::ReportPageRequest request;
            request.baseUrl = base;
            request.token = session().sapToken().gvSAPToken;
            request.hasConnection = !eConnection->text().isEmpty();
            request.client = session().account().gvClient;
            request.objectName = fileName();
            request.description = eDescription->text();
            // The mode is read from the source as it was uploaded, not from the editor now.
            request.mode = abap::reportMode(source);
            request.sapGatewayUrl = session().account().gvSAPURL;
            request.email = session().account().gvEmail;
            request.password = session().account().gvPassword;
            gvURLOutput = abap::reportPageUrl(request);
            // The address carries the password and the token: only its masked form is shown.
            const QString shown = abap::maskReportPageUrl(gvURLOutput);
            mOutput->setSourceText(QStringLiteral("Generated URL :\r\n") + shown);
            log(QStringLiteral("Open browser"));
            log(shown);
            // Unlike the test-run page, the report page is loaded with untrusted content switched
            // off.
            EdgeBrowser1->setUntrustedContent(false);
            EdgeBrowser1->setUrl(QUrl(gvURLOutput));
            PageControl1->setCurrentWidget(pcOutput);
            pcOutput->setCurrentWidget(EdgeBrowser1);
            EdgeBrowser1->show();
            log(QStringLiteral("Finished"));
        });
}

} // namespace kivo
