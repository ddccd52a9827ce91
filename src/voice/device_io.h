#pragma once
// The call's default microphone and speaker: what their callbacks do with the samples, and
// opening them on the device layer.
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "voice/audio_backend.h"
#include "voice/call.h"

namespace app {
class Clock;
}

namespace voice {

struct AudioLink;

// "[call] input error: {}" and "[call] output error: {}" on standard error; the call goes on.
void report_input_error(std::string_view text) noexcept;
void report_output_error(std::string_view text) noexcept;

// The level rule over one callback's mono samples (count = how many), under the shared lock;
// returns whether the microphone is muted.
bool apply_level(Call::Shared& shared, double sum_of_squares, std::size_t count) noexcept;
// One callback's mono microphone samples: the level rule, then unless muted the capped append.
void feed_microphone(Call::Shared& shared, AudioLink& link, std::span<const float> mono) noexcept;
// Stamps the pull and fills `out` from the front of the speaker queue, with zeros once it is dry.
void pull_speaker(AudioLink& link, const app::Clock& clock, std::span<float> out) noexcept;

// The default microphone at its own format, averaged to mono; sets the link's microphone rate.
// The error text is what follows "Microphone: ".
StreamResult open_input(AudioBackend& backend, std::shared_ptr<Call::Shared> shared, std::shared_ptr<AudioLink> link);
// The default speaker at its own format, each sample on every channel; sets the speaker rate.
// The error text is what follows "Speaker: ".
StreamResult open_output(AudioBackend& backend, std::shared_ptr<AudioLink> link, const app::Clock& clock);

}  // namespace voice
