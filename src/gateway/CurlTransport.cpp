/*
 * Sends one HTTP POST through a libcurl easy handle and blocks until it ends. Cancellation before
 * the start, a handle or header-list allocation failure, a libcurl error or an abort by the cancel
 * callback all become a TransportFailed reply with a message. Otherwise the reply is Ok and
 * carries the body, the HTTP code and the content type. Per-request time-outs win over m_defaults.
 * The handle and header list are owned by unique_ptrs, so each return path frees them.
 */
#include "src/gateway/CurlTransport.h"

#include <curl/curl.h>

#include <memory>

namespace kivo::gateway {

namespace {

struct EasyDeleter
{
    void operator()(CURL *handle) const { curl_easy_cleanup(handle); }
};
struct ListDeleter
{
    void operator()(curl_slist *list) const { curl_slist_free_all(list); }
};

// Returning the full byte count tells libcurl every byte was taken; libcurl treats any other value
// as a failed transfer.
size_t appendBody(char *data, size_t size, size_t count, void *target)
{
    static_cast<QByteArray *>(target)->append(data, qsizetype(size * count));
    return size * count;
}

// libcurl asks about once a second while a transfer idles, and more often while data flows:
// a cancelled request ends within about a second whatever its time-outs.
int abortWhenCancelled(void *token, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<const CancelToken *>(token)->isCancelled() ? 1 : 0;
}

HttpReply failure(const QString &error)
{
    HttpReply reply;
    reply.status = HttpStatus::TransportFailed;
    reply.error = error;
    return reply;
}

} // namespace

HttpReply CurlTransport::post(const HttpRequest &request)
{
    if (request.cancel.isCancelled())
        return failure(QStringLiteral("Cancelled"));
    std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
    if (!curl)
        return failure(QStringLiteral("Could not create an HTTP client"));
    CURL *h = curl.get();

    const QByteArray url = request.url.toUtf8();
    curl_slist *list = nullptr;
    // When curl_slist_append fails, the list built so far is kept, so the headers owner below
    // still frees it.
    auto addHeader = [&list](const QByteArray &line) {
        curl_slist *grown = curl_slist_append(list, line.constData());
        if (grown)
            list = grown;
        return grown != nullptr;
    };
    bool added = true;
    for (const auto &[name, value] : request.headers)
        added = added && addHeader(name + ": " + value);
    // libcurl would otherwise add "Expect: 100-continue" to large bodies and wait for it.
    added = added && addHeader("Expect:");
    std::unique_ptr<curl_slist, ListDeleter> headers(list);
    if (!added)
        return failure(QStringLiteral("Out of memory"));

    HttpReply reply;
    // The buffer is zeroed so that an empty message can be told apart at the error branch.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    // This keeps libcurl from using signals, which matters when post runs on threads other than
    // the main one.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    // The body must stay alive until curl_easy_perform returns: libcurl does not copy it.
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.constData());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &reply.body);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    // A request value of 0 or less falls back to the default. For example, 0 gives 15000 ms with
    // Defaults, and a default of 0 leaves the option unset.
    const int connectMs = request.connectTimeoutMs > 0 ? request.connectTimeoutMs : m_defaults.connectMs;
    const int totalMs = request.totalTimeoutMs > 0 ? request.totalTimeoutMs : m_defaults.totalMs;
    if (connectMs > 0)
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(connectMs));
    if (totalMs > 0)
        curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, long(totalMs));

    if (request.cancel.canBeCancelled()) {
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, abortWhenCancelled);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, &request.cancel);
        // Progress callbacks are off unless NOPROGRESS is cleared, so this line is what makes
        // abortWhenCancelled run.
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    }

    const CURLcode rc = curl_easy_perform(h);
    if (rc == CURLE_ABORTED_BY_CALLBACK)
        return failure(QStringLiteral("Cancelled"));
    if (rc != CURLE_OK) {
        const QString detail = errorBuffer[0] ? QString::fromLocal8Bit(errorBuffer)
                                              : QString::fromLatin1(curl_easy_strerror(rc));
        return failure(detail);
    }
    reply.status = HttpStatus::Ok;
    // Any status the server sent, such as 404 or 500, still gives an Ok reply, and callers read
    // httpCode.
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &reply.httpCode);
    char *contentType = nullptr;
    // contentType stays null when the server sent no Content-Type, so reply.contentType is left as
    // it was.
    if (curl_easy_getinfo(h, CURLINFO_CONTENT_TYPE, &contentType) == CURLE_OK && contentType)
        reply.contentType = QByteArray(contentType);
    return reply;
}

} // namespace kivo::gateway
