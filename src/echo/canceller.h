#pragma once
// Acoustic echo cancelling on 24 kHz mono frames of 10 ms: SpeexDSP's adaptive filter removes
// what the speaker played from the microphone signal, and its preprocessor takes out the echo
// that remains (and steady noise).
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

struct SpeexEchoState_;
struct SpeexPreprocessState_;

namespace echo {

constexpr int kRate = 24000;
constexpr std::size_t kFrame = 240;  // 10 ms
constexpr std::size_t kTail = 6000;  // 250 ms of echo path

class Canceller {
public:
    // Nothing when SpeexDSP cannot set up its state; `error` then says so.
    static std::unique_ptr<Canceller> create(std::size_t tail, std::string* error);
    ~Canceller();
    Canceller(const Canceller&) = delete;
    Canceller& operator=(const Canceller&) = delete;

    // One frame (kFrame samples each): the microphone with the echo of `far` (what was played
    // while it was captured) removed. Allocates nothing.
    void process(std::span<const float> mic, std::span<const float> far, std::span<float> out) noexcept;

private:
    Canceller() = default;
    SpeexEchoState_* echo_ = nullptr;
    SpeexPreprocessState_* pre_ = nullptr;
    std::array<std::int16_t, kFrame> mic_{}, far_{}, out_{};
};

}  // namespace echo
