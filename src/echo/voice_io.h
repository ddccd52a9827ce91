#pragma once
// A call's audio with echo cancelling: the microphone and the speaker both at 24 kHz mono (the
// model's own rate; the device layer converts), what the speaker plays fed to the canceller as
// the reference, and the microphone cleaned before it reaches the call.
#include <memory>
#include <string>

#include "voice/audio_backend.h"
#include "voice/call.h"

namespace app {
class Clock;
}
namespace voice {
struct AudioLink;
}

namespace echo {

class VoiceIo {
public:
    VoiceIo(std::unique_ptr<voice::AudioStream> output, std::unique_ptr<voice::AudioStream> input)
        : output_(std::move(output)), input_(std::move(input)) {}
    // The microphone stops first, then the speaker.
    ~VoiceIo() {
        input_.reset();
        output_.reset();
    }

private:
    std::unique_ptr<voice::AudioStream> output_, input_;
};

struct Started {
    std::unique_ptr<VoiceIo> io;  // empty on failure
    std::string error;
};

// Opens both devices at 24 kHz mono and sets the link's rates to that; `clock` stamps the
// speaker's pulls and must outlive the result.
Started start(voice::AudioBackend& backend, std::shared_ptr<voice::AudioLink> link,
              std::shared_ptr<voice::Call::Shared> shared, const app::Clock& clock);

}  // namespace echo
