/*
 * Serves HTTP/1.1 on one or more ports with Boost.Beast. Each port's acceptor hands sockets to a
 * Connection, which reads a request under header, body and keep-alive deadlines, applies the
 * connection, body-memory and queue limits, and posts the request to that port's worker pool. The
 * handler's reply either returns to the connection's strand to be written whole, or its producer
 * runs on the worker and feeds pieces through a bounded window. start must succeed before anything
 * is served. stop closes the acceptors, stops the io_context and joins the network threads, then
 * the workers.
 */
#include "server/core/HttpFront.h"

#include "server/core/Framing.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http.hpp>

#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>
#include <unordered_map>

namespace kivo::server {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

namespace {

// A message body kept in one QByteArray: the bytes read from the socket are the bytes the
// handler gets, and a reply is written from the handler's bytes, without further copies.
struct ByteArrayBody
{
    using value_type = QByteArray;

    // Beast takes the Content-Length that prepare_payload sets from this.
    static std::uint64_t size(const value_type &body) { return static_cast<std::uint64_t>(body.size()); }

    class reader
    {
    public:
        template <bool isRequest, class Fields>
        reader(http::header<isRequest, Fields> &, value_type &body)
            : m_body(body)
        {
        }
        // The parser has checked a declared length against the body limit by now.
        void init(const boost::optional<std::uint64_t> &length, beast::error_code &ec)
        {
            // Reserving the declared length avoids regrowing the array as data arrives. A chunked
            // body has no length and grows by append.
            if (length)
                m_body.reserve(static_cast<qsizetype>(*length));
            ec = {};
        }
        template <class ConstBufferSequence>
        std::size_t put(const ConstBufferSequence &buffers, beast::error_code &ec)
        {
            std::size_t taken = 0;
            // Every buffer is appended and reported as taken, so the parser never offers the same
            // bytes again.
            for (auto it = net::buffer_sequence_begin(buffers); it != net::buffer_sequence_end(buffers);
                 ++it) {
                const net::const_buffer buffer = *it;
                m_body.append(static_cast<const char *>(buffer.data()),
                              static_cast<qsizetype>(buffer.size()));
                taken += buffer.size();
            }
            ec = {};
            return taken;
        }
        void finish(beast::error_code &ec) { ec = {}; }

    private:
        value_type &m_body;
    };

    class writer
    {
    public:
        using const_buffers_type = net::const_buffer;

        template <bool isRequest, class Fields>
        writer(const http::header<isRequest, Fields> &, const value_type &body)
            : m_body(body)
        {
        }
        void init(beast::error_code &ec) { ec = {}; }
        boost::optional<std::pair<const_buffers_type, bool>> get(beast::error_code &ec)
        {
            ec = {};
            // An empty body gives no buffer. Otherwise the whole array goes out as one buffer,
            // with false meaning nothing more follows.
            if (m_body.isEmpty())
                return boost::none;
            return {{const_buffers_type(m_body.constData(), static_cast<std::size_t>(m_body.size())), false}};
        }

