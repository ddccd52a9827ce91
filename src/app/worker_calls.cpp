// The workers' tool calls, answered on the UI thread where every tab lives, and the approval of
// new workers.
#include <algorithm>

#include "app/quillmesh.h"
#include "app/status_color.h"
#include "app/worker_ask.h"
#include "gui/modal.h"
#include "gui/repaint.h"
#include "term/paste.h"
#include "term/terminal.h"
#include "utf8_text/utf8_text.h"
#include "workers/server.h"
#include "workers/tool_args.h"

namespace app {

namespace {

// Caps on the worker reply text: kReplyChars for read_worker, kReplyStartChars for each preview in
// list_workers.
constexpr std::size_t kReplyChars = 20'000;
constexpr std::size_t kReplyStartChars = 300;
constexpr const char* kNotAtTheAgent =
    "That worker's agent isn't what runs in its tab right now (it has ended, or is still starting), so nothing "
    "was typed. If it has ended, retry_worker starts it again.";

std::string first_chars(const std::string& text, std::size_t n) { return std::string(utf8_text::first_chars(text, n)); }

// A worker's status for its lead. Once its agent has ended the tab goes on as a plain shell,
// which would read as ready: it is said to have exited instead.
std::string worker_status(const Tab& tab, std::uint64_t now_ms) {
    // When the status still looks live but the terminal's command has ended, "exited" is reported
    // in place of the shell's status.
    const TabStatus status = tab.status(now_ms);
    if (status != TabStatus::NotStarted && status != TabStatus::Ended && tab.terminal && tab.terminal->command_ended())
        return "exited";
    return std::string(status_word(status));
}

std::string lead_name(const Tab* lead) { return lead ? lead->display_title() : std::string("An agent"); }

// "5 minutes", "1 minute", "30 seconds".
std::string wait_words(std::chrono::milliseconds wait) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(wait).count();
    // Whole minutes only. For example, 300000 ms is 300 s and gives "5 minutes", 60 s gives "1
    // minute", and 90 s stays "90 seconds".
    const bool minutes = seconds >= 60 && seconds % 60 == 0;
    const auto n = minutes ? seconds / 60 : seconds;
    return std::to_string(n) + (minutes ? " minute" : " second") + (n == 1 ? "" : "s");
}

std::chrono::milliseconds answer_wait(const std::unique_ptr<workers::Server>& server) {
    // With no server, the default ServerLimits wait is named.
    return server ? server->answer_time() : workers::ServerLimits{}.answer_time;
}

// The lead left or cancelled, or nobody answered the dialog in time: the note says which.
std::string withdrawn_text(const Tab* lead, const WorkerRequest& request, std::chrono::milliseconds wait) {
    // ran_out means the answer time elapsed, which gives the timeout wording; any other withdrawal
    // gives the wording for a lead that stopped waiting.
    if (request.call.reply.ran_out())
        return "Nobody answered " + lead_name(lead) + "'s request within " + wait_words(wait) +
               ", so the worker \"" + request.title + "\" was not started.";
    return lead_name(lead) + " stopped waiting, so the worker \"" + request.title + "\" was not started.";
}

std::size_t workers_of(const Project& project, std::uint64_t lead) {
    // Counts only tabs whose parent is this lead, within this project.
    return std::size_t(
        std::count_if(project.tabs.begin(), project.tabs.end(), [&](const Tab& t) { return t.parent == lead; }));
}

}  // namespace

// First answers every call the server queued, then drops requests whose lead stopped waiting, then
// shows the dialog for the request at the front, if any.
void Quillmesh::worker_calls() {
    if (workers) {
        for (workers::Call& call : workers->take_calls()) answer_worker_call(std::move(call));
    }
    // A lead that stopped waiting (its agent gave up on the call, was interrupted or ended) gets
    // no worker: its request leaves the queue, and the dialog with it.
    for (auto it = worker_requests.begin(); it != worker_requests.end();) {
        if (it->call.reply.waited_for()) {
            ++it;
            continue;
        }
        // The notice is built before erase, while the request is still valid.
        show_notice(withdrawn_text(find_tab(it->call.tab), *it, answer_wait(workers)));
        it = worker_requests.erase(it);
    }
    if (worker_requests.empty()) return;

    // Only the front request is shown; the others wait their turn in the order they came.
    const WorkerRequest& request = worker_requests.front();
    const Tab* lead = find_tab(request.call.tab);
    bool open = true;
    gui::ModalOptions options;
    options.width = kWorkerAskWidth;
    // Neither Escape nor an outside click closes the dialog, so only the three buttons answer it;
    // `open` is not read afterwards.
    options.close_on_escape = false;
    options.close_on_outside_click = false;
    std::optional<AskChoice> choice;
    if (gui::begin_modal("worker-ask", open, options)) {
        choice = worker_ask_body(theme(), lead_name(lead), request.title, request.task);
        gui::end_modal();
    }
    // Acted on after end_modal, so the queue changes outside the modal's drawing.
    if (choice) answer_worker_request(*choice);
}

