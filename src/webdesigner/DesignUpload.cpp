/*
 * Builds the design ID and framework addresses that the designer's uploads use, and reads a
 * downloaded ABAP source document for the source upload. readSourceReport checks in turn that the
 * text is a source-kind document, that it loads undamaged with content, and that access is not
 * locked by protection. The first check that fails returns no report and a message.
 */
#include "src/webdesigner/DesignUpload.h"

#include "src/format/DocumentValues.h"
#include "src/repository/AbapSourceDocument.h"
#include "src/repository/AccessRules.h"
#include "src/repository/Document.h"
#include "src/repository/EditorBase.h"

namespace kivo::webdesigner {

QString designId(const QString &email, const QString &designName)
{
    return format::encodeBase64Line(email + u'_' + designName);
}

QString writeFilePage(const QString &frameworkUrl)
{
    return frameworkUrl + QStringLiteral("lib/write_file_model.php");
}

QString testRunAddress(const QString &frameworkUrl, const QString &clientFolder, const QString &id)
{
    return frameworkUrl + QStringLiteral("?id=") + clientFolder + u'/' + id;
}

bool uploadFailed(const QString &reply)
{
    // Any reply containing "failed" anywhere counts as refused, and the match is case-sensitive.
    return reply.contains(QStringLiteral("failed"));
}

SourceReportReading readSourceReport(const QString &downloaded, const QString &location, const QString &email,
                                     const QString &client)
{
    const EditorKind kind = editorKind(repository::DocumentKindId::SapSource);
    if (!repository::isDocumentOfKind(downloaded, kind.tag))
        return {std::nullopt, repository::noDocumentMessage(kind.emptyFileMessage, downloaded)};
    const auto loaded = repository::AbapSourceDocument::loadData(downloaded, {location, false});
    if (loaded.damaged() || !loaded.content)
        return {std::nullopt, repository::damagedDocumentMessage};
    const repository::AccessDecision access = repository::decideAccess(
        {email, loaded.attributes.createdBy, client, location, loaded.attributes.protect});
    if (access.lockedByProtect)
        return {std::nullopt, QStringLiteral("The ABAP source is protected by its creator.")};
    // Source and selection page are trimmed of surrounding white space before they are sent.
    return {SourceReport{loaded.content->source.trimmed(), loaded.content->selectionPage.trimmed()}, {}};
}

} // namespace kivo::webdesigner