    private:
        const value_type &m_body;
    };
};

using RequestParser = http::request_parser<ByteArrayBody>;
using Response = http::response<ByteArrayBody>;

// Beast's read does not send this interim reply, so onHeader writes it by hand.
constexpr char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
constexpr std::chrono::milliseconds kLingerTime{2000};
// How much of a streamed reply may wait unsent before its producer has to wait.
constexpr qsizetype kStreamWindowBytes = 4 * 1024 * 1024;
// How often a producer that waits for the peer looks whether the server stops.
constexpr std::chrono::milliseconds kStreamStopCheck{100};

std::chrono::milliseconds transferTime(qsizetype bytes, const HttpLimits &limits)
{
    // The fixed body timeout plus the time needed at the slowest accepted rate. For example,
    // 1,000,000 bytes at 50,000 bytes per second adds 20 s. The max keeps a zero rate from
    // dividing by zero.
    return limits.bodyTimeout +
           std::chrono::milliseconds(bytes * 1000 / std::max<qsizetype>(1, limits.slowestBytesPerSecond));
}

std::vector<std::string> tokens(beast::string_view value)
{
    // Splits at commas, drops spaces and tabs, and lower-cases the rest. "gzip, Chunked" gives
    // "gzip" and "chunked", and an empty value gives one empty token.
    std::vector<std::string> list;
    std::string token;
    for (const char c : value) {
        if (c == ',') {
            list.push_back(token);
            token.clear();
        } else if (c != ' ' && c != '\t') {
            token += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    list.push_back(token);
    return list;
}

// Request bodies are taken as sent: a compressed body could unpack far beyond the limit.
QString refusedCoding(const RequestParser::value_type &request)
{
    for (const std::string &coding : tokens(request[http::field::content_encoding])) {
        // Empty tokens and identity pass, so a request without Content-Encoding is accepted.
        if (!coding.empty() && coding != "identity")
            return QStringLiteral("compressed request bodies are not accepted (Content-Encoding %1)")
                .arg(QString::fromStdString(coding));
    }
    // A missing header would give one empty token, which the loop below refuses, so its absence is
    // checked first.
    if (request.count(http::field::transfer_encoding) == 0)
        return {};
    // Any coding but chunked is refused, including gzip listed alongside chunked.
    for (const std::string &coding : tokens(request[http::field::transfer_encoding])) {
        if (coding != "chunked")
            return QStringLiteral("transfer coding %1 is not accepted").arg(QString::fromStdString(coding));
    }
    return {};
}

bool isParseError(const beast::error_code &ec)
{
    // All Beast HTTP errors share one category, picked here through bad_method. The two excluded
    // errors mean the peer stopped early, and such a peer gets no reply.
    return ec.category() == http::make_error_code(http::error::bad_method).category() &&
           ec != http::error::end_of_stream && ec != http::error::partial_message;
}

int connectionCeiling(const HttpLimits &limits)
{
    // An explicit maximum wins. Otherwise the ceiling follows the soft open-file limit: 1024 gives
    // 768, 200 gives the floor of 64, and an unreadable or unlimited soft limit gives 4096.
    if (limits.maxConnections > 0)
        return limits.maxConnections;
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur == RLIM_INFINITY)
        return 4096;
    // Leave room for the files, databases and engine pipes the handlers open.
    return std::max(64, static_cast<int>(files.rlim_cur) - 256);
}

// A handler's extra fields; ones that could split the header (CR, LF) are left out.
template <class Message> void setHeaders(Message &message, const HttpResponse &response)
{
    for (const auto &[name, value] : response.headers) {
        if (name.contains('\r') || name.contains('\n') || value.contains('\r') || value.contains('\n'))
            continue;
        message.insert(beast::string_view(name.constData(), static_cast<std::size_t>(name.size())),
                       beast::string_view(value.constData(), static_cast<std::size_t>(value.size())));
    }
}

} // namespace

struct HttpFront::Impl
{
    // One listening port: its endpoint and handler, its acceptor, the timer that retries a failed
    // accept, and its worker pool. queued counts requests posted to those workers whose handlers
    // have not yet returned.
    struct Port
    {
        HttpEndpoint endpoint;
        std::unique_ptr<tcp::acceptor> acceptor;
        std::unique_ptr<net::steady_timer> retry;
        std::unique_ptr<net::thread_pool> workers;
        std::atomic<int> queued{0};
    };

    class Connection;
    class StreamSink;

    Impl(QString bind, std::vector<HttpEndpoint> endpoints, HttpLimits httpLimits)
        : bindAddress(std::move(bind))
        , limits(httpLimits)
        , ceiling(connectionCeiling(httpLimits))
    {
        // Ports are held by pointer, so the references that callbacks and connections keep to them
        // stay valid as the vector grows.
        for (HttpEndpoint &endpoint : endpoints) {
            auto port = std::make_unique<Port>();
            port->endpoint = std::move(endpoint);
            ports.push_back(std::move(port));
        }
    }

