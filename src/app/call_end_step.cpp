// The end of a voice call, once per call: transcript, staged summary, notice, handle dropped.
#include "app/quillmesh.h"
#include "term/terminal.h"
#include "voice/call_end.h"

namespace app {

void Quillmesh::call_end_step() {
    if (!call) return;
    auto find = [&](std::uint64_t id) -> std::optional<voice::CallTab> {
        std::size_t p = 0;
        Tab* tab = find_tab(id, &p);
        if (!tab) return std::nullopt;
        voice::CallTab out{tab->display_title(), projects[p].name, {}};
        if (tab->terminal)
            out.stage = [terminal = tab->terminal.get()](std::string_view text) { terminal->stage(text); };
        return out;
    };
    voice::CallEnd end = voice::finish_call(*call, find, data_dir_, now_ms());
    if (end.notice) show_notice(std::move(*end.notice));
    if (end.drop) call.reset();
}

}  // namespace app
