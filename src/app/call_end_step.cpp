// The end of a voice call, once per call: transcript, staged summary, notice, handle dropped.
#include "app/quillmesh.h"
#include "gui/repaint.h"
#include "term/terminal.h"
#include "voice/call_end.h"

namespace app {

namespace {

// The call's tab as the window has it now.
std::function<std::optional<voice::CallTab>(std::uint64_t)> call_tab_finder(Quillmesh& q) {
    return [&q](std::uint64_t id) -> std::optional<voice::CallTab> {
        std::size_t p = 0;
        Tab* tab = q.find_tab(id, &p);
        if (!tab) return std::nullopt;
        voice::CallTab out{tab->display_title(), q.projects[p].name, {}};
        if (tab->terminal)
            out.stage = [terminal = tab->terminal.get()](std::string_view text) { terminal->stage(text); };
        return out;
    };
}

}  // namespace

void Quillmesh::save_call_transcript(std::string text) {
    const std::uint64_t ms = now_ms();
    if (!writer_) {
        if (auto trouble = voice::save_transcript(data_dir_, ms, text)) show_notice(std::move(*trouble));
        return;
    }
    // A few kilobytes flushed to the disk: not on the UI thread. A failure comes back as a notice.
    writer_->later([dir = data_dir_, ms, text = std::move(text), troubles = transcript_troubles_, repaint = repaint_] {
        auto trouble = voice::save_transcript(dir, ms, text);
        if (!trouble) return;
        {
            std::lock_guard lock(troubles->mutex);
            troubles->notices.push_back(std::move(*trouble));
        }
        if (repaint) repaint->request();
    });
}

void Quillmesh::call_end_step() {
    std::vector<std::string> troubles;
    {
        std::lock_guard lock(transcript_troubles_->mutex);
        troubles.swap(transcript_troubles_->notices);
    }
    // Said after what the end of the call said, while that still shows, so neither is lost.
    for (std::string& trouble : troubles)
        show_notice(notice && call_end_notice_ && notice->text == *call_end_notice_ ? notice->text + " " + trouble
                                                                                  : std::move(trouble));
    if (!call) return;
    voice::CallEnd end =
        voice::finish_call(*call, call_tab_finder(*this), [&](std::string text) { save_call_transcript(std::move(text)); });
    if (end.notice) {
        call_end_notice_ = *end.notice;
        show_notice(std::move(*end.notice));
    }
    if (end.drop) call.reset();
}

void Quillmesh::end_call_at_quit() {
    if (!call) return;
    call->send(voice::Cmd::End);
    voice::finish_call_at_quit(*call, call_tab_finder(*this),
                               [&](std::string text) { save_call_transcript(std::move(text)); });
}

}  // namespace app