    bool admit(const std::string &peer)
    {
        std::lock_guard lock(countMutex);
        // operator[] creates a zero entry for a new address. A refusal of that address erases it
        // again, so refused peers leave no entries behind.
        int &count = perAddress[peer];
        // A connection is refused when its address's share or the server-wide ceiling is reached.
        // With a per-address maximum of 8, the ninth connection from one address is refused.
        if (count >= limits.maxConnectionsPerAddress || total >= ceiling) {
            if (count == 0)
                perAddress.erase(peer);
            return false;
        }
        ++count;
        ++total;
        return true;
    }

    void release(const std::string &peer)
    {
        std::lock_guard lock(countMutex);
        const auto it = perAddress.find(peer);
        // An entry is erased at zero, so the map holds only addresses with live connections.
        if (it != perAddress.end() && --it->second <= 0)
            perAddress.erase(it);
        --total;
    }

    bool reserveBody(qsizetype bytes)
    {
        // On failure, compare_exchange_weak reloads now, so the limit is checked again against the
        // latest total before the next try.
        qsizetype now = bodyBytesInFlight.load();
        do {
            if (now + bytes > limits.maxBodyBytesInFlight)
                return false;
        } while (!bodyBytesInFlight.compare_exchange_weak(now, now + bytes));
        return true;
    }

    void accept(Port &port);
    void accepted(Port &port, tcp::socket socket);

    const QString bindAddress;
    const HttpLimits limits;
    const int ceiling;
    std::mutex countMutex;
    std::unordered_map<std::string, int> perAddress;
    int total = 0;
    // The sum of body sizes reserved by connections whose bodies are being read or handled, kept
    // under maxBodyBytesInFlight.
    std::atomic<qsizetype> bodyBytesInFlight{0};
    std::atomic<bool> stopping{false}; // producers of streamed replies give up
    // Declared after the counts: connections that die with the context still release theirs.
    net::io_context io;
    std::optional<net::executor_work_guard<net::io_context::executor_type>> work;
    std::vector<std::unique_ptr<Port>> ports;
    std::vector<std::thread> threads;
};

// One client connection: reads a request within its deadlines, hands it to the port's
// workers, writes the reply and waits for the next request on a kept-alive connection.
// Everything but the handler runs on the connection's strand.
class HttpFront::Impl::Connection : public std::enable_shared_from_this<Connection>
{
public:
    // This is the buffer's maximum size: a header at maxHeaderBytes plus 64 KiB. Going past it
    // gives buffer_overflow, which onHeader answers like an oversized header.
    Connection(Impl &front, Port &port, tcp::socket socket, std::string peer, bool counted)
        : m_front(front)
        , m_port(port)
        , m_stream(std::move(socket))
        , m_buffer(static_cast<std::size_t>(front.limits.maxHeaderBytes) + 64 * 1024)
        , m_peer(std::move(peer))
        , m_counted(counted)
    {
    }

    // Runs once nothing holds a shared pointer any more. It returns any body reservation and the
    // connection's slot.
    ~Connection()
    {
        releaseBody();
        if (m_counted)
            m_front.release(m_peer);
    }

    void start()
    {
        // A connection over the limits is still answered with a 503, so the client sees why
        // instead of a bare reset.
        if (m_counted)
            readHeader(true);
        else
            refuse(503, QStringLiteral("too many connections from your address; retry later"));
    }

private:
    friend class StreamSink;

    const HttpLimits &limits() const { return m_front.limits; }

    void readHeader(bool first)
    {
        // A Beast parser serves one message only, and its limits must be set before the header is
        // read, so each request gets a fresh one.
        m_parser.emplace();
        m_parser->header_limit(static_cast<std::uint32_t>(limits().maxHeaderBytes));
        m_parser->body_limit(static_cast<std::uint64_t>(limits().maxBodyBytes));
        // The idle wait between kept-alive requests gets the keep-alive timeout instead of the
        // header timeout.
        m_stream.expires_after(first ? limits().headerTimeout : limits().keepAliveTimeout);
        http::async_read_header(
            m_stream, m_buffer, *m_parser,
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onHeader(ec); });
    }

