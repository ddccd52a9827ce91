/*
 * Runs one voice call: connects the socket, waits for session.created to send the session setup
 * and a first response.create, then loops on 15 ms reads. Each pass handles one JSON event,
 * applies the UI's commands from Call::Shared, sends queued microphone samples and queues server
 * audio on the speaker ring, and checks the time limit. UI state lives in shared_.call under
 * shared_.mutex, and each change asks for a repaint; the audio rings have their own mutexes.
 * Hang-up or the time limit cancels any running response, asks for a summary, stores it and
 * closes, after which reads go on for at most 1.5 s.
 */
#include "voice/session.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "clock/clock.h"
#include "gui/repaint.h"
#include "utf8_text/utf8_text.h"
#include "voice/audio_link.h"
#include "voice/captions.h"
#include "voice/events.h"
#include "voice/pcm.h"
#include "voice/realtime_socket.h"
#include "voice/start.h"

namespace voice {

using nlohmann::json;
using namespace std::chrono_literals;
using Failure = std::optional<std::string>;

// Compact JSON with UTF-8 left unescaped; the result is nullopt on success, otherwise the socket's
// error text with a prefix.
std::optional<std::string> send(RealtimeSocket& socket, const json& value) {
    // Instructions carry a transcript that may hold broken UTF-8: send it mended, never throw.
    if (auto error = socket.send_text(value.dump(-1, ' ', false, json::error_handler_t::replace)))
        return "send failed: " + *error;
    return std::nullopt;
}

std::optional<std::string> dispatch_wrap_up(RealtimeSocket& socket, bool& awaiting_summary,
                                            std::string& summary_buffer) {
    // Set before sending, so the text deltas of this response land in the just-cleared buffer; the
    // response event goes out only if the item did.
    awaiting_summary = true;
    summary_buffer.clear();
    if (auto failure = send(socket, wrap_up_item_event())) return failure;
    return send(socket, wrap_up_response_event());
}

namespace {

const json kResponseCancel = {{"type", "response.cancel"}};

// The string at `pointer`, or nothing when it is missing or not a string.
const std::string* string_at(const json& event, const char* pointer) {
    const json::json_pointer ptr(pointer);
    if (!event.contains(ptr)) return nullptr;
    const json& v = event.at(ptr);
    return v.is_string() ? &v.get_ref<const std::string&>() : nullptr;
}

class Session {
public:
    Session(const CallConfig& config, const SocketParts& parts)
        : config_(config),
          shared_(*parts.shared),
          audio_(*parts.audio),
          repaint_(parts.repaint.get()),
          clock_(*parts.clock),
          endpoint_(parts.endpoint) {
        // The steps convert between device rates and the 24000 Hz used on the socket: a 48000 Hz
        // microphone gives 2.0, a 48000 Hz speaker 0.5, and a speaker rate of 0 leaves 1.0.
        mic_resampler_.step = double(audio_.mic_rate) / 24000.0;
        speaker_resampler_.step = audio_.speaker_rate ? 24000.0 / double(audio_.speaker_rate) : 1.0;
        time_limit_ = std::chrono::minutes(std::max<std::uint32_t>(config.max_minutes, 1));
        // A twenty-fifth of a second at the microphone rate, for example 1920 samples at 48000 Hz;
        // pump_audio takes nothing until that many are queued.
        chunk_ = audio_.mic_rate / 25;
    }

    Failure run();

private:
    const CallConfig& config_;
    Call::Shared& shared_;
    AudioLink& audio_;
    gui::Repaint* repaint_;
    const app::Clock& clock_;
    Endpoint endpoint_;
    RealtimeSocket socket_;

    app::Instant connected_{}, call_start_{}, last_speaker_{};
    std::optional<app::Instant> wrap_start_, close_start_;
    // opened_ is set once the upgrade succeeds and live_ once session.created is answered.
    // pending_wrap_up_ means the summary request waits for the running response to end, and
    // awaiting_summary_ routes text into summary_buffer_.
    bool opened_ = false, live_ = false, response_active_ = false, pending_wrap_up_ = false, awaiting_summary_ = false;
    std::string summary_buffer_;
    Resampler mic_resampler_, speaker_resampler_;
    std::chrono::milliseconds time_limit_{};
    std::uint32_t chunk_ = 0;
    std::vector<float> taken_;  // microphone samples of one pass; its memory is kept