void Quillmesh::answer_worker_request(AskChoice choice) {
    if (worker_requests.empty()) return;
    // Moved out before the erase, because front() would dangle afterwards.
    WorkerRequest request = std::move(worker_requests.front());
    worker_requests.erase(worker_requests.begin());
    const std::uint64_t lead = request.call.tab;
    if (choice == AskChoice::DontAllow) {
        // A refusal is sent without claiming the reply.
        request.call.reply.send(std::string("The person did not allow this worker."));
        return;
    }
    // This request also goes on to be answered, and later start_worker calls from this lead skip
    // the dialog.
    if (choice == AskChoice::AllowAll) allowed_leads.push_back(lead);
    // Only a lead that will hear of its worker gets one.
    if (!request.call.reply.claim()) {
        show_notice(withdrawn_text(find_tab(lead), request, answer_wait(workers)));
        return;
    }
    request.call.reply.send(create_worker(lead, request.title, request.task, workers::role_of(request.call.args)));
}

void Quillmesh::answer_worker_call(workers::Call call) {
    // Each path below sends one answer, except a start_worker call that is queued for the person
    // and one whose claim fails.
    auto reply = [&](workers::Answer answer) { call.reply.send(std::move(answer)); };
    std::size_t caller_project = 0;
    Tab* caller = find_tab(call.tab, &caller_project);
    if (!caller) return reply(std::string("This tab is no longer open."));
    const std::uint64_t lead = call.tab;
    const std::string& name = call.name;

    if (name == "list_workers") {
        const Project& project = projects[caller_project];
        // sessions_dir is an optional service; folder stays nullopt when it is absent.
        auto folder = services_.sessions_dir ? services_.sessions_dir(project.path) : std::nullopt;
        nlohmann::json list = nlohmann::json::array();
        for (const Tab& tab : project.tabs) {
            if (tab.parent != lead) continue;
            list.push_back({{"worker_id", tab.id},
                            {"title", tab.display_title()},
                            {"role", tab.role ? nlohmann::json(*tab.role) : nlohmann::json(nullptr)},
                            {"status", worker_status(tab, now_ms())},
                            {"latest_reply_start", first_chars(worker_reply(folder, tab), kReplyStartChars)}});
        }
        return reply(nlohmann::json{{"workers", std::move(list)}});
    }

    if (name == "start_worker") {
        // Requests still waiting for the person count as workers: one lead cannot queue without end.
        const auto asked = std::size_t(std::count_if(worker_requests.begin(), worker_requests.end(),
                                                     [&](const WorkerRequest& r) { return r.call.tab == lead; }));
        workers::Caller facts{.workers_enabled = settings.workers_enabled,
                              .is_worker = caller->parent.has_value(),
                              .workers = workers_of(projects[caller_project], lead) + asked};
        auto checked = workers::check_start(call.args, facts);
        // check_start returns either an error text, which goes back to the caller, or a
        // StartRequest.
        if (auto* error = std::get_if<std::string>(&checked)) return reply(std::move(*error));
        auto& start = std::get<workers::StartRequest>(checked);
        if (settings.workers_ask &&
            std::find(allowed_leads.begin(), allowed_leads.end(), lead) == allowed_leads.end()) {
            // The call, with its reply, moves into the queue; answer_worker_request answers it
            // later.
            worker_requests.push_back({std::move(call), std::move(start.title), std::move(start.task)});
            return;  // answered when the person decides
        }
        // The reply is claimed before the worker is made, so a lead that stopped waiting gets no
        // tab.
        if (!call.reply.claim()) return;  // the lead has stopped waiting already
        return reply(create_worker(lead, start.title, start.task, std::move(start.role)));
    }

    if (name != "read_worker" && name != "message_worker" && name != "retry_worker" && name != "stop_worker")
        return reply("Unknown tool " + name + ".");

    const std::uint64_t id = workers::worker_id_of(call.args);
    std::size_t worker_project = 0;
    Tab* worker = find_tab(id, &worker_project);
    // find_tab searches every project, and the parent check then limits a lead to its own workers.
    if (!worker || worker->parent != lead) return reply(std::string("No worker of yours has that id."));

    if (name == "read_worker") {
        auto folder = services_.sessions_dir ? services_.sessions_dir(projects[worker_project].path) : std::nullopt;
        return reply(nlohmann::json{{"worker_id", id},
                                    {"status", worker_status(*worker, now_ms())},
                                    {"latest_reply", first_chars(worker_reply(folder, *worker), kReplyChars)}});
    }
    if (name == "message_worker") {
        // What would reach the terminal: control characters and paste markers never do.
        std::string message = workers::text_arg(call.args, "message");
        // Emptiness is judged on what paste sanitising would leave, so a message made only of
        // control characters counts as empty.
        bool empty = utf8_text::trim(term::sanitize_pasted(message)).empty();
        if (empty || !worker->terminal)
            return reply(std::string("That worker isn't running, or the message is empty."));
        // Once the agent ends, its tab goes on as a plain shell, which would run the message as
        // a command line.
        if (!worker->terminal->command_in_foreground())
            return reply(std::string(kNotAtTheAgent));
        worker->terminal->submit(message);
        return reply(nlohmann::json{{"sent", true}});
    }
    if (name == "retry_worker") {
        worker->stop();
        worker->resume_next_start = true;  // its own conversation: the task is not handed over again
        // The worker's index is recovered from its position in its project's tabs vector.
        ensure_started(worker_project, std::size_t(worker - projects[worker_project].tabs.data()));
        return reply(nlohmann::json{{"restarted", true}});
    }
    // Only stop_worker is left at this point.
    close_tab(id);
    reply(nlohmann::json{{"stopped", true}});
}