    void onHeader(const beast::error_code &ec)
    {
        if (ec == http::error::body_limit)
            return refuse(413, tooLarge());
        if (ec == http::error::header_limit || ec == http::error::buffer_overflow)
            return refuse(431, QStringLiteral("request header too large"));
        if (isParseError(ec))
            return refuse(400, QStringLiteral("bad request"));
        if (ec)
            return close(); // closed, reset or too slow: nobody to answer

        const auto &request = m_parser->get();
        if (const QString refusal = refusedCoding(request); !refusal.isEmpty())
            return refuse(request[http::field::content_encoding].empty() ? 501 : 415, refusal);
        // A body still to be read is charged against the shared budget before any of it is taken.
        // The charge is its declared length, or the full body limit for a chunked body.
        if (!m_parser->is_done()) {
            const auto declared = m_parser->content_length();
            const qsizetype expected = declared ? static_cast<qsizetype>(*declared) : limits().maxBodyBytes;
            if (!m_front.reserveBody(expected))
                return refuse(503, QStringLiteral("the gateway is busy; retry later"));
            m_reservedBody = expected;
        }
        // Only a client that asked for 100 Continue and still has a body to send gets one.
        if (beast::iequals(request[http::field::expect], "100-continue") && !m_parser->is_done()) {
            m_stream.expires_after(limits().headerTimeout);
            net::async_write(m_stream, net::buffer(kContinue, sizeof kContinue - 1),
                             [self = shared_from_this()](beast::error_code error, std::size_t) {
                                 if (error)
                                     return self->close();
                                 self->readBody();
                             });
            return;
        }
        readBody();
    }

    void readBody()
    {
        if (m_parser->is_done())
            return dispatch();
        // The deadline scales with the reservation, so a chunked body gets the time for the full
        // body limit.
        m_stream.expires_after(transferTime(m_reservedBody, limits()));
        http::async_read(m_stream, m_buffer, *m_parser,
                         [self = shared_from_this()](beast::error_code ec, std::size_t) {
                             if (ec == http::error::body_limit)
                                 return self->refuse(413, self->tooLarge());
                             if (isParseError(ec))
                                 return self->refuse(400, QStringLiteral("bad request"));
                             if (ec)
                                 return self->close();
                             self->dispatch();
                         });
    }

    void dispatch()
    {
        m_stream.expires_never();
        auto message = m_parser->release();
        m_parser.reset();
        // Keep-alive ends when the client asks or at the request limit. With a maximum of 100, the
        // 100th reply closes the connection.
        m_keepAlive = message.keep_alive() && ++m_served < limits().maxRequestsPerConnection;
        m_head = message.method() == http::verb::head;
        // A full port answers 503 here on the strand, without touching its workers.
        if (m_port.queued.load() >= limits().maxQueuedPerPort) {
            releaseBody();
            return write({503, "text/plain; charset=utf-8",
                          errorText(QStringLiteral("the gateway is busy; retry later")).toUtf8()});
        }
        HttpRequest request;
        request.method = std::string(message.method_string());
        request.target = std::string(message.target());
        request.authorization = QByteArray::fromStdString(std::string(message[http::field::authorization]));
        request.host = QByteArray::fromStdString(std::string(message[http::field::host]));
        request.cookie = QByteArray::fromStdString(std::string(message[http::field::cookie]));
        request.peer = QString::fromStdString(m_peer);
        request.body = std::move(message.body());
        // Set before the handler runs, because streamHead and bodyPiece read it from the worker.
        m_chunked = message.version() >= 11;
        m_streamEnded = false;
        m_streamFailed = false;
        ++m_port.queued;
        // The shared pointer in the job keeps the connection alive while the handler runs.
        net::post(*m_port.workers, [self = shared_from_this(), request = std::move(request)]() mutable {
            HttpResponse response;
            {
                // The body dies with the handler's work, before the reply is written.
                HttpRequest owned = std::move(request);
                try {
                    response = self->m_port.endpoint.handler(std::move(owned));
                } catch (...) {
                    response = {500, "text/plain; charset=utf-8",
                                errorText(QStringLiteral("internal error")).toUtf8()};
                }
            }
            // The queue slot and the body reservation are returned as soon as the handler returns,
            // before any reply bytes move.
            --self->m_port.queued;
            self->releaseBody();
            // A HEAD request never runs the producer. It gets an ordinary reply, and write clears
            // its body.
            if (response.stream && !self->m_head)
                return self->produceStream(std::move(response));
            response.stream = nullptr;
            // The write is posted to the strand, where every socket operation of this connection
            // runs.
            net::post(self->m_stream.get_executor(),
                      [self, response = std::move(response)]() mutable { self->write(std::move(response)); });
        });
    }

