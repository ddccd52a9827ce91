#pragma once
// State kept per ImGui context (focus, modals) that ImGui does not hold for us. It goes when its
// context is destroyed: ImGui may give the next context the same address, and that one must not
// find the old state.
#include <imgui.h>
#include <imgui_internal.h>

#include <memory>
#include <unordered_map>

namespace gui {

template <class T>
T& of_context(ImGuiContext* ctx) {
    using Slots = std::unordered_map<ImGuiContext*, std::unique_ptr<T>>;
    static Slots all;
    auto& slot = all[ctx];
    if (!slot) {
        slot = std::make_unique<T>();
        if (ctx) {
            ImGuiContextHook hook;
            hook.Type = ImGuiContextHookType_Shutdown;
            hook.UserData = &all;
            hook.Callback = [](ImGuiContext* gone, ImGuiContextHook* h) {
                static_cast<Slots*>(h->UserData)->erase(gone);
            };
            ImGui::AddContextHook(ctx, &hook);
        }
    }
    return *slot;
}

}  // namespace gui
