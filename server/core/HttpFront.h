#pragma once

#include <QString>

#include <memory>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace kivo::server {

class GatewayServer;

// cpp-httplib in front of a GatewayServer: the three gateway ports and the site port of the
// bind address, each served by its own thread pool.
class HttpFront final
{
public:
    explicit HttpFront(GatewayServer &gateway);
    ~HttpFront();

    bool start(QString *error);
    void stop();

private:
    void setUpGatewayPort(httplib::Server &server, int which);
    void setUpSite(httplib::Server &server);
    void setUpCommon(httplib::Server &server);

    GatewayServer &m_gateway;
    std::vector<std::unique_ptr<httplib::Server>> m_servers;
    std::vector<std::thread> m_threads;
};

} // namespace kivo::server
