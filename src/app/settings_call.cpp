// The Voice call page: the OpenAI key (kept only in the keyring), the model, the voice and its
// speed, the language a call starts in, the longest call and the two microphone switches. The
// keyring may wait on D-Bus, so stores and deletes run on a thread and answer a later frame.
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include "app/quillmesh.h"
#include "app/setting_ranges.h"
#include "app/settings_widgets.h"
#include "app/voice_key.h"
#include "gui/repaint.h"
#include "platform/wording.h"

namespace app {

namespace {

// Each voice is stored under the same word it is shown as.
const std::vector<Choice> kVoices = {
    {"alloy", "alloy"}, {"ash", "ash"},     {"ballad", "ballad"}, {"cedar", "cedar"},     {"coral", "coral"},
    {"echo", "echo"},   {"marin", "marin"}, {"sage", "sage"},     {"shimmer", "shimmer"}, {"verse", "verse"}};

// ImGui keeps its own copies of what the field held while it was edited: wipe them too.
void wipe_field_copies(ImGuiID id) {
    ImGuiInputTextState& s = ImGui::GetCurrentContext()->InputTextState;
    // Acts only when ImGui's live edit state belongs to this field. Another field's state is left
    // alone.
    if (s.ID != id) return;
    std::fill(s.TextW.begin(), s.TextW.end(), ImWchar(0));
    std::fill(s.TextA.begin(), s.TextA.end(), '\0');
    std::fill(s.InitialTextA.begin(), s.InitialTextA.end(), '\0');
    s.CurLenA = s.CurLenW = 0;
}

// One of the two model buttons; the chosen one is outlined in the accent colour.
bool model_button(RowControl& at, const theme::Theme& t, const char* label, const char* value, std::string& model) {
    // Returns true only when a model that was not already chosen is clicked, so clicking the
    // chosen model counts as no change.
    const bool chosen = model == value;
    // If the 12.5 pt font is not available, the button uses the current font and skips the push
    // and pop.
    ImFont* font = gui::Fonts::of_current().get(gui::Family::Proportional, 12.5f);
    if (font) ImGui::PushFont(font);
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImVec2 size(ImGui::CalcTextSize(label).x + style.FramePadding.x * 2, ImGui::GetFrameHeight());
    at.place(size.x, size.y);
    ImGui::PushStyleColor(ImGuiCol_Button, (chosen ? t.hover : t.surface).to_imgui());
    ImGui::PushStyleColor(ImGuiCol_Text, (chosen ? t.text : t.text_dim).to_imgui());
    ImGui::PushStyleColor(ImGuiCol_Border, (chosen ? t.accent : t.border).to_imgui());
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 6.0f);
    const bool clicked = ImGui::Button(label, size);
    place_last_item("option");
    // The pops match the pushes above: two style vars and three colours.
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor(3);
    if (font) ImGui::PopFont();
    if (!clicked || chosen) return false;
    model = value;
    return true;
}

}  // namespace

// Turns a key button or Enter into a keyring store or delete that runs off the frame thread.
// key_job_ holds the pending job until voice_key_result collects its message.
void Quillmesh::voice_key_press(KeyPress press) {
    if (key_job_) return;  // the keyring has not answered the last press yet
    std::optional<std::string> clipboard;
    std::string clipboard_error = "there is no window";
    // The clipboard is read only for Paste and only with a window. In every other case key_press
    // gets no clipboard text, plus the error saying why.
    if (press == KeyPress::Paste && window_) clipboard = window_->clipboard_text();
    KeyStep step = key_press(press, voice_key_text, clipboard, clipboard_error);
    // The clipboard copy is wiped as soon as key_press has used it.
    if (clipboard) wipe(*clipboard);
    if (step.message) {
        voice_key_message = step.message->text;
        voice_key_ok = step.message->ok;
    }
    // A press that neither offers a key nor asks for a removal only updates the message.
    if (!step.candidate && !step.remove) return;
    if (step.candidate) {
        wipe(voice_key_text);
        // A key that key_problem rejects is wiped and shows an error without reaching the keyring.
        // The field is already cleared.
        if (auto problem = key_problem(*step.candidate)) {
            voice_key_message = problem->text;
            voice_key_ok = false;
            wipe(*step.candidate);
            return;
        }
    }
    auto job = std::make_shared<KeyJob>();
    // The thread owns a share of the job, the store and the repaint handle, so it can finish even
    // if key_job_ is dropped first. It receives the candidate key by move.
    std::thread([job, store = action_services.secrets, repaint = repaint_,
                 candidate = std::move(step.candidate)]() mutable {
        std::optional<std::string> error;
        bool found = false;  // a delete found a key to delete
        if (!store) {
            error = "there is no keyring";
        } else if (candidate) {
            error = store->write(kKeyService, kKeyAccount, "OpenAI key for Quillmesh voice calls", *candidate);
        } else {
            platform::Removal removal = store->remove(kKeyService, kKeyAccount);
            error = std::move(removal.error);
            found = removal.found;
        }
        // A write gets the saved message. A delete gets the removed message, which also depends on
        // whether there was a key to delete.
        KeyMessage message = candidate ? saved_message(*candidate, error) : removed_message(error, found);
        if (candidate) wipe(*candidate);
        {
            // The message is handed over under the job's mutex because voice_key_result reads it
            // from the frame thread.
            std::lock_guard lock(job->mutex);
            job->message = std::move(message);
        }
        // Asks for a repaint so a frame runs and voice_key_result picks up the answer without
        // waiting for input.
        if (repaint) repaint->request();
    }).detach();
    key_job_ = std::move(job);
}

