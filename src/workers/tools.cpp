/*
 * Builds the tool list that a lead's agent is served, as one JSON array of entries, each holding a
 * name, a description and an object input schema. property makes one schema property. tool wraps
 * the properties and the required names into an inputSchema. tools() calls them in a fixed order:
 * start, list, read, message, retry, stop. One worker_id property object is built once and handed
 * to each tool that takes only an id.
 */
#include "workers/tools.h"

namespace workers {

namespace {

using nlohmann::json;

// The description key is added only when one is passed, so property("integer") yields just
// {"type":"integer"}.
json property(const char* type, const char* description = nullptr) {
    json p = {{"type", type}};
    if (description) p["description"] = description;
    return p;
}

// An empty required list leaves the "required" key out, as for list_workers, instead of writing an
// empty array.
json tool(const char* name, const char* description, json properties, std::vector<const char*> required) {
    json schema = {{"type", "object"}, {"properties", std::move(properties)}};
    if (!required.empty()) schema["required"] = required;
    return {{"name", name}, {"description", description}, {"inputSchema", std::move(schema)}};
}

}  // namespace

json tools() {
    // Shared by read_worker, retry_worker and stop_worker; tool takes its properties by value, so
    // each entry gets its own copy.
    json worker_id = {{"worker_id", property("integer")}};
    return json::array({
        tool(
            "start_worker",
            "Start a worker: a separate Claude agent in a new Quillmesh tab in this project, which begins on the "
            "task you give it. Use it to hand off independent pieces of work that can run in parallel. The person "
            "sees each worker as a card on the board, joined to you. Returns the worker's id.",
            {{"title", property("string", "A short name for the worker's tab, e.g. \"Review the installer\"")},
             {"task", property("string", "The full task, written so the worker can do it without asking you anything")},
             {"role",
              property("string",
                       "Optional short role shown on the worker's card, e.g. Builder, Reviewer, QA, Researcher")}},
            {"title", "task"}),
        tool("list_workers",
             "Your workers: id, title, whether each is working or ready, and the start of its latest reply.",
             json::object(), {}),
        tool("read_worker", "A worker's latest reply in full, and whether it is still working.", worker_id,
             {"worker_id"}),
        tool("message_worker", "Send a message to one of your workers, as if typed into its tab.",
             {{"worker_id", property("integer")}, {"message", property("string")}}, {"worker_id", "message"}),
        tool("retry_worker",
             "Start a worker again (for example after it stopped or failed). It carries on with its own "
             "conversation; send it a message afterwards if it needs new instructions.",
             worker_id, {"worker_id"}),
        tool("stop_worker", "Stop one of your workers and close its tab.", worker_id, {"worker_id"}),
    });
}

}  // namespace workers
