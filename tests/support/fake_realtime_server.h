#pragma once
// A realtime service on 127.0.0.1 speaking TLS with a certificate made at test start. It records
// the request, answers with an upgrade or a chosen status, and is driven step by step from the
// test's thread: send events, take the client's events, close or reset.
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace testing_support {

struct TestCertificate {
    std::string cert_pem;
    std::string key_pem;
};
// A self-signed EC certificate for `san` (an OpenSSL subjectAltName value, e.g. "IP:127.0.0.1").
TestCertificate make_certificate(const std::string& san = "IP:127.0.0.1");

class FakeRealtimeServer {
public:
    explicit FakeRealtimeServer(const TestCertificate& cert);
    ~FakeRealtimeServer();

    std::uint16_t port() const;
    // "wss://127.0.0.1:<port>"
    std::string url() const;

    // Answer the next request with this status and headers instead of the upgrade.
    void refuse_with(unsigned status, std::vector<std::pair<std::string, std::string>> headers = {});

    // Takes one connection and answers its request; false when none comes within `limit` or its
    // TLS handshake fails.
    bool accept(std::chrono::milliseconds limit = std::chrono::seconds(10));
    std::string request_line;
    std::map<std::string, std::string> headers;  // names lower-cased

    void send(const nlohmann::json& event);
    // One text message as it is, valid JSON or not.
    void send_text(const std::string& text);
    // The client's next event other than audio appends (those go to `appends`); nothing when the
    // client closed or nothing came within the limit.
    std::optional<nlohmann::json> next(std::chrono::milliseconds limit = std::chrono::seconds(10));
    // Waits for the next audio append; false on close or time-out.
    bool next_append(std::chrono::milliseconds limit = std::chrono::seconds(10));
    std::vector<nlohmann::json> appends;
    // The client's close arrived (seen by next or next_append); it is answered.
    bool client_closed = false;

    // Closes the WebSocket from our side and waits for the client's answer.
    void close();
    // Drops the TCP connection with a reset.
    void reset();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace testing_support
