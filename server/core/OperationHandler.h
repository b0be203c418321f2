#pragma once

#include "server/core/HttpMessage.h"

#include <QString>
#include <QStringList>

namespace kivo::server {

// One authenticated gateway request, already unframed: "qor_data/<operation>/<argument>"
// on the first line, the payload after it. The account has been checked (Basic auth) and
// the argument's client matches the account's client before a handler sees it.
struct OperationRequest
{
    QString operation;        // e.g. "sap_logon", "qor_file_list-private"
    QString argument;         // the client named in the framing line
    QString accountEmail;     // the authenticated account
    QString accountClient;    // its client
    QString payloadText;      // everything after the first CR LF, as sent
    QStringList payloadLines; // payloadText split at CR LF
};

// A reply as a handler gives it: the whole text, or, for a reply that may be too large to
// hold, a producer that writes it as UTF-8 text piece by piece after the handler returned.
struct OperationReply
{
    QString text;
    ReplyProducer stream = {};
};

// A service behind one of the gateway ports. Returns the reply text; never throws for bad
// input: a clear error text is the answer.
class OperationHandler
{
public:
    virtual ~OperationHandler() = default;
    virtual bool handles(const QString &operation) const = 0;
    // The whole reply text.
    virtual QString handle(const OperationRequest &request) = 0;
    // What the gateway sends: handlers whose replies can grow large stream them.
    virtual OperationReply reply(const OperationRequest &request) { return {handle(request)}; }
};

} // namespace kivo::server
