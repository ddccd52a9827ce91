#pragma once
// Reading a tool call's arguments, and the checks a start request passes before a worker is made
// or the person is asked. Texts are trimmed of white space and counted in code points.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>

namespace workers {

inline constexpr std::size_t kMaxTitle = 80;
inline constexpr std::size_t kMaxTask = 20'000;
inline constexpr std::size_t kMaxRole = 24;
inline constexpr std::size_t kMaxWorkers = 8;

// "worker_id" when it is a whole number of zero or more; anything else counts as 0.
std::uint64_t worker_id_of(const nlohmann::json& args);
// The named argument when it is a text, trimmed; else empty.
std::string text_arg(const nlohmann::json& args, const char* name);
// "role" trimmed and cut to its first 24 characters; none when missing, not a text or blank.
std::optional<std::string> role_of(const nlohmann::json& args);

struct StartRequest {
    std::string title;
    std::string task;
    std::optional<std::string> role;
};

// What the caller is, as the start checks need it.
struct Caller {
    bool workers_enabled = true;
    bool is_worker = false;   // it has a lead itself
    std::size_t workers = 0;  // tabs of its project whose lead it is
};

// The request, or the first failed check's text for the agent.
std::variant<StartRequest, std::string> check_start(const nlohmann::json& args, const Caller& caller);

}  // namespace workers