    // On the worker: sends the head of a streamed reply, runs its producer and ends the body.
    void produceStream(HttpResponse response);

    // A piece of a streamed reply as it goes on the wire: chunk size line, bytes, line end.
    struct Piece
    {
        QByteArray head;
        QByteArray body;
        QByteArray tail;
        qsizetype counted = 0; // what the producer's window holds of it
    };

    // Worker side of a streamed reply: queues a piece on the strand, waiting while the window
    // is full. False once the reply cannot reach the peer any more.
    bool sendPiece(Piece piece)
    {
        {
            std::unique_lock lock(m_streamMutex);
            // A piece waits only if something is unsent and it would take the total over the
            // window. A piece larger than the window still goes once the queue is empty: with 3
            // MiB unsent a 2 MiB piece waits, with nothing unsent it goes.
            while (!m_streamBroken && m_unsent > 0 && m_unsent + piece.counted > kStreamWindowBytes) {
                // This is checked at each wake-up, at least every kStreamStopCheck, so a peer that
                // reads nothing cannot hold up stop.
                if (m_front.stopping.load()) {
                    m_streamBroken = true;
                    break;
                }
                m_streamDrained.wait_for(lock, kStreamStopCheck);
            }
            if (m_streamBroken)
                return false;
            // Counted before posting, so the window holds the piece while it waits in m_outgoing.
            m_unsent += piece.counted;
        }
        net::post(m_stream.get_executor(), [self = shared_from_this(), piece = std::move(piece)]() mutable {
            self->m_outgoing.push_back(std::move(piece));
            // A new write chain starts only when none is running; otherwise the running chain
            // takes this piece after the earlier ones.
            if (!self->m_writingPiece)
                self->writeNextPiece();
        });
        return true;
    }

    // Only the status line and fields are rendered to text, since the body follows in pieces. No
    // Content-Length is set, and chunked adds Transfer-Encoding.
    QByteArray streamHead(const HttpResponse &response) const
    {
        http::response<http::empty_body> head;
        head.version(11);
        head.result(static_cast<unsigned>(response.status));
        head.set(http::field::content_type,
                 beast::string_view(response.contentType.constData(),
                                    static_cast<std::size_t>(response.contentType.size())));
        setHeaders(head, response);
        // Without chunked coding the end of the connection is the end of the body.
        head.keep_alive(m_keepAlive && m_chunked);
        if (m_chunked)
            head.chunked(true);
        std::ostringstream text;
        text << head.base();
        return QByteArray::fromStdString(text.str());
    }

    Piece bodyPiece(QByteArray bytes) const
    {
        Piece piece;
        piece.counted = bytes.size();
        if (m_chunked) {
            // The chunk size is written in hexadecimal: 300 bytes give "12c" CR LF. On HTTP/1.0
            // the bytes go out bare.
            piece.head = QByteArray::number(bytes.size(), 16) + "\r\n";
            piece.tail = "\r\n";
        }
        piece.body = std::move(bytes);
        return piece;
    }