// Polls the pending job once per call. Until the thread posts its message, key_job_ stays set,
// which makes voice_key_press ignore new presses.
void Quillmesh::voice_key_result() {
    if (!key_job_) return;
    std::optional<KeyMessage> message;
    {
        std::lock_guard lock(key_job_->mutex);
        message = std::move(key_job_->message);
    }
    if (!message) return;
    // The job is dropped only after its message arrives, which lets the next press start a new
    // job.
    key_job_.reset();
    voice_key_message = std::move(message->text);
    voice_key_ok = message->ok;
}

bool Quillmesh::settings_call(const theme::Theme& t) {
    // Collects any keyring answer first, so a finished store or delete shows on this frame's page.
    voice_key_result();
    Settings& s = settings;
    page_title(t.text, t.text_dim, "Voice call",
               "Talk with an agent. Uses your own OpenAI account: about 2 to 5 cents a minute with Realtime mini, "
               "about 3 times that with Realtime.");

    section(t.text_faint, "OpenAI key");
    std::optional<KeyPress> press;
    // The description wraps before the three buttons and the field at its smallest.
    const float key_least = row_button_width("Remove##voice-key") + row_button_width("Paste key##voice-key") +
                            row_button_width("Save##voice-key") + 60 + 4 + 3 * ImGui::GetStyle().ItemSpacing.x;
    // The key row always returns false. The key lives only in the keyring and never marks the
    // settings as changed.
    settings_row(
        t, "Key",
        "Kept in your " + std::string(platform::kMachineWord) + "'s " + std::string(platform::kKeyringName) +
            ", never in a file.",
        [&](RowControl& at) {
            if (row_button(at, "Remove##voice-key")) press = KeyPress::Remove;
            if (row_button(at, "Paste key##voice-key", 0, "Copy your key from the OpenAI website, then click here"))
                press = KeyPress::Paste;
            if (row_button(at, "Save##voice-key")) press = KeyPress::Save;
            // The field takes what is left of the row minus 4 px, kept between 60 and 130 px. For
            // example, 200 px left gives 130, and 50 px gives 60.
            const float width = std::clamp(at.available() - 4, 60.0f, 130.0f);
            at.place(width, ImGui::GetFrameHeight());
            ImGui::SetNextItemWidth(width);
            const std::string hint = std::string(kKeyPrefix) + "…";
            // The Password flag hides the typed key. EnterReturnsTrue makes Enter a fourth kind of
            // press alongside the three buttons.
            if (ImGui::InputTextWithHint("##voice-key-field", hint.c_str(), &voice_key_text,
                                         ImGuiInputTextFlags_Password | ImGuiInputTextFlags_EnterReturnsTrue))
                press = KeyPress::Enter;
            place_last_item("field");
            // The item ID is kept so wipe_field_copies can later find ImGui's copy of this field.
            key_field_id_ = ImGui::GetItemID();
            return false;
        },
        key_least);
    if (press) {
        voice_key_press(*press);
        // Once a press has emptied the key text, ImGui's own buffers for the field are wiped as
        // well.
        if (voice_key_text.empty()) wipe_field_copies(key_field_id_);
    }
    // The message shows in green when ok and in the working colour otherwise.
    if (voice_key_message) text_line(*voice_key_message, 12, voice_key_ok ? t.green : t.working, true);

    bool changed = false;
    section(t.text_faint, "Voice");
    changed |= settings_row(t, "Model", "Realtime sounds best; mini costs about a third.", [&](RowControl& at) {
        bool c = model_button(at, t, "Realtime", "gpt-realtime", s.model);
        c |= model_button(at, t, "Realtime mini", "gpt-realtime-mini", s.model);
        return c;
    });
    changed |= dropdown_row(t, "Voice", "The agent's voice on calls.", "voice", kVoices, s.voice);
    changed |= settings_row(t, "Speaking speed", "1.0 is normal.", [&](RowControl& at) {
        return step_slider(at, "##voice_speed", s.voice_speed, kVoiceSpeedMin, kVoiceSpeedMax, 0.05f, "%.2f×");
    });
    changed |= settings_row(t, "Start the call in", "The agent opens in this language, then follows yours.",
                            [&](RowControl& at) { return text_field(at, "##language", s.language, 140); });
    changed |= settings_row(t, "Longest call", "The call wraps up by itself after this.", [&](RowControl& at) {
        // The stored whole-minute value is clamped into the slider's range for display. It is
        // written back only when the slider moves, so an out-of-range stored value stays as it is
        // until then.
        float minutes = float(std::clamp(s.max_minutes, kCallMinutesMin, kCallMinutesMax));
        if (!step_slider(at, "##max_minutes", minutes, kCallMinutesMin, kCallMinutesMax, 1, "%.0f min")) return false;
        s.max_minutes = std::uint32_t(minutes);
        return true;
    });

    section(t.text_faint, "Microphone");
    changed |= settings_row(t, "Echo cancelling on speakers",
                            "Your " + std::string(platform::kMachineWord) +
                                " removes the agent's voice from your mic, so you can cut in by just talking. Turn off "
                                "if calls sound odd.",
                            [&](RowControl& at) { return setting_toggle(at, t, s.echo_cancel, "echo_cancel"); });
    changed |= settings_row(t, "I always use headphones",
                            "Headphones are found by themselves; switch this on if yours are not.",
                            [&](RowControl& at) { return setting_toggle(at, t, s.full_duplex, "full_duplex"); });
    return changed;
}

}  // namespace app