workers::Answer Quillmesh::create_worker(std::uint64_t lead, const std::string& title, const std::string& task,
                                         std::optional<std::string> role) {
    std::size_t p = 0;
    Tab* lead_tab = find_tab(lead, &p);
    if (!lead_tab) return std::string("The lead tab is gone.");
    Project& project = projects[p];

    // The worker goes after the lead's last existing worker, or straight after the lead. For
    // example, with the lead at 2 and its workers at 3 and 5, at ends as 6.
    std::size_t at = std::size_t(lead_tab - project.tabs.data()) + 1;
    for (std::size_t i = 0; i < project.tabs.size(); ++i)
        if (project.tabs[i].parent == lead) at = i + 1;

    Tab tab;
    tab.id = next_id++;
    tab.kind = TabKind::Claude;
    tab.title = title;
    tab.custom_title = true;
    tab.parent = lead;
    tab.first_prompt = task;
    tab.role = role;
    // lead_tab is read before the insert, which may move the vector's elements.
    tab.rtl = lead_tab->rtl;
    tab.compose = true;
    tab.transcript = true;
    const std::uint64_t id = tab.id;
    project.tabs.insert(project.tabs.begin() + std::ptrdiff_t(at), std::move(tab));
    // For example, with active tab 4 and an insert at 3, the active index becomes 5.
    if (project.active_tab >= at) ++project.active_tab;  // the same tab stays active

    ensure_started(p, at);
    save();
    // Taken after ensure_started and save, from the tab's new index.
    const Tab& started = project.tabs[at];
    // A start error is reported as text, but the tab is kept so that retry_worker or stop_worker
    // can act on it.
    if (started.terminal && started.terminal->start_error())
        return "Worker " + std::to_string(id) + "'s tab was made, but its agent could not start (" +
               *started.terminal->start_error() + "). retry_worker tries again; stop_worker closes its tab.";
    return nlohmann::json{
        {"role", role ? nlohmann::json(*role) : nlohmann::json(nullptr)}, {"title", title}, {"worker_id", id}};
}

}  // namespace app
