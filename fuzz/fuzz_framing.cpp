// The gateway's reading of what a sender controls: the request body's framing line and
// payload lines, and the Basic authorization header. The payload read line by line agrees
// with the payload split at once; a body or header written the way the client writes it
// reads back as written.
#include "fuzz/FuzzInput.h"
#include "server/core/Framing.h"

using namespace kivo::server;

namespace {

void checkFraming(const QByteArray &body)
{
    const FramingResult result = parseFraming(body);
    KIVO_FUZZ_CHECK(result.request.has_value() == result.error.isEmpty());
    if (!result.request)
        return;
    const FramedRequest &request = *result.request;
    KIVO_FUZZ_CHECK(isValidClientName(request.argument));
    KIVO_FUZZ_CHECK(body.startsWith(
        (QStringLiteral("qor_data/") + request.operation + u'/' + request.argument).toUtf8()));
    const QStringList lines = request.payloadLines();
    qsizetype offset = request.payloadStart;
    for (int i = 0; i < lines.size(); ++i) {
        KIVO_FUZZ_CHECK(request.payloadLine(i) == lines.at(i));
        KIVO_FUZZ_CHECK(request.lineOffset(i) >= offset);
        offset = request.lineOffset(i);
    }
    KIVO_FUZZ_CHECK(request.payloadLine(int(lines.size())).isEmpty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray raw(reinterpret_cast<const char *>(data), qsizetype(size));
    checkFraming(raw);
    (void)parseBasicAuthorization(raw);

    // The same bytes as the payload of a well-framed body, and as user and password.
    const QByteArray body = "qor_data/qor_file_list-private/ACME_01\r\n" + raw;
    const FramingResult framed = parseFraming(body);
    KIVO_FUZZ_CHECK(framed.request && framed.request->operation == u"qor_file_list-private" &&
                    framed.request->argument == u"ACME_01" && framed.request->payload() == raw);
    checkFraming(body);

    const QString text = QString::fromUtf8(raw);
    const qsizetype colon = text.indexOf(u':');
    const QString user = colon < 0 ? text : text.left(colon);
    const QString password = colon < 0 ? QString() : text.mid(colon + 1);
    const auto credentials = parseBasicAuthorization("Basic " + (user + u':' + password).toUtf8().toBase64());
    KIVO_FUZZ_CHECK(credentials && credentials->user == user && credentials->password == password);
    return 0;
}
