#pragma once
// What the widgets ask for while the model is being drawn. Panes, menus, the top bar and the
// taskbar append an Action to the frame's list; the frame carries the list out in order once
// everything is drawn (run_actions), so no widget changes the model under another one.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/save_file.h"
#include "links/links.h"
#include "platform/opener.h"
#include "platform/secret_store.h"
#include "voice/start.h"

namespace app {

struct Action {
    struct Toast {
        std::string text;
    };
    struct CloseTab {
        std::uint64_t tab;
    };
    struct StartCall {
        std::uint64_t tab;
    };
    struct HangUp {
        bool with_summary;
    };
    struct Interrupt {};
    struct ToggleMute {};
    struct FixMicrophone {};
    struct Restart {
        std::uint64_t tab;
    };
    struct ToggleBig {
        std::uint64_t tab;
    };
    struct Fork {
        std::uint64_t tab;
    };
    struct ToggleChatView {
        std::uint64_t tab;
    };
    struct OpenLink {
        links::Link link;
    };
    struct NewTab {
        std::uint64_t tab;
        TabKind kind;
    };
    struct ReadAloud {
        std::optional<std::string> text;
        std::uint64_t tab;
    };
    struct StopReading {};
    struct Rename {
        std::uint64_t tab;
    };
    struct OpenProjectInEditor {
        std::uint64_t tab;
    };
    struct Reveal {
        std::string path;
    };
    struct FocusTerminal {
        std::uint64_t tab;
    };
    struct FocusCompose {
        std::uint64_t tab;
    };
    struct Submit {
        std::string text;
        std::uint64_t tab;
    };

    using Kind = std::variant<Toast, CloseTab, StartCall, HangUp, Interrupt, ToggleMute, FixMicrophone, Restart,
                              ToggleBig, Fork, ToggleChatView, OpenLink, NewTab, ReadAloud, StopReading, Rename,
                              OpenProjectInEditor, Reveal, FocusTerminal, FocusCompose, Submit>;
    Kind kind;

    template <class T>
    requires std::is_constructible_v<Kind, T&&> Action(T&& value) : kind(std::forward<T>(value)) {}
};

using Actions = std::vector<Action>;

// The outside services the actions use; tests put fakes in.
struct ActionServices {
    // Where the voice key is kept (service "Quillmesh", account "openai-api-key").
    std::shared_ptr<platform::SecretStore> secrets = platform::keyring();
    std::function<std::unique_ptr<voice::Call>(std::uint64_t tab, const voice::CallConfig&,
                                               std::shared_ptr<gui::Repaint>)>
        start_call = voice::start;
    std::function<int()> mic_access = voice::mic_access;
    std::function<void()> open_mic_settings = voice::open_mic_settings;
    std::string speech_program = "espeak-ng";
    // The desktop's opener: addresses, and files and folders that no editor takes; the file
    // manager's fallback (the folder of the file).
    std::string opener = "xdg-open";
    // How long an opener is watched for a failure to tell (platform/opener.h).
    std::chrono::milliseconds opener_watch = platform::kOpenerWatch;
    std::string folder_chooser = "zenity";
};

}  // namespace app
