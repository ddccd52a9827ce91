#pragma once
// The sound server's default output, as PulseAudio (or PipeWire's PulseAudio service) describes it.
#include <chrono>
#include <optional>
#include <string>

namespace voice {

// The default sink's description, its active port's name and description and its form factor,
// joined by spaces ("Built-in Audio analog-output-headphones Headphones headphone"). Nothing when
// no server answers within `timeout`; a server is never started for this.
std::optional<std::string> default_sink_description(std::chrono::milliseconds timeout);

}  // namespace voice
