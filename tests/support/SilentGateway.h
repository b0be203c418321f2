#pragma once

// A gateway that takes every connection and never answers: the request a screen sends to it
// hangs until the screen stops waiting. Listens on `address`:`port` (a loopback address of the
// test's own); connections are taken from the queue by accepted(), which a test polls.
#include "src/gateway/CurlTransport.h"
#include "src/session/Session.h"
#include "tests/support/FixedClock.h"
#include "tests/support/ScriptedPrompter.h"

#include <QCoreApplication>
#include <QList>
#include <QPushButton>
#include <QString>
#include <QTest>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kivo::test {

class SilentGateway
{
public:
    SilentGateway(const QString &address, quint16 port)
        : m_host(address)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        const int on = 1;
        ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in where{};
        where.sin_family = AF_INET;
        where.sin_port = htons(port);
        ::inet_pton(AF_INET, address.toLatin1().constData(), &where.sin_addr);
        m_listening = m_listener >= 0 &&
                      ::bind(m_listener, reinterpret_cast<sockaddr *>(&where), sizeof where) == 0 &&
                      ::listen(m_listener, 16) == 0;
    }
    ~SilentGateway()
    {
        for (int c : std::as_const(m_connections))
            ::close(c);
        if (m_listener >= 0)
            ::close(m_listener);
    }
    SilentGateway(const SilentGateway &) = delete;
    SilentGateway &operator=(const SilentGateway &) = delete;

    bool listening() const { return m_listening; }
    QString host() const { return m_host; }
    // Connections taken so far; each stays open and unanswered.
    int accepted()
    {
        for (int c; (c = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;)
            m_connections << c;
        return int(m_connections.size());
    }

private:
    QString m_host;
    int m_listener = -1;
    bool m_listening = false;
    QList<int> m_connections;
};

// A session whose requests really go out (libcurl), to a silent gateway on `address`:`port`.
struct SilentGatewaySession
{
    SilentGatewaySession(const QString &address, quint16 port)
        : gateway(address, port)
    {
    }

    // The request reached the gateway, which holds it.
    bool requestHangs()
    {
        return QTest::qWaitFor([this] { return gateway.accepted() == 1; }, 10000);
    }
    // "Cancel" on `window` stops the wait: the request ends and nothing is shown for it.
    void stopWaiting(QWidget *window)
    {
        auto *stop = window->findChild<QPushButton *>(QStringLiteral("bCancelRequest"));
        ASSERT_NE(stop, nullptr);
        ASSERT_TRUE(stop->isVisible());
        const qsizetype messages = prompter.messages.size();
        QTest::mouseClick(stop, Qt::LeftButton);
        EXPECT_FALSE(stop->isVisible());
        EXPECT_TRUE(session.tasks().waitForIdle(10000)) << "the stopped request ends";
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(prompter.messages.size(), messages);
    }

    SilentGateway gateway;
    gateway::CurlTransport transport;
    ScriptedPrompter prompter;
    FixedClock clock;
    Session session{transport, prompter, clock};
};

} // namespace kivo::test
