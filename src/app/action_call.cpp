// Starting a voice call about a tab: the key from the keyring (read on a thread, since the
// keyring may wait for an unlock), else OPENAI_API_KEY; then the conversation and the config.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "app/quillmesh.h"
#include "app/setting_ranges.h"
#include "context/context.h"
#include "platform/wording.h"
#include "term/terminal.h"
#include "utf8_text/utf8_text.h"
#include "voice/endpoint.h"

namespace app {

namespace {

// A keyring that answers within this is not waited for aloud.
constexpr std::chrono::milliseconds kKeyringMoment{1000};

// OPENAI_API_KEY, when it is set and not blank (taken as it is); else null.
const char* environment_key() {
    const char* env = std::getenv("OPENAI_API_KEY");
    return env && !utf8_text::trim(env).empty() ? env : nullptr;
}

// The keyring has not answered yet: it may wait for the person to unlock it, for as long as
// they take. What the unlock leads to depends on whether a key is stored, not known yet, and
// on OPENAI_API_KEY, used when none is.
std::string keyring_wait(bool still) {
    const std::string keyring(platform::kKeyringName);
    return std::string("Quillmesh is ") + (still ? "still " : "") + "waiting for your " + keyring +
           " to give it the OpenAI key. If it asks to be unlocked, unlock it: the call then starts" +
           (environment_key() ? ", with the key in OPENAI_API_KEY if none is stored there."
                              : ", or the Voice call page opens if no key is stored.");
}

}  // namespace

void Quillmesh::start_call(std::uint64_t tab) {
    if (screenshot_mode()) return;
    if (call && voice::going(call->state())) {
        show_notice("A call is already going. Hang up first.");
        return;
    }
    if (pending_call_) {
        // The press before this one is still reading the key.
        show_notice(keyring_wait(true));
        pending_call_->said_waiting = true;
        return;
    }
    PendingCall pending;
    pending.tab = tab;
    pending.pressed = now();
    std::thread([store = action_services.secrets, slot = pending.slot, repaint = repaint_] {
        std::optional<std::string> key = store ? store->read(kKeyService, kKeyAccount) : std::nullopt;
        {
            std::lock_guard lock(slot->mutex);
            slot->key = std::move(key);
            slot->done = true;
        }
        if (repaint) repaint->request();
    }).detach();
    pending_call_ = std::move(pending);
}

bool Quillmesh::finish_call_start() {
    if (!pending_call_) return false;
    std::optional<std::string> stored;
    bool answered = false;
    {
        std::lock_guard lock(pending_call_->slot->mutex);
        answered = pending_call_->slot->done;
        if (answered) stored = pending_call_->slot->key;
    }
    if (!answered) {
        if (pending_call_->said_waiting) return false;
        // Every frame asks again for the one that tells the wait, should the keyring not answer by then.
        if (const Instant due = pending_call_->pressed + kKeyringMoment; now() < due) {
            frame_at(due);
            return false;
        }
        pending_call_->said_waiting = true;
        show_notice(keyring_wait(false));
        return true;
    }
    std::uint64_t id = pending_call_->tab;
    pending_call_.reset();

    // The keyring's value is trimmed; the environment's is taken as it is, once it is not blank.
    std::string key;
    if (stored) key = utf8_text::trim(*stored);
    if (key.empty())
        if (const char* env = environment_key()) key = env;
    if (key.empty()) {
        settings_open = true;
        settings_page = SettingsPage::VoiceCall;
        voice_key_message = "Voice calls use your own OpenAI key. Paste it here once, then press the phone again.";
        return true;
    }
    // The key goes into a request header, where a line break would end it.
    if (voice::has_control(key)) {
        show_notice("Your OpenAI key has a line break or another control character in it. "
                    "Paste it again on the Voice call page of the settings.");
        return true;
    }

    switch (action_services.mic_access()) {
        case 2:
            show_notice("The system is asking to use the microphone. Allow it, then press the phone again.");
            return true;
        case 1:
            show_notice(
                "The microphone is blocked for Quillmesh. Turn it on in the window that just opened, then call again.");
            action_services.open_mic_settings();
            return true;
        default:
            break;
    }

    std::size_t p = 0;
    Tab* tab = find_tab(id, &p);
    if (!tab) return true;
    const Project& project = projects[p];

    std::string conversation;
    if (tab->session_id)
        if (auto text = context::transcript(project.path, *tab->session_id); text && !text->empty())
            conversation = std::move(*text);
    if (conversation.empty() && tab->terminal) {
        std::string screen(utf8_text::trim(tab->terminal->screen_text()));
        if (!screen.empty()) conversation = "(What the terminal shows right now)\n" + screen;
    }

    voice::CallConfig config;
    config.key = std::move(key);
    config.model = settings.model;
    config.voice = settings.voice;
    config.instructions = voice::instructions(context::without_home(tab->display_title()), project.name,
                                              settings.language, context::without_home(conversation));
    config.speed = std::clamp(settings.voice_speed, kVoiceSpeedMin, kVoiceSpeedMax);
    config.max_minutes = settings.max_minutes;
    config.full_duplex = settings.full_duplex;
    config.echo_cancel = settings.echo_cancel;
    call = action_services.start_call(id, config, repaint_);
    return true;
}

}  // namespace app
