/*
 * Turns one HTTP request body into a status and a JSON-RPC reply. answer_body parses the body with
 * a depth cap and answers every body without an id, batches included, with an empty 202. It
 * answers ping, initialize and tools/list itself. It passes tools/call through call_tool to the
 * hand_over callback and wraps the returned Handover as an MCP tool result. Every reply is printed
 * by compact.
 */
#include "workers/rpc.h"

#include "update/version.h"
#include "workers/tools.h"

namespace workers {

namespace {

using nlohmann::json;

// Sent as it stands whenever the body is not JSON or nests too deep; its id is null because no
// request id could be read.
constexpr std::string_view kParseError =
    R"({"jsonrpc":"2.0","error":{"code":-32700,"message":"parse error"},"id":null})";

constexpr const char* kInstructions =
    "Quillmesh can run workers: separate Claude agents in their own tabs, shown to the person as cards joined to "
    "you. Use start_worker to hand off independent work, then list_workers / read_worker to follow it.";

// Thrown from the parse callback to stop at the first value nested too deep; the catch-all below
// turns it into the same failure as malformed text.
struct TooDeep {};

std::optional<json> parse_capped(std::string_view body) {
    try {
        // The callback gets the current depth with each parse event, so parsing stops before
        // anything deeper than kMaxJsonDepth is built; with exceptions off (false), malformed text
        // yields a discarded value instead of throwing.
        json value = json::parse(
            body.begin(), body.end(),
            [](int depth, json::parse_event_t, json&) {
                if (depth > kMaxJsonDepth) throw TooDeep{};
                return true;
            },
            false);
        if (value.is_discarded()) return std::nullopt;
        return value;
    } catch (...) {
        return std::nullopt;
    }
}

json success(json id, json result) {
    return {{"id", std::move(id)}, {"jsonrpc", "2.0"}, {"result", std::move(result)}};
}

json failure(json id, int code, std::string message) {
    return {{"error", {{"code", code}, {"message", std::move(message)}}}, {"id", std::move(id)}, {"jsonrpc", "2.0"}};
}

// The text is the single item of the result's content; isError is added only for errors, so a
// successful result has no such field.
json tool_text(std::string text, bool error) {
    json out = {{"content", json::array({{{"text", std::move(text)}, {"type", "text"}}})}};
    if (error) out["isError"] = true;
    return out;
}

// The tool name is copied only when it is a string, and the arguments are moved out of the
// request. Closing becomes a JSON-RPC error. A timeout or a text answer becomes a successful reply
// flagged isError, so the agent sees a failed tool rather than a failed call. A JSON answer is
// sent both as compact text and as structuredContent.
json call_tool(json& request, json id, std::uint64_t caller, const HandOver& hand_over) {
    Call call;
    call.tab = caller;
    call.request_id = id;
    if (auto params = request.find("params"); params != request.end() && params->is_object()) {
        if (auto name = params->find("name"); name != params->end() && name->is_string())
            call.name = name->get<std::string>();
        if (auto args = params->find("arguments"); args != params->end()) call.args = std::move(*args);
    }
    Handover result = hand_over(std::move(call));
    if (result.closing) return failure(std::move(id), -32000, "Quillmesh is closing");
    if (!result.answer) return success(std::move(id), tool_text("No answer from Quillmesh in time.", true));
    if (auto* text = std::get_if<std::string>(&*result.answer))
        return success(std::move(id), tool_text(std::move(*text), true));
    // Any answer that is not text is json; it is moved into structuredContent only after compact
    // has printed it.
    json& value = std::get<json>(*result.answer);
    json out = tool_text(compact(value), false);
    out["structuredContent"] = std::move(value);
    return success(std::move(id), std::move(out));
}

}  // namespace

// Indent -1 prints everything on one line; error_handler_t::replace substitutes the replacement
// character for invalid UTF-8 instead of letting dump throw.
std::string compact(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

Response answer_body(std::string_view body, std::uint64_t caller, const HandOver& hand_over,
                     const Cancelled& cancelled) {
    auto parsed = parse_capped(body);
    if (!parsed) return {400, std::string(kParseError)};
    json& request = *parsed;
    // A lone number, text, true, false or null is neither a call nor a batch of them.
    if (!request.is_object() && !request.is_array()) return {400, compact(failure(nullptr, -32600, "invalid request"))};
    // Only a cancellation notification with params.requestId does anything here, and only when a
    // Cancelled callback was given.
    if (!request.is_object() || !request.contains("id")) {  // a notification or a batch
        if (cancelled && request.is_object() && request.value("method", json()) == "notifications/cancelled")
            if (auto params = request.find("params"); params != request.end() && params->contains("requestId"))
                cancelled((*params)["requestId"]);
        return {202, ""};
    }

    // id is copied whatever its JSON type; a missing or non-string method leaves method empty,
    // which ends in the unknown-method error.
    json id = request["id"];
    std::string method;
    if (auto m = request.find("method"); m != request.end() && m->is_string()) method = m->get<std::string>();

    json reply;
    if (method == "ping") {
        reply = success(std::move(id), json::object());
    } else if (method == "initialize") {
        // The client's protocolVersion is echoed back when it is a string; otherwise this default
        // is offered.
        std::string version = "2025-06-18";
        if (auto params = request.find("params"); params != request.end() && params->is_object())
            if (auto v = params->find("protocolVersion"); v != params->end() && v->is_string())
                version = v->get<std::string>();
        reply = success(std::move(id), {{"capabilities", {{"tools", json::object()}}},
                                        {"instructions", kInstructions},
                                        {"protocolVersion", version},
                                        {"serverInfo", {{"name", "quillmesh"}, {"version", update::kRunningVersion}}}});
    } else if (method == "tools/list") {
        reply = success(std::move(id), {{"tools", tools()}});
    } else if (method == "tools/call") {
        reply = call_tool(request, std::move(id), caller, hand_over);
    } else {
        reply = failure(std::move(id), -32601, "unknown method " + method);
    }
    // Every answered request, including a JSON-RPC error, goes out with HTTP 200; only parse and
    // invalid-request failures use 400.
    return {200, compact(reply)};
}

}  // namespace workers
