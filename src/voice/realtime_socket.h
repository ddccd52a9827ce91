#pragma once
// The call's secure WebSocket: TLS verified against the system's certificate authorities (and a
// file named by SSL_CERT_FILE), host name checked, SNI sent; no plaintext path and no redirects.
// Everything runs on the socket's own io_context, driven from the call's thread: at most one
// read is outstanding, and a read that does not finish in time is left running for the next
// pass instead of being cut, so the TLS stream is never broken off mid-record.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "voice/endpoint.h"

namespace voice {

struct ConnectResult {
    enum Kind { Open, Cancelled, Refused, Unreachable } kind = Open;
    unsigned status = 0;  // Refused: the HTTP status instead of the upgrade
    std::string text;     // Refused: "403 Forbidden"; Unreachable: the error's text
};

struct ReadResult {
    enum Kind {
        Nothing,  // no message within the wait
        Text,     // a text message (in `text`)
        Other,    // binary, ping or pong
        Closed,   // the server closed the WebSocket
        Broken,   // any other read error (in `text`)
    } kind = Nothing;
    std::string text;
};

class RealtimeSocket {
public:
    RealtimeSocket();
    ~RealtimeSocket();
    RealtimeSocket(const RealtimeSocket&) = delete;
    RealtimeSocket& operator=(const RealtimeSocket&) = delete;

    // Resolves, connects, does TLS and the upgrade with the one extra header "Authorization".
    // `cancelled` is asked about every 15 ms; when it says yes the attempt stops.
    ConnectResult connect(const Endpoint& endpoint, const std::string& target, const std::string& authorization,
                          const std::function<bool()>& cancelled);

    // Waits up to `wait` for one message.
    ReadResult read(std::chrono::milliseconds wait);
    // Writes one text message; the WebSocket layer's error text on failure.
    std::optional<std::string> send_text(const std::string& text);
    // Starts the closing handshake; reads go on until the server's close arrives.
    void close();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace voice
