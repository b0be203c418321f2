/*
 * Runs the repository's open, save, delete and download flows against the gateway. Questions go
 * through the session's prompter and the RepositoryDialogs interface. Save goes: name check,
 * tag-in-value check, location choice, existence check, confirmation, upload. Delete goes: name
 * check, existence check, confirmation, delete. Every step that stops a flow returns an empty
 * reply, and uploadStored reads a save's reply to decide whether it took.
 */
#include "src/repository/RepositoryClient.h"

#include "src/format/StrictSplit.h"
#include "src/repository/AccessRules.h"
#include "src/repository/Document.h"
#include "src/repository/DocumentKind.h"
#include "src/session/Session.h"

namespace kivo::repository {

namespace {

// Field numbers are 1-based; a missing field gives an empty string.
QString field(const QStringList &fields, int number)
{
    return fields.value(number - 1);
}

const QString enterFilename = QStringLiteral("Enter filename !!");

} // namespace

bool uploadStored(const QString &reply)
{
    // The message is what comes before the first ":"; after it the gateway names the file or
    // the reason, and a file called "error_log" is no failure.
    const QStringView message = QStringView(reply).left(reply.indexOf(u':'));
    // With no ':' in the reply, indexOf gives -1 and left returns the whole reply, so all of it is
    // checked. "File saved : error_log" checks only "File saved " and counts as stored.
    const auto has = [message](const char16_t *word) {
        return message.contains(QStringView(word), Qt::CaseInsensitive);
    };
    // A message that mentions a failure keeps what the user typed, whatever else it says.
    return (has(u"File saved") || has(u"succeed")) && !has(u"error") && !has(u"fail");
}

bool SaveOutcome::stored() const
{
    return uploadStored(reply);
}

RepositoryClient::RepositoryClient(Session &session, RepositoryDialogs &dialogs)
    : m_session(session)
    , m_dialogs(dialogs)
{
}

QString RepositoryClient::locationTag(const QString &client, const QString &location)
{
    // Any location other than "private", including an empty one, is labelled Public.
    return u'[' + client +
           (location == u"private" ? QStringLiteral("-Cloud Private]") : QStringLiteral("-Cloud Public]"));
}

ObjectChoice RepositoryClient::openObject(const BrowseRequest &request)
{
    ObjectChoice choice = m_dialogs.browseObject(request);
    // When the browser returns no name or no location, the request's location is kept so the
    // caller still knows where it was browsing.
    if (!choice.chosen() || choice.location.isEmpty())
        choice.location = request.location;
    return choice;
}

SaveOutcome RepositoryClient::saveObject(const QString &location, const QString &folder,
                                         const QString &extension, const QString &objectName,
                                         const QString &documentText)
{
    Prompter &prompter = m_session.prompter();
    // An empty reply with the incoming location, which SaveOutcome::stored reads as not stored.
    const SaveOutcome nothingSaved{{}, location};
    if (objectName.isEmpty()) {
        prompter.info(enterFilename);
        return nothingSaved;
    }
    // This check runs before any dialog or gateway call. When findTagInValue returns something,
    // its message is shown as an error and nothing is sent.
    if (const auto tagged = findTagInValue(documentText)) {
        prompter.error(tagInValueMessage(*tagged));
        return nothingSaved;
    }
    const QString chosen = m_dialogs.chooseSaveLocation(location);
    if (chosen.isEmpty())
        return nothingSaved;

    const QString fileName = repositoryFileName(objectName, extension);
    const QString tag = locationTag(m_session.account().gvClient, chosen);
    const gateway::Endpoint endpoint = m_session.gatewayEndpoint();
    // The check reply is '~'-separated: field 1 is logged, and field 3 is read as the creator when
    // the file exists.
    const QString check = gateway::fileCheck(m_session.transport(), endpoint, chosen, folder, fileName).text;
    const QStringList fields = format::splitStrict(check, u'~');
    m_session.log(QStringLiteral("FILE - Check"), field(fields, 1));

    bool go = false;
    // A substring match: any check reply containing "exist" counts as an existing file.
    if (check.contains(QStringLiteral("exist"))) {
        const QString creator = field(fields, 3);
        // A file created by someone else is never replaced. This refusal returns the chosen
        // location, unlike the cancel paths.
        if (!sameEmail(creator, m_session.account().gvEmail)) {
            prompter.info(QStringLiteral("File \"") + fileName +
                          QStringLiteral("\" already exist.\r\nCreated by ") + creator);
            return {{}, chosen};
        }
        go = prompter.confirm(tag + u'\r' + QStringLiteral("File \"") + fileName +
                              QStringLiteral("\" already Exists..") + u'\r' +
                              QStringLiteral("Do you want replace ?"));
    } else {
        go = prompter.confirm(tag + u'\r' + QStringLiteral("Save a new File \"") + fileName +
                              QStringLiteral("\" ?"));
    }
    // Declining returns the original location, not the chosen one.
    if (!go)
        return nothingSaved;

    const QString reply =
        gateway::fileUpload(m_session.transport(), endpoint, chosen, folder, fileName, documentText).text;
    m_session.log(QStringLiteral("FILE - Upload"), reply);
    // The raw reply is shown whatever it says; success is judged afterwards by uploadStored.
    prompter.info(reply);
    return {reply, chosen};
}

QString RepositoryClient::deleteObject(const QString &location, const QString &folder,
                                       const QString &extension, const QString &objectName)
{
    Prompter &prompter = m_session.prompter();
    if (objectName.isEmpty()) {
        prompter.info(enterFilename);
        return {};
    }
    const QString fileName = repositoryFileName(objectName, extension);
    const QString tag = locationTag(m_session.account().gvClient, location);
    const gateway::Endpoint endpoint = m_session.gatewayEndpoint();
    const QString check =
        gateway::fileCheck(m_session.transport(), endpoint, location, folder, fileName).text;
    m_session.log(QStringLiteral("FILE - Check"), check);
    // When the file does not exist, the flow ends silently with only the check logged.
    if (!check.contains(QStringLiteral("exist")))
        return {};
    if (!prompter.confirm(tag + u'\r' + QStringLiteral("File \"") + fileName +
                          QStringLiteral("\" is Exists..") + u'\r' + QStringLiteral("Do you want delete ?")))
        return {};
    const QString reply =
        gateway::fileDelete(m_session.transport(), endpoint, location, folder, fileName).text;
    m_session.log(QStringLiteral("FILE - Deleted"), reply);
    prompter.info(reply);
    return reply;
}

QString RepositoryClient::downloadObject(const QString &location, const QString &folder,
                                         const QString &fileName)
{
    // No checks, prompts or logging; the reply text is returned as it arrives.
    return gateway::fileDownload(m_session.transport(), m_session.gatewayEndpoint(), location, folder,
                                 fileName)
        .text;
}

} // namespace kivo::repository
