// The one file that holds Beast and Asio's SSL layer, so their headers stay out of the rest.
#include "voice/realtime_socket.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

namespace voice {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ws = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

constexpr auto kPace = std::chrono::milliseconds(15);

// OpenSSL's texts carry the library's internals ("(SSL routines)"); keep them as they come, they
// are what a user pastes into a search.
std::string text_of(const beast::error_code& ec) { return ec.message(); }

}  // namespace

struct RealtimeSocket::Impl {
    asio::io_context ioc;
    asio::ssl::context tls{asio::ssl::context::tls_client};
    std::optional<ws::stream<beast::ssl_stream<tcp::socket>>> stream;

    beast::flat_buffer buffer;
    bool reading = false;     // a read is outstanding
    bool read_done = false;   // ...and has finished, its outcome below
    beast::error_code read_error;

    // Runs the context until `done` or `cancelled`, in slices of 15 ms.
    template <class Done>
    bool run_until(Done done, const std::function<bool()>& cancelled) {
        while (!done()) {
            if (cancelled && cancelled()) return false;
            ioc.restart();
            ioc.run_for(kPace);
        }
        return true;
    }

    void start_read() {
        reading = true;
        read_done = false;
        stream->async_read(buffer, [this](beast::error_code ec, std::size_t) {
            read_error = ec;
            read_done = true;
        });
    }
};

RealtimeSocket::RealtimeSocket() : impl_(std::make_unique<Impl>()) {}

RealtimeSocket::~RealtimeSocket() {
    if (!impl_->stream) return;
    beast::error_code ignored;
    beast::get_lowest_layer(*impl_->stream).shutdown(tcp::socket::shutdown_both, ignored);
    beast::get_lowest_layer(*impl_->stream).close(ignored);
    // Let the cancelled handlers run so nothing outstanding refers to the stream when it goes.
    impl_->ioc.restart();
    impl_->ioc.poll();
}

ConnectResult RealtimeSocket::connect(const Endpoint& endpoint, const std::string& target,
                                      const std::string& authorization, const std::function<bool()>& cancelled) {
    Impl& s = *impl_;
    auto unreachable = [](const beast::error_code& ec) {
        return ConnectResult{ConnectResult::Unreachable, 0, text_of(ec)};
    };
    const ConnectResult stopped{ConnectResult::Cancelled, 0, {}};

    beast::error_code ec;
    s.tls.set_verify_mode(asio::ssl::verify_peer);
    s.tls.set_default_verify_paths(ec);  // honours SSL_CERT_FILE and SSL_CERT_DIR
    if (ec) return unreachable(ec);
    s.stream.emplace(s.ioc, s.tls);
    auto& tls_stream = s.stream->next_layer();
    tls_stream.set_verify_callback(asio::ssl::host_name_verification(endpoint.host));
    beast::error_code parse_error;
    asio::ip::make_address(endpoint.host, parse_error);
    const bool is_address = !parse_error;
    // SNI names hosts only; an address literal is not allowed there.
    if (!is_address && !SSL_set_tlsext_host_name(tls_stream.native_handle(), endpoint.host.c_str()))
        return unreachable(beast::error_code(static_cast<int>(::ERR_get_error()), asio::error::get_ssl_category()));

    bool done = false;
    tcp::resolver resolver(s.ioc);
    // Waits for the step in flight; on cancel, breaks it off and still waits for its handler,
    // which refers to this frame.
    auto finished = [&] {
        if (s.run_until([&] { return done; }, cancelled)) return true;
        beast::error_code ignored;
        resolver.cancel();
        beast::get_lowest_layer(*s.stream).close(ignored);
        s.run_until([&] { return done; }, nullptr);
        return false;
    };
    tcp::resolver::results_type found;
    resolver.async_resolve(endpoint.host, endpoint.port, [&](beast::error_code e, tcp::resolver::results_type r) {
        ec = e;
        found = std::move(r);
        done = true;
    });
    if (!finished()) return stopped;
    if (ec) return unreachable(ec);

    done = false;
    asio::async_connect(beast::get_lowest_layer(*s.stream), found, [&](beast::error_code e, const tcp::endpoint&) {
        ec = e;
        done = true;
    });
    if (!finished()) return stopped;
    if (ec) return unreachable(ec);

    done = false;
    tls_stream.async_handshake(asio::ssl::stream_base::client, [&](beast::error_code e) {
        ec = e;
        done = true;
    });
    if (!finished()) return stopped;
    if (ec) return unreachable(ec);

    s.stream->set_option(ws::stream_base::decorator(
        [authorization](ws::request_type& req) { req.set(http::field::authorization, authorization); }));
    const bool default_port = endpoint.port == "443";
    const std::string host_header = (endpoint.host.find(':') != std::string::npos ? "[" + endpoint.host + "]"
                                                                                   : endpoint.host) +
                                    (default_port ? "" : ":" + endpoint.port);
    ws::response_type response;
    done = false;
    s.stream->async_handshake(response, host_header, target, [&](beast::error_code e) {
        ec = e;
        done = true;
    });
    if (!finished()) return stopped;
    // A redirect is an answer like any other: following it would carry the key to another host.
    if (ec == ws::error::upgrade_declined || (ec && response.result_int() != 0 && response.result_int() != 101)) {
        std::string reason(response.reason());
        if (reason.empty()) reason = std::string(http::obsolete_reason(response.result()));
        return ConnectResult{ConnectResult::Refused, response.result_int(),
                             std::to_string(response.result_int()) + " " + reason};
    }
    if (ec) return unreachable(ec);
    return ConnectResult{};
}

ReadResult RealtimeSocket::read(std::chrono::milliseconds wait) {
    Impl& s = *impl_;
    if (!s.reading) s.start_read();
    const auto end = std::chrono::steady_clock::now() + wait;
    while (!s.read_done) {
        const auto left = end - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) return {};
        s.ioc.restart();
        s.ioc.run_for(left);
    }
    s.reading = false;
    ReadResult out;
    if (s.read_error == ws::error::closed) {
        out.kind = ReadResult::Closed;
    } else if (s.read_error) {
        out.kind = ReadResult::Broken;
        out.text = text_of(s.read_error);
    } else if (s.stream->got_text()) {
        out.kind = ReadResult::Text;
        out.text = beast::buffers_to_string(s.buffer.data());
    } else {
        out.kind = ReadResult::Other;
    }
    s.buffer.consume(s.buffer.size());
    return out;
}

std::optional<std::string> RealtimeSocket::send_text(const std::string& text) {
    Impl& s = *impl_;
    if (!s.stream) return std::string("not connected");
    s.stream->text(true);
    bool done = false;
    beast::error_code ec;
    s.stream->async_write(asio::buffer(text), [&](beast::error_code e, std::size_t) {
        ec = e;
        done = true;
    });
    s.run_until([&] { return done; }, nullptr);
    if (ec) return text_of(ec);
    return std::nullopt;
}

void RealtimeSocket::close() {
    Impl& s = *impl_;
    if (!s.stream) return;
    // Its completion needs no handling: the outstanding read reports the server's answer.
    s.stream->async_close(ws::close_code::normal, [](beast::error_code) {});
    if (!s.reading) s.start_read();
}

}  // namespace voice
