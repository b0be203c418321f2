#pragma once

#include "src/gateway/Transport.h"

#include <QList>
#include <QMutex>
#include <QQueue>
#include <QWaitCondition>

namespace kivo::test {

// Captures every request byte for byte and answers from a queue of scripted replies
// (default: an empty 200 reply). Thread-safe, so worker-thread callers can use it.
class FakeTransport final : public gateway::Transport
{
public:
    gateway::HttpReply post(const gateway::HttpRequest &request) override
    {
        QMutexLocker lock(&m_mutex);
        requests << request;
        while (m_holding) {
            ++m_held;
            m_changed.wakeAll();
            m_changed.wait(&m_mutex);
            --m_held;
        }
        if (!replies.isEmpty())
            return replies.dequeue();
        gateway::HttpReply reply;
        reply.status = gateway::HttpStatus::Ok;
        reply.httpCode = 200;
        reply.body = defaultBody;
        return reply;
    }

    void replyWith(const QByteArray &body, const QByteArray &contentType = {})
    {
        gateway::HttpReply reply;
        reply.status = gateway::HttpStatus::Ok;
        reply.httpCode = 200;
        reply.body = body;
        reply.contentType = contentType;
        replies << reply;
    }
    // An HTTP error status with its page, e.g. a web site's 404.
    void replyWithStatus(long httpCode, const QByteArray &body, const QByteArray &contentType = "text/html")
    {
        replyWith(body, contentType);
        replies.last().httpCode = httpCode;
    }
    void failNext(const QString &error = QStringLiteral("Could not connect"))
    {
        gateway::HttpReply reply;
        reply.status = gateway::HttpStatus::TransportFailed;
        reply.error = error;
        replies << reply;
    }

    // A gateway that has not answered yet: from hold() on, requests wait in post() (already in
    // `requests`) until release().
    void hold()
    {
        QMutexLocker lock(&m_mutex);
        m_holding = true;
    }
    // Blocks until a request is held.
    void waitUntilHeld()
    {
        QMutexLocker lock(&m_mutex);
        while (m_held == 0)
            m_changed.wait(&m_mutex);
    }
    void release()
    {
        QMutexLocker lock(&m_mutex);
        m_holding = false;
        m_changed.wakeAll();
    }

    QByteArray header(int index, const QByteArray &name) const
    {
        for (const auto &h : requests.at(index).headers)
            if (h.first.compare(name, Qt::CaseInsensitive) == 0)
                return h.second;
        return {};
    }

    QList<gateway::HttpRequest> requests;
    QQueue<gateway::HttpReply> replies;
    QByteArray defaultBody;

private:
    QMutex m_mutex;
    QWaitCondition m_changed;
    bool m_holding = false;
    int m_held = 0;
};

} // namespace kivo::test
