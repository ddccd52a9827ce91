/*
 * Reads and checks the arguments of tool calls. A non-object args, a missing key or a wrong type
 * reads as absent (0 or empty text) rather than as an error. check_start combines these readers
 * with the caller's state into either a StartRequest or the text of a refusal. It checks the
 * caller first and the worker count last.
 */
#include "workers/tool_args.h"

#include <algorithm>

#include "utf8_text/utf8_text.h"

namespace workers {

std::uint64_t worker_id_of(const nlohmann::json& args) {
    if (!args.is_object()) return 0;
    auto id = args.find("worker_id");
    // A value such as 3.0 is not an integer to the library, so it counts as missing and gives 0.
    if (id == args.end() || !id->is_number_integer()) return 0;
    // A parsed 3 is unsigned, a 3 built in code is signed: both are the same whole number.
    if (id->is_number_unsigned()) return id->get<std::uint64_t>();
    // A negative id clamps to 0, the same as a missing one: -5 gives 0.
    return std::max<std::int64_t>(id->get<std::int64_t>(), 0);
}

std::string text_arg(const nlohmann::json& args, const char* name) {
    if (!args.is_object()) return {};
    auto value = args.find(name);
    if (value == args.end() || !value->is_string()) return {};
    // Surrounding whitespace is trimmed, so an all-blank string reads as empty.
    return std::string(utf8_text::trim(value->get_ref<const std::string&>()));
}

std::optional<std::string> role_of(const nlohmann::json& args) {
    std::string role = text_arg(args, "role");
    if (role.empty()) return std::nullopt;
    // A role that is too long is shortened by first_chars to kMaxRole rather than refused; a blank
    // role means none.
    return std::string(utf8_text::first_chars(role, kMaxRole));
}

std::variant<StartRequest, std::string> check_start(const nlohmann::json& args, const Caller& caller) {
    if (!caller.workers_enabled) return std::string("Workers are switched off in Quillmesh's Settings.");
    if (caller.is_worker) return std::string("Workers can't start workers of their own; tell your lead instead.");
    StartRequest request{text_arg(args, "title"), text_arg(args, "task"), role_of(args)};
    if (request.title.empty() || request.task.empty()) return std::string("Give the worker a title and a task.");
    // The task becomes an argument of the worker's command line, where a NUL would cut it short.
    if (request.title.find('\0') != std::string::npos || request.task.find('\0') != std::string::npos)
        return std::string("The title and task can't hold a NUL character.");
    // Lengths come from utf8_text::length, not from the byte size.
    if (utf8_text::length(request.title) > kMaxTitle || utf8_text::length(request.task) > kMaxTask)
        return std::string("The title (80) or task (20,000 characters) is too long.");
    // Checked last, so a malformed request is reported first even when the agent has no room for
    // another worker.
    if (caller.workers >= kMaxWorkers) return std::string("This agent already has 8 workers; stop one first.");
    return request;
}

}  // namespace workers
