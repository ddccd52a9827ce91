/*
 * Makes a throwaway self-signed certificate with OpenSSL and serves one TLS WebSocket connection
 * at a time on a loopback port with Boost.Beast, all through blocking calls on the caller's
 * thread. accept takes a connection, does the TLS handshake, records the request, and then either
 * refuses or upgrades. send, next and next_append then talk over the stream kept in Impl, and
 * close or reset end the connection. The stream is emptied after a failed handshake, a refusal or
 * a reset, and after that sends, reads and closes do nothing.
 */
#include "support/fake_realtime_server.h"

#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <stdexcept>
#include <thread>

namespace testing_support {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ws = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

std::string pem_of(BIO* bio) {
    char* data = nullptr;
    long size = BIO_get_mem_data(bio, &data);
    // The data still belongs to the memory BIO; the string copies it so the BIO can be freed right
    // after.
    return std::string(data, std::size_t(size));
}

void add_extension(X509* cert, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The certificate is passed as both issuer and subject because it signs itself.
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext) throw std::runtime_error("certificate extension");
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

}  // namespace

TestCertificate make_certificate(const std::string& san) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    // Version value 2 means X.509 v3, the version that carries extensions.
    X509_set_version(cert, 2);
    // The mask keeps the random serial positive and within 31 bits.
    ASN1_INTEGER_set(X509_get_serialNumber(cert), long(std::random_device()() & 0x7fffffff));
    // Valid from an hour in the past for a day, so small clock differences do not make it not yet
    // valid.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("fake realtime"), -1,
                               -1, 0);
    X509_set_issuer_name(cert, name);
    // The public key has to be in place before the "hash" subject key identifier below, which is
    // computed from it.
    X509_set_pubkey(cert, key);
    add_extension(cert, NID_basic_constraints, "critical,CA:TRUE");
    add_extension(cert, NID_subject_alt_name, san.c_str());
    add_extension(cert, NID_subject_key_identifier, "hash");
    X509_sign(cert, key, EVP_sha256());

    TestCertificate out;
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert);
    out.cert_pem = pem_of(bio);
    BIO_free(bio);
    bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    out.key_pem = pem_of(bio);
    BIO_free(bio);
    X509_free(cert);
    EVP_PKEY_free(key);
    return out;
}

struct FakeRealtimeServer::Impl {
    asio::io_context ioc;
    asio::ssl::context tls{asio::ssl::context::tls_server};
    // Port 0 lets the system choose a free port; port() reads the chosen one back.
    tcp::acceptor acceptor{ioc, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)};
    std::optional<ws::stream<beast::ssl_stream<tcp::socket>>> stream;
    std::optional<std::pair<unsigned, std::vector<std::pair<std::string, std::string>>>> refusal;
    bool closed = false;  // the client's close arrived

    // Reads the next message; nothing on close, error or time-out.
    std::optional<std::string> read(std::chrono::milliseconds limit) {
        if (!stream) return std::nullopt;
        // Splits the limit into seconds and microseconds, so 2500 ms becomes 2 s and 500000 µs;
        // the receive time-out turns a stalled read into an error instead of a hang.
        timeval tv{long(limit.count() / 1000), long(limit.count() % 1000) * 1000};
        setsockopt(beast::get_lowest_layer(*stream).native_handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        beast::flat_buffer buffer;
        beast::error_code ec;
        stream->read(buffer, ec);
        // Only a proper close sets closed; a time-out or other error just returns nothing.
        if (ec == ws::error::closed) closed = true;
        if (ec) return std::nullopt;
        return beast::buffers_to_string(buffer.data());
    }
};

FakeRealtimeServer::FakeRealtimeServer(const TestCertificate& cert) : impl_(std::make_unique<Impl>()) {
    impl_->tls.use_certificate_chain(asio::buffer(cert.cert_pem));
    impl_->tls.use_private_key(asio::buffer(cert.key_pem), asio::ssl::context::pem);
    // Non-blocking so accept can retry against its own deadline instead of blocking in accept.
    impl_->acceptor.non_blocking(true);
}

FakeRealtimeServer::~FakeRealtimeServer() = default;

std::uint16_t FakeRealtimeServer::port() const { return impl_->acceptor.local_endpoint().port(); }

std::string FakeRealtimeServer::url() const { return "wss://127.0.0.1:" + std::to_string(port()); }

void FakeRealtimeServer::refuse_with(unsigned status, std::vector<std::pair<std::string, std::string>> headers) {
    impl_->refusal = std::pair{status, std::move(headers)};
}

