#pragma once
// What each fuzzing harness feeds its input to. The libFuzzer builds call these, and the corpus
// replay test runs the saved inputs through the same functions with the normal compiler.
#include <string_view>

namespace fuzz {

// The terminal screen model at the program's sizes: a stream of output cut into blocks, with
// resizes between (see screen.cpp for the layout of the input).
void screen(std::string_view data);
// state.json through the strict reader, and what it reads written back and read again.
void state_file(std::string_view data);
// A Claude session file and a Codex session file, through every reader that opens them.
void sessions(std::string_view data);
// git's unified diff through the diff parser and its helpers.
void diff(std::string_view data);
// One connection's bytes through the workers' HTTP request reader.
void http(std::string_view data);
// A request body through the workers' JSON-RPC handling.
void rpc(std::string_view data);
// The updater's release feed, and the notes it leaves for the next start.
void update_feed(std::string_view data);
// A downloaded release archive through the unpacker and the manifest reader.
void update_archive(std::string_view data);
// A program file's first bytes (its #! line) through what tells why it can't be run.
void program_file(std::string_view data);
// The realtime service's events through a voice call's session, over a loopback TLS socket
// (see voice_events.cpp for the layout of the input).
void voice_events(std::string_view data);

struct Target {
    const char* name;  // also the corpus folder's name
    void (*run)(std::string_view);
};
inline constexpr Target kTargets[] = {
    {"screen", screen}, {"state_file", state_file}, {"sessions", sessions},
    {"diff", diff},     {"http", http},             {"rpc", rpc},
    {"update_feed", update_feed}, {"update_archive", update_archive}, {"voice_events", voice_events},
    {"program_file", program_file},
};

}  // namespace fuzz