    // On the strand: one piece after the other; the last one decides what the connection does.
    void writeNextPiece()
    {
        if (m_outgoing.empty()) {
            m_writingPiece = false;
            return;
        }
        m_writingPiece = true;
        // The piece moves to the heap so its bytes outlive this call while async_write reads them.
        auto piece = std::make_shared<Piece>(std::move(m_outgoing.front()));
        m_outgoing.pop_front();
        const std::array<net::const_buffer, 3> buffers = {
            net::buffer(piece->head.constData(), static_cast<std::size_t>(piece->head.size())),
            net::buffer(piece->body.constData(), static_cast<std::size_t>(piece->body.size())),
            net::buffer(piece->tail.constData(), static_cast<std::size_t>(piece->tail.size()))};
        // The deadline covers this piece alone, so a long stream is not cut off by one overall
        // timeout.
        m_stream.expires_after(transferTime(piece->head.size() + piece->body.size(), limits()));
        net::async_write(m_stream, buffers,
                         [self = shared_from_this(), piece](beast::error_code ec, std::size_t) {
                             {
                                 std::lock_guard lock(self->m_streamMutex);
                                 // The window shrinks and the producer is woken whether or not the
                                 // write succeeded, so on error it sees m_streamBroken instead of
                                 // waiting on.
                                 self->m_unsent -= piece->counted;
                                 if (ec)
                                     self->m_streamBroken = true;
                             }
                             self->m_streamDrained.notify_all();
                             if (ec) {
                                 // Queued pieces are dropped, and the producer's next write
                                 // returns false.
                                 self->m_outgoing.clear();
                                 self->m_writingPiece = false;
                                 return self->close();
                             }
                             // The reply ends only once the producer has finished and every queued
                             // piece, the last chunk included, has been written.
                             if (self->m_streamEnded && self->m_outgoing.empty()) {
                                 self->m_writingPiece = false;
                                 return self->streamDone();
                             }
                             self->writeNextPiece();
                         });
    }

    void streamDone()
    {
        // A failed stream stopped short, so its connection is closed instead of kept.
        if (m_streamFailed)
            return close();
        // Without chunked coding, closing the connection is what marks the end of the body.
        afterReply(m_keepAlive && m_chunked);
    }

    void afterReply(bool keepAlive)
    {
        if (keepAlive)
            return readHeader(false);
        linger();
    }

    void write(HttpResponse response)
    {
        auto reply = std::make_shared<Response>();
        reply->version(11);
        reply->result(static_cast<unsigned>(response.status));
        reply->set(http::field::content_type,
                   beast::string_view(response.contentType.constData(),
                                      static_cast<std::size_t>(response.contentType.size())));
        setHeaders(*reply, response);
        reply->keep_alive(m_keepAlive);
        reply->body() = std::move(response.body);
        // prepare_payload sets Content-Length from the body, so a HEAD reply still states the size
        // of the body it leaves out.
        reply->prepare_payload();
        if (m_head)
            reply->body().clear();
        m_stream.expires_after(transferTime(reply->body().size(), limits()));
        // The captured pointer keeps the message and its body alive until the write completes.
        http::async_write(m_stream, *reply,
                          [self = shared_from_this(), reply](beast::error_code ec, std::size_t) {
                              if (ec)
                                  return self->close();
                              self->afterReply(reply->keep_alive());
                          });
    }

    // Answers and closes without reading what is left of the request.
    void refuse(int status, const QString &message)
    {
        // The rest of the body will never be read, so its reservation is returned now.
        releaseBody();
        // With the parser gone, nothing more of this request is parsed. Keep-alive off makes the
        // reply carry a close, and the connection then lingers.
        m_parser.reset();
        m_keepAlive = false;
        m_head = false;
        write({status, "text/plain; charset=utf-8", errorText(message).toUtf8()});
    }

    // Closes our side first and reads what the client still sends for a moment, so that a
    // client still sending its body gets to read the reply instead of a reset.
    void linger()
    {
        beast::error_code ignored;
        m_stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
        m_stream.expires_after(kLingerTime);
        drain();
    }

    void drain()
    {
        // Bytes read land in m_discard and are dropped. The loop ends only on an error, which
        // includes end of stream and the linger deadline.
        m_stream.async_read_some(net::buffer(m_discard),
                                 [self = shared_from_this()](beast::error_code ec, std::size_t) {
                                     if (ec)
                                         return self->close();
                                     self->drain();
                                 });
    }

    void close()
    {
        beast::error_code ignored;
        // Closing cancels pending operations. Once their handlers have run, the last shared
        // pointer goes and the destructor releases the counts.
        m_stream.socket().close(ignored);
    }

    void releaseBody()
    {
        // exchange makes the release happen once, though both the worker and the strand call this.
        const qsizetype reserved = m_reservedBody.exchange(0);
        if (reserved > 0)
            m_front.bodyBytesInFlight -= reserved;
    }

