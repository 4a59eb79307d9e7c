// novaren-echo: the game server's framing and event loops with nothing behind them. Each
// connection reads a 16-byte header, then its body, and sends the same packet back in one
// write, as the server sends an answer. novaren-load measures it beside the server, so the
// server's figures can be read against what its loops and the loopback cost alone.

#include "Descriptors.hpp"
#include "NetworkLoops.hpp"
#include "wire/PackHeader.hpp"

#include <CLI/CLI.hpp>

#include <array>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Nothing else holds a connection: each pending read or write captures a shared_ptr to it, so when
// a handler returns without starting another operation, the last reference goes and the socket
// closes with the object.
class EchoConnection : public std::enable_shared_from_this<EchoConnection> {
public:
    explicit EchoConnection(asio::ip::tcp::socket socket) : m_socket(std::move(socket))
    {
        // Without no_delay, small answers could be held back by Nagle's algorithm and distort the
        // measured times; a failure to set it is ignored and the connection goes on.
        asio::error_code ignored;
        m_socket.set_option(asio::ip::tcp::no_delay(true), ignored);
    }

    // Needs an owning shared_ptr already, since shared_from_this throws without one; hence the
    // call after make_shared, not from the constructor.
    void readHeader()
    {
        // Shrinking after a larger packet keeps the vector's capacity, so later packets up to that
        // size need no new allocation.
        m_packet.resize(wire::kHeaderSize);
        asio::async_read(m_socket, asio::buffer(m_packet.data(), wire::kHeaderSize),
                         [self = shared_from_this()](const asio::error_code& ec, std::size_t) {
                             if (ec)
                                 return;
                             _PACK_HEADER h = _PACK_HEADER::decode(self->m_packet.data(), wire::kHeaderSize);
                             // Tested before the cast below, which would turn a negative length
                             // into a huge size.
                             if (!wire::bodyLengthFits(h.nLength))
                                 return;
                             self->readBody(static_cast<std::size_t>(h.nLength));
                         });
    }

private:
    void readBody(std::size_t length)
    {
        // Growing keeps the header bytes already read: a body of 180 makes 196 bytes, with the
        // body read in from offset 16.
        m_packet.resize(wire::kHeaderSize + length);
        if (length == 0)
            return answer();
        asio::async_read(m_socket, asio::buffer(m_packet.data() + wire::kHeaderSize, length),
                         [self = shared_from_this()](const asio::error_code& ec, std::size_t) {
                             if (!ec)
                                 self->answer();
                         });
    }
    void answer()
    {
        // m_packet must stay unchanged until the write completes, so the next header is read only
        // from its handler; packets sent ahead wait in the socket.
        asio::async_write(m_socket, asio::buffer(m_packet), [self = shared_from_this()](const asio::error_code& ec, std::size_t) {
            if (!ec)
                self->readHeader();
        });
    }

    asio::ip::tcp::socket m_socket;
    std::vector<unsigned char> m_packet;
};

} // namespace

int main(int argc, char** argv)
{
    CLI::App app{"novaren-echo: the server's framing and event loops, answering every packet with itself"};
    std::string listen = "127.0.0.1";
    int port = 60016;
    int loops = 0;
    app.add_option("--listen", listen, "listen address");
    app.add_option("--port", port, "listen port (0 picks a free one, printed)")->check(CLI::Range(0, 65535));
    app.add_option("--loops", loops, "event loops (0: one per core)")->check(CLI::Range(0, 256));
    CLI11_PARSE(app, argc, argv);

    srv::raiseDescriptorLimit(10000);
    srv::NetworkLoops network(loops);
    srv::NetworkListener listener(network, [](std::size_t, asio::ip::tcp::socket socket) {
        std::make_shared<EchoConnection>(std::move(socket))->readHeader();
    });
    std::string error = listener.listen(listen, static_cast<uint16_t>(port));
    if (!error.empty()) {
        std::fprintf(stderr, "novaren-echo: %s\n", error.c_str());
        return 2;
    }
    // Asks the listener for the port, as --port 0 leaves the choice to the system; flushed because
    // redirected output would otherwise sit in the buffer while main waits.
    std::printf("novaren-echo: port %u, %zu event loops\n", static_cast<unsigned>(listener.port()), network.size());
    std::fflush(stdout);
    network.start();
    asio::io_context signalsLoop(1);
    asio::signal_set signals(signalsLoop, SIGINT, SIGTERM);
    // The empty handler is enough: this wait is the loop's only work, so run() blocks until a
    // signal arrives and then returns.
    signals.async_wait([](const asio::error_code&, int) {});
    signalsLoop.run();
    // Each listener part is closed through its own loop, before the loops are stopped; i is
    // captured by value because the counter moves on.
    for (std::size_t i = 0; i < network.size(); ++i)
        network.runOn(i, [&, i] { listener.close(i); });
    network.stop();
    return 0;
}