bool FakeRealtimeServer::accept(std::chrono::milliseconds limit) {
    Impl& s = *impl_;
    const auto end = std::chrono::steady_clock::now() + limit;
    tcp::socket socket(s.ioc);
    for (;;) {
        beast::error_code ec;
        s.acceptor.accept(socket, ec);
        if (!ec) break;
        if (std::chrono::steady_clock::now() > end) return false;
        pollfd waiting{s.acceptor.native_handle(), POLLIN, 0};
        poll(&waiting, 1, 5);  // back as soon as a connection waits
    }
    // The accepted socket goes back to blocking, with a 10 s receive time-out so the handshake and
    // request read cannot hang the test.
    socket.non_blocking(false);
    timeval tv{10, 0};
    setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    s.stream.emplace(std::move(socket), s.tls);
    beast::error_code ec;
    s.stream->next_layer().handshake(asio::ssl::stream_base::server, ec);
    if (ec) {
        s.stream.reset();
        return false;
    }
    beast::flat_buffer buffer;
    http::request<http::string_body> request;
    // The upgrade request is read by hand on the TLS layer so its line and headers can be recorded
    // before the server chooses between refusing and upgrading.
    http::read(s.stream->next_layer(), buffer, request, ec);
    if (ec) return false;
    // The version is always written as HTTP/1.1, whatever the request carried.
    request_line = std::string(request.method_string()) + " " + std::string(request.target()) + " HTTP/1.1";
    headers.clear();
    for (const auto& field : request) {
        std::string name(field.name_string());
        for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
        // A header sent more than once keeps only its last value.
        headers[name] = std::string(field.value());
    }
    if (s.refusal) {
        // 11 is Beast's encoding of HTTP/1.1.
        http::response<http::string_body> response{http::status(s.refusal->first), 11};
        for (const auto& [k, v] : s.refusal->second) response.set(k, v);
        response.body() = "no";
        response.prepare_payload();
        http::write(s.stream->next_layer(), response, ec);
        // The TLS session is shut down and the stream dropped, so later sends and reads do
        // nothing; accept still returns true because the request was answered.
        s.stream->next_layer().shutdown(ec);
        s.stream.reset();
        return true;
    }
    // Completes the WebSocket upgrade using the request already read.
    s.stream->accept(request, ec);
    return !ec;
}

void FakeRealtimeServer::send(const nlohmann::json& event) { send_text(event.dump()); }

void FakeRealtimeServer::send_text(const std::string& text) {
    if (!impl_->stream) return;
    // Outgoing frames are sent as text, and write errors are ignored.
    impl_->stream->text(true);
    beast::error_code ec;
    impl_->stream->write(asio::buffer(text), ec);
}

std::optional<nlohmann::json> FakeRealtimeServer::next(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // The time left is recomputed on each pass, so skipped appends never stretch the overall
        // limit.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        auto text = impl_->read(left);
        if (!text) {
            client_closed = impl_->closed;
            return std::nullopt;
        }
        // Parsing never throws: invalid JSON becomes a discarded value and is returned as it is.
        auto event = nlohmann::json::parse(*text, nullptr, false);
        if (event.is_object() && event.value("type", "") == "input_audio_buffer.append") {
            appends.push_back(std::move(event));
            continue;
        }
        return event;
    }
}

bool FakeRealtimeServer::next_append(std::chrono::milliseconds limit) {
    const std::size_t had = appends.size();
    const auto end = std::chrono::steady_clock::now() + limit;
    // Events other than appends that are read here are dropped and never reach next.
    while (appends.size() == had) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        auto text = impl_->read(left);
        if (!text) {
            client_closed = impl_->closed;
            return false;
        }
        auto event = nlohmann::json::parse(*text, nullptr, false);
        if (event.is_object() && event.value("type", "") == "input_audio_buffer.append") appends.push_back(event);
    }
    return true;
}

void FakeRealtimeServer::close() {
    if (!impl_->stream) return;
    beast::error_code ec;
    impl_->stream->close(ws::close_code::normal, ec);
}

void FakeRealtimeServer::reset() {
    if (!impl_->stream) return;
    auto& socket = beast::get_lowest_layer(*impl_->stream);
    // Linger on with a zero time makes close send a TCP reset instead of an orderly shutdown.
    socket.set_option(asio::socket_base::linger(true, 0));
    beast::error_code ec;
    socket.close(ec);
    // Dropping the stream makes later send, next and close do nothing.
    impl_->stream.reset();
}

}  // namespace testing_support
