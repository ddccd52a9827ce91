/*
 * Asks the PulseAudio server for its default sink by running a private main loop until a query
 * finishes or the deadline passes. Control runs through callbacks: once the context is ready the
 * server info gives the default sink's name, and the sink info callback builds the text. Query is
 * the state the callbacks share with the loop, where done ends the loop and text holds the result.
 */
#include "voice/pulse_sink.h"

#include <pulse/pulseaudio.h>

namespace voice {

namespace {

struct Query {
    bool done = false;
    std::optional<std::string> text;
};

void add(std::string& text, const char* part) {
    // Null or empty parts are skipped, so a missing field leaves no doubled space.
    if (!part || !*part) return;
    if (!text.empty()) text += ' ';
    text += part;
}

void on_sink(pa_context*, const pa_sink_info* info, int eol, void* data) {
    auto& q = *static_cast<Query*>(data);
    // The end-of-list call also comes after a sink was found, so it only marks the query done and
    // keeps the text from the earlier call.
    if (eol != 0 || !info) {
        q.done = true;
        return;
    }
    std::string text;
    add(text, info->description);
    if (info->active_port) {
        add(text, info->active_port->name);
        add(text, info->active_port->description);
    }
    add(text, pa_proplist_gets(info->proplist, PA_PROP_DEVICE_FORM_FACTOR));
    q.text = std::move(text);
}

void on_server(pa_context* context, const pa_server_info* info, void* data) {
    auto& q = *static_cast<Query*>(data);
    // Without a default sink name, or when the request cannot be issued, the query ends with no
    // text.
    pa_operation* op = info && info->default_sink_name
                           ? pa_context_get_sink_info_by_name(context, info->default_sink_name, on_sink, data)
                           : nullptr;
    // Dropping the reference does not cancel the operation; its callback still runs from the loop.
    if (op)
        pa_operation_unref(op);
    else
        q.done = true;
}

void on_state(pa_context* context, void* data) {
    auto& q = *static_cast<Query*>(data);
    switch (pa_context_get_state(context)) {
        case PA_CONTEXT_READY:
            if (pa_operation* op = pa_context_get_server_info(context, on_server, data))
                pa_operation_unref(op);
            else
                q.done = true;
            break;
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            q.done = true;
            break;
        default:
            break;
    }
}

}  // namespace

std::optional<std::string> default_sink_description(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    pa_mainloop* loop = pa_mainloop_new();
    if (!loop) return std::nullopt;
    pa_proplist* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "Quillmesh");
    pa_context* context = pa_context_new_with_proplist(pa_mainloop_get_api(loop), "Quillmesh", props);
    pa_proplist_free(props);
    Query q;
    if (context) {
        pa_context_set_state_callback(context, on_state, &q);
        // PA_CONTEXT_NOAUTOSPAWN keeps an absent server from being started; a failed connect ends
        // the wait at once.
        if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) q.done = true;
        while (!q.done) {
            // Each iteration waits at most the remaining time, in microseconds as
            // pa_mainloop_prepare takes it.
            const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            if (pa_mainloop_prepare(loop, int(left.count())) < 0 || pa_mainloop_poll(loop) < 0 ||
                pa_mainloop_dispatch(loop) < 0)
                break;
        }
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
    pa_mainloop_free(loop);
    // A timeout or loop failure leaves done false and returns nothing even if text was already
    // set; a finished query without a sink also returns nothing.
    return q.done ? q.text : std::nullopt;
}

}  // namespace voice