    void repaint() {
        if (repaint_) repaint_->request();
    }
    void set_state(CallState state) {
        {
            std::lock_guard lock(shared_.mutex);
            shared_.call.state = std::move(state);
        }
        repaint();
    }
    // End was asked for, or nobody holds the call any more.
    bool end_requested() {
        // Only looks at the queue and leaves End in it for on_commands; connect also polls this as
        // its cancel check.
        std::lock_guard lock(shared_.mutex);
        return shared_.dropped || std::find(shared_.commands.begin(), shared_.commands.end(), Cmd::End) !=
                                      shared_.commands.end();
    }
    void send_close() {
        socket_.close();
        // close_start_ stops event handling in run and starts the 1.5 s wait for the server's
        // close.
        close_start_ = clock_.now();
    }
    void clear_speaker() {
        std::lock_guard lock(audio_.speaker_mutex);
        audio_.speaker.clear();
    }

    Failure connect();
    Failure set_up_session();
    Failure on_waiting_event(const json& event);
    Failure on_live_event(const json& event);
    Failure on_error_event(const json& event);
    Failure on_response_end(bool cancelled_or_done, const json& event);
    // Commands, audio, time limit and wrap-up of one pass; `over` set when the thread should end.
    Failure on_commands(bool& over);
    Failure begin_wrap_up();
    Failure pump_audio();
};

Failure Session::connect() {
    // Model and key are checked before connecting, so odd characters never reach the request
    // target or the Authorization header.
    if (!valid_model(config_.model)) return std::string("The voice model name has odd characters. Check it in Settings.");
    const std::string authorization = "Bearer " + config_.key;
    if (has_odd_bytes(authorization)) return std::string("the OpenAI key has odd characters");
    const std::string target = endpoint_.path + "?model=" + config_.model;
    const ConnectResult result = socket_.connect(endpoint_, target, authorization, [this] { return end_requested(); });
    switch (result.kind) {
        case ConnectResult::Open:
            opened_ = true;
            return std::nullopt;
        case ConnectResult::Cancelled:
            return std::nullopt;
        case ConnectResult::Refused:
            if (result.status == 401) return std::string("OpenAI refused the key (401). Check it in Settings.");
            return "OpenAI answered " + without_controls(result.text);
        case ConnectResult::Unreachable:
            return "Could not reach OpenAI: " + result.text;
    }
    return std::nullopt;
}

Failure Session::set_up_session() {
    // The setup goes out first, then a first response, which response_active_ records. The clock
    // restarts here, so the time limit and the no-sound warning count from this point.
    if (auto failure = send(socket_, session_update_event(config_))) return failure;
    if (auto failure = send(socket_, json{{"type", "response.create"}})) return failure;
    call_start_ = clock_.now();
    {
        std::lock_guard lock(shared_.mutex);
        shared_.call.started_ms = clock_.now_ms();
        // Start time and Live state are written under one lock, so the UI never sees one without
        // the other.
        shared_.call.state = Live{};
    }
    repaint();
    response_active_ = true;
    live_ = true;
    return std::nullopt;
}

Failure Session::on_waiting_event(const json& event) {
    const std::string* type = string_at(event, "/type");
    if (!type) return std::nullopt;
    // A server error before setup ends the call with its text; any other event is ignored until
    // session.created.
    if (*type == "error") return error_text(event);
    if (*type == "session.created") return set_up_session();
    return std::nullopt;
}

Failure Session::on_response_end(bool is_done, const json& event) {
    {
        std::lock_guard lock(shared_.mutex);
        for (Caption& c : shared_.call.captions) c.done = true;
    }
    const std::string* status = string_at(event, "/response/status");
    const bool cancelled = status && *status == "cancelled";
    // If a wrap-up was waiting, its request goes out now. If the summary response finished without
    // a cancel, the summary is stored and the socket closed. Otherwise no response is running.
    // Example: hang-up mid-reply sends a cancel, and the cancelled response.done lands in the
    // first case.
    if (pending_wrap_up_) {
        if (auto failure = dispatch_wrap_up(socket_, awaiting_summary_, summary_buffer_)) return failure;
        pending_wrap_up_ = false;
        response_active_ = true;
    } else if (awaiting_summary_ && is_done && !cancelled) {
        {
            std::lock_guard lock(shared_.mutex);
            shared_.call.summary = std::move(summary_buffer_);
        }
        summary_buffer_.clear();
        send_close();
        pending_wrap_up_ = response_active_ = awaiting_summary_ = false;
    } else {
        pending_wrap_up_ = response_active_ = false;
    }
    return std::nullopt;
}

Failure Session::on_error_event(const json& event) {
    const std::string* code_at = string_at(event, "/error/code");
    const std::string* message_at = string_at(event, "/error/message");
    const std::string code = code_at ? *code_at : "";
    const std::string message = message_at ? *message_at : "";
    // The summary request collided with a response the server is still running: cancel that one,
    // and the request is sent again when it ends, through the pending_wrap_up_ case of
    // on_response_end.
    if (awaiting_summary_ && code == "conversation_already_has_active_response") {
        awaiting_summary_ = false;
        if (auto failure = send(socket_, kResponseCancel)) return failure;
        pending_wrap_up_ = true;
        return std::nullopt;
    }
    // Errors from cancelling when nothing is running are dropped. Any other error is logged by its
    // code and shown as a caption, and the call goes on.
    if (code == "response_cancel_not_active") return std::nullopt;
    if (utf8_text::to_lower(message).find("no active response") != std::string::npos) return std::nullopt;
    std::fprintf(stderr, "[call] server error %s\n", without_controls(code).c_str());
    push_caption(shared_, false, "⚠ " + error_text(event), true);
    return std::nullopt;
}

Failure Session::on_live_event(const json& event) {
    const std::string* type_at = string_at(event, "/type");
    if (!type_at) return std::nullopt;
    const std::string& type = *type_at;
    if (type == "response.created") {
        response_active_ = true;
    } else if (type == "response.done" || type == "response.cancelled") {
        return on_response_end(type == "response.done", event);
    } else if (type == "response.text.delta" || type == "response.output_text.delta") {
        // Text counts only while a summary is awaited; the done event below replaces the deltas
        // with the whole text.
        if (const std::string* delta = string_at(event, "/delta"); delta && awaiting_summary_) summary_buffer_ += *delta;
    } else if (type == "response.text.done" || type == "response.output_text.done") {
        if (const std::string* text = string_at(event, "/text"); text && awaiting_summary_) summary_buffer_ = *text;
    } else if (type == "response.output_audio.delta") {
        const std::string* delta = string_at(event, "/delta");
        if (!delta) return std::nullopt;
        // Undecodable audio is dropped. The rest goes from 16-bit PCM to float, then to the
        // speaker rate, then onto the speaker ring, which may grow here, off the audio thread.
        auto bytes = base64_decode(*delta);
        if (!bytes) return std::nullopt;
        std::vector<float> samples = speaker_resampler_.run(floats_from_pcm16(*bytes));
        std::lock_guard lock(audio_.speaker_mutex);
        audio_.speaker.push_growing(samples);
    } else if (type == "input_audio_buffer.speech_started") {
        clear_speaker();
    } else if (type == "response.output_audio_transcript.delta") {
        if (const std::string* delta = string_at(event, "/delta")) push_caption(shared_, false, *delta, false);
    } else if (type == "response.output_audio_transcript.done") {
        if (const std::string* text = string_at(event, "/transcript")) push_caption(shared_, false, *text, true);
    } else if (type == "conversation.item.input_audio_transcription.completed") {
        if (const std::string* text = string_at(event, "/transcript")) {
            // The caller's words are trimmed and blank ones skipped; these captions pass true
            // where the model's pass false.
            const std::string_view said = utf8_text::trim(*text);
            if (!said.empty()) push_caption(shared_, true, said, true);
        }
    } else if (type == "error") {
        return on_error_event(event);
    }
    return std::nullopt;
}

Failure Session::begin_wrap_up() {
    wrap_start_ = clock_.now();
    set_state(WrappingUp{});
    Failure failure;
    // With a response running, the summary request waits until its cancel has finished. Either way
    // response_active_ is set, because a response is now in flight or awaited.
    if (response_active_) {
        failure = send(socket_, kResponseCancel);
        pending_wrap_up_ = true;
    } else {
        failure = dispatch_wrap_up(socket_, awaiting_summary_, summary_buffer_);
    }
    response_active_ = true;
    return failure;
}

Failure Session::on_commands(bool& over) {
    std::deque<Cmd> commands;
    bool dropped = false;
    {
        std::lock_guard lock(shared_.mutex);
        // The swap takes every queued command at once and leaves the UI's queue empty while they
        // are handled.
        commands.swap(shared_.commands);
        dropped = shared_.dropped;
    }
    for (Cmd cmd : commands) {
        if (cmd == Cmd::Interrupt) {
            clear_speaker();
            // Moving last_speaker_ 5 s back, past the 700 ms echo window, lets the microphone
            // through at once.
            last_speaker_ = clock_.now() - 5s;
            if (response_active_)
                if (auto failure = send(socket_, kResponseCancel)) return failure;
        } else if (cmd == Cmd::End || wrap_start_) {
            send_close();
            return std::nullopt;
        } else {  // the first HangUp
            clear_speaker();
            if (auto failure = begin_wrap_up()) return failure;
        }
    }
    if (dropped) {
        // Nobody holds the call any more, so the thread leaves without waiting for the server's
        // close.
        socket_.close();
        over = true;
    }
    return std::nullopt;
}

Failure Session::pump_audio() {
    const app::Instant now = clock_.now();
    const std::uint64_t now_ms = clock_.now_ms();
    const std::uint64_t last_pull = audio_.last_pull_ms.load(std::memory_order_relaxed);
    // Time since the speaker callback last pulled samples. At 500 ms or more playback has stalled,
    // so the queue is dropped instead of played late. A clock behind last_pull counts as 0.
    const std::uint64_t age = now_ms > last_pull ? now_ms - last_pull : 0;
    bool queued = false;
    {
        std::lock_guard lock(audio_.speaker_mutex);
        if (!audio_.speaker.empty() && age >= 500) audio_.speaker.clear();
        queued = !audio_.speaker.empty();
    }
    if (queued) last_speaker_ = now;
    bool changed = false;
    {
        std::lock_guard lock(shared_.mutex);
        changed = shared_.call.speaking != queued;
        shared_.call.speaking = queued;
    }
    if (changed) repaint();

    std::vector<float>& taken = taken_;
    taken.clear();
    {
        std::lock_guard lock(audio_.mic_mutex);
        // Samples are taken once chunk_ are queued, even when they are not sent, so they never
        // pile up during the echo guard or wrap-up; taken_ keeps its memory.
        if (!audio_.mic.empty() && audio_.mic.size() >= chunk_) audio_.mic.take_all(taken);
    }
    // Without full duplex the microphone stays muted for 700 ms after speaker audio was last
    // queued, so the model does not hear itself.
    const bool echo_guard = !config_.full_duplex && now - last_speaker_ < 700ms;

    if (now - call_start_ > 5s) {
        bool warn = false;
        {
            std::lock_guard lock(shared_.mutex);
            CallShared& c = shared_.call;
            if (!c.no_sound_warned && !c.muted && c.peak < 0.0005f) {
                c.no_sound_warned = true;
                push_caption(c, false, "⚠ No sound is reaching Quillmesh from your microphone.", true);
                warn = true;
            }
        }
        if (warn) repaint();
    }

    if (taken.empty() || echo_guard || wrap_start_) return std::nullopt;
    const std::vector<float> resampled = mic_resampler_.run(taken);
    // The resampled audio is packed as 16-bit PCM, base64-encoded and sent as one
    // input_audio_buffer.append.
    const std::string audio = base64_encode(pcm16_from_floats(resampled));
    return send(socket_, json{{"type", "input_audio_buffer.append"}, {"audio", audio}});
}

Failure Session::run() {
    if (auto failure = connect()) return failure;
    if (!opened_) return std::nullopt;  // End while connecting: nothing was sent
    connected_ = call_start_ = clock_.now();
    last_speaker_ = connected_ - 5s;

    for (;;) {
        const ReadResult message = socket_.read(15ms);
        if (message.kind == ReadResult::Closed) return std::nullopt;
        if (message.kind == ReadResult::Broken) {
            if (close_start_) return std::nullopt;
            return "The call dropped: " + message.text;
        }
        if (message.kind == ReadResult::Text && !close_start_) {
            // Parsing without exceptions gives a discarded value on bad JSON, which is_object
            // rejects like any other non-object.
            const json event = json::parse(message.text, nullptr, false);
            if (event.is_object()) {
                if (live_) {
                    if (auto failure = on_live_event(event)) return failure;
                    repaint();
                } else if (auto failure = on_waiting_event(event)) {
                    return failure;
                }
            }
        }
        const app::Instant now = clock_.now();
        if (close_start_) {
            // After the close, reading goes on for up to 1.5 s so the server's close can arrive;
            // after that the thread gives up.
            if (now - *close_start_ <= 1500ms) continue;
            return std::nullopt;
        }
        if (!live_) {
            // End (Cancel) is honoured while waiting too, before anything billable goes out.
            if (end_requested()) {
                send_close();
                continue;
            }
            if (now - connected_ > 15s) return std::string("OpenAI did not answer in time.");
            continue;
        }

        bool over = false;
        if (auto failure = on_commands(over)) return failure;
        if (over) return std::nullopt;
        if (close_start_) continue;
        if (auto failure = pump_audio()) return failure;

        if (!wrap_start_ && now - call_start_ > time_limit_) {
            push_caption(shared_, false, "⏱ Time limit reached, wrapping up.", true);
            if (auto failure = begin_wrap_up()) return failure;
        }
        if (wrap_start_) {
            // After 10 s without a finished summary, any non-blank text that arrived is kept and
            // the socket is closed.
            if (now - *wrap_start_ > 10s) {
                if (!utf8_text::trim(summary_buffer_).empty()) {
                    std::lock_guard lock(shared_.mutex);
                    shared_.call.summary = summary_buffer_;
                }
                send_close();
            }
            if (now - *wrap_start_ > 30s) return std::nullopt;
        }
    }
}

}  // namespace

std::optional<std::string> run_socket(const CallConfig& config, const SocketParts& parts) {
    Session session(config, parts);
    return session.run();
}

}  // namespace voice
