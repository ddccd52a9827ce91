#pragma once
// Where a call connects and what it may put into the request.
#include <optional>
#include <string>
#include <string_view>

namespace voice {

struct Endpoint {
    std::string host;  // a name or an address; "::1" without brackets
    std::string port;
    std::string path;  // without the query
};

// The service's realtime endpoint.
Endpoint service_endpoint();
// A wss:// address on this computer (host 127.0.0.1, ::1 or localhost, optional port and path,
// no query); nothing for any other value, so the key can never be sent elsewhere this way.
std::optional<Endpoint> loopback_endpoint(std::string_view url);
// QUILLMESH_REALTIME_URL when it is a loopback address, else the service.
Endpoint endpoint_from_environment();

// A model name fit for the query: letters, digits, '.', '_' and '-', not empty.
bool valid_model(std::string_view model);
// A byte below 32 other than the tab, or DEL: not fit for a header.
bool has_odd_bytes(std::string_view header_value);
// Any byte below 32 (the tab too) or DEL: no key has one.
bool has_control(std::string_view key);

}  // namespace voice