    QString tooLarge() const
    {
        return QStringLiteral("request too large (at most %1 bytes)").arg(limits().maxBodyBytes);
    }

    Impl &m_front;
    Port &m_port;
    beast::tcp_stream m_stream;
    beast::flat_buffer m_buffer;
    std::optional<RequestParser> m_parser;
    std::array<char, 4096> m_discard{};
    const std::string m_peer;
    const bool m_counted;
    std::atomic<qsizetype> m_reservedBody{0};
    int m_served = 0;
    bool m_keepAlive = false;
    bool m_head = false;
    bool m_chunked = true; // the request came as HTTP/1.1, so a streamed reply may be chunked
    // A streamed reply: the window the producer waits on (worker and strand) …
    std::mutex m_streamMutex;
    std::condition_variable m_streamDrained;
    qsizetype m_unsent = 0;
    bool m_streamBroken = false;
    // … and the pieces on their way out (strand only).
    std::deque<Piece> m_outgoing;
    bool m_writingPiece = false;
    bool m_streamEnded = false;
    bool m_streamFailed = false;
};

// Hands what a producer writes to its connection.
class HttpFront::Impl::StreamSink final : public ReplyStream
{
public:
    explicit StreamSink(Connection &connection)
        : m_connection(connection)
    {
    }
    // Empty writes are skipped, because a zero-size chunk would end a chunked body.
    bool write(QByteArray bytes) override
    {
        if (bytes.isEmpty())
            return true;
        return m_connection.sendPiece(m_connection.bodyPiece(std::move(bytes)));
    }

private:
    Connection &m_connection;
};

void HttpFront::Impl::Connection::produceStream(HttpResponse response)
{
    {
        std::lock_guard lock(m_streamMutex);
        // The window state persists from one reply to the next on a kept-alive connection, so it
        // is reset here.
        m_unsent = 0;
        m_streamBroken = false;
    }
    Piece head;
    head.head = streamHead(response);
    // The head counts zero bytes, so it never waits on the window. Its result is not checked,
    // because the writes below see a broken stream as well.
    sendPiece(std::move(head));
    StreamSink sink(*this);
    // The handler's own body goes out first, as an ordinary piece, before the producer runs.
    bool failed = !sink.write(std::move(response.body));
    if (!failed) {
        try {
            // The producer writes through the sink on this worker thread and may block in
            // sendPiece while the peer reads slowly.
            response.stream(sink);
        } catch (...) {
            failed = true;
        }
    }
    {
        std::lock_guard lock(m_streamMutex);
        // A write error on the strand during the producer's run also counts as failure.
        failed = failed || m_streamBroken;
    }
    Piece last;
    if (m_chunked)
        last.head = "0\r\n\r\n";
    net::post(m_stream.get_executor(), [self = shared_from_this(), last = std::move(last), failed]() mutable {
        self->m_streamEnded = true;
        // A reply that could not be completed is cut off: without its last chunk (or, on
        // HTTP/1.0, its length) the peer can tell it is short.
        self->m_streamFailed = failed;
        if (!failed && !last.head.isEmpty())
            self->m_outgoing.push_back(std::move(last));
        // If no write chain is running, the end is handled here. Otherwise writeNextPiece reaches
        // streamDone after the last piece.
        if (!self->m_writingPiece) {
            if (self->m_outgoing.empty())
                return self->streamDone();
            self->writeNextPiece();
        }
    });
}

void HttpFront::Impl::accept(Port &port)
{
    // Each accepted socket gets its own strand, so one connection's handlers never run at the same
    // time.
    port.acceptor->async_accept(net::make_strand(io),
                                [this, &port](beast::error_code ec, tcp::socket socket) {
                                    // An aborted accept or a closed acceptor means stop is
                                    // shutting the port down, so no further accept is started.
                                    if (ec == net::error::operation_aborted || !port.acceptor->is_open())
                                        return;
                                    if (ec) {
                                        // Out of file descriptors or similar: try again shortly instead of
                                        // spinning.
                                        port.retry->expires_after(std::chrono::milliseconds(100));
                                        port.retry->async_wait([this, &port](beast::error_code error) {
                                            if (!error)
                                                accept(port);
                                        });
                                        return;
                                    }
                                    accepted(port, std::move(socket));
                                    accept(port);
                                });
}

void HttpFront::Impl::accepted(Port &port, tcp::socket socket)
{
    beast::error_code ec;
    // A peer that is already gone has no remote endpoint, so its socket is dropped without a
    // reply.
    const tcp::endpoint remote = socket.remote_endpoint(ec);
    if (ec)
        return;
    // Replies go out in one write; without this a kept-alive connection waits for the
    // peer's delayed acknowledgement after every reply.
    socket.set_option(tcp::no_delay(true), ec);
    std::string peer = remote.address().to_string();
    const bool counted = admit(peer);
    std::make_shared<Connection>(*this, port, std::move(socket), std::move(peer), counted)->start();
}

HttpFront::HttpFront(QString bindAddress, std::vector<HttpEndpoint> endpoints, HttpLimits limits)
    : d(std::make_unique<Impl>(std::move(bindAddress), std::move(endpoints), limits))
{
}

HttpFront::~HttpFront()
{
    stop();
}

bool HttpFront::start(QString *error)
{
    if (!d->threads.empty())
        return true;
    const std::string host = d->bindAddress.toStdString();
    for (auto &port : d->ports) {
        beast::error_code ec;
        tcp::resolver resolver(d->io);
        // numeric_service takes the port as a number without a service lookup, and passive asks
        // for an address to bind to. Only the first result is used.
        const auto found = resolver.resolve(host, std::to_string(port->endpoint.port),
                                            tcp::resolver::numeric_service | tcp::resolver::passive, ec);
        auto acceptor = std::make_unique<tcp::acceptor>(d->io);
        if (!ec && found.empty())
            ec = net::error::host_not_found;
        if (!ec) {
            const tcp::endpoint where = found.begin()->endpoint();
            acceptor->open(where.protocol(), ec);
            if (!ec)
                acceptor->set_option(net::socket_base::reuse_address(true), ec);
            if (!ec)
                acceptor->bind(where, ec);
            if (!ec)
                acceptor->listen(d->limits.listenBacklog, ec);
        }
        if (ec) {
            *error = QStringLiteral("cannot listen on %1:%2 (%3)")
                         .arg(d->bindAddress)
                         .arg(port->endpoint.port)
                         .arg(QString::fromStdString(ec.message()));
            // If one port cannot listen, the acceptors already opened are closed too, so start
            // listens on every port or on none.
            for (auto &opened : d->ports)
                opened->acceptor.reset();
            return false;
        }
        port->acceptor = std::move(acceptor);
    }
    // Timers and worker pools are made only once every port listens. The first accepts are queued
    // before the threads start running them.
    for (auto &port : d->ports) {
        port->retry = std::make_unique<net::steady_timer>(d->io);
        port->workers =
            std::make_unique<net::thread_pool>(static_cast<std::size_t>(d->limits.workersPerPort));
        d->accept(*port);
    }
    d->work.emplace(net::make_work_guard(d->io));
    // At least one thread runs, whatever networkThreads says, and every thread runs the same
    // io_context.
    for (int i = 0; i < std::max(1, d->limits.networkThreads); ++i)
        d->threads.emplace_back([this] { d->io.run(); });
    return true;
}

void HttpFront::stop()
{
    if (d->threads.empty())
        return;
    // Producers waiting on a full window see this within kStreamStopCheck and give up, so joining
    // the workers does not wait on a stalled peer.
    d->stopping = true;
    for (auto &port : d->ports) {
        net::post(d->io, [&port] {
            beast::error_code ignored;
            port->acceptor->close(ignored);
            port->retry->cancel();
        });
    }
    d->work.reset();
    d->io.stop();
    for (std::thread &thread : d->threads)
        thread.join();
    d->threads.clear();
    // Running handlers finish; their replies are dropped with the connections.
    for (auto &port : d->ports) {
        port->workers->join();
        beast::error_code ignored;
        // The acceptor is closed again here, because io.stop() may have ended the threads before
        // the posted close ran.
        port->acceptor->close(ignored);
    }
}

} // namespace kivo::server
