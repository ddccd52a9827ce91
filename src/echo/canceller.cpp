/*
 * Wraps a SpeexDSP echo state and a preprocessor linked to it. create() builds both, and the
 * destructor frees them. process() turns one float frame of microphone and far-end audio into
 * 16-bit PCM, cancels the echo, runs the preprocessor in place on the result, and scales it back
 * to floats.
 */
#include "echo/canceller.h"

#include <speex/speex_echo.h>
#include <speex/speex_preprocess.h>

#include <algorithm>
#include <cmath>

namespace echo {

namespace {

std::int16_t to_pcm(float s) {
    if (std::isnan(s)) return 0;
    // NaN becomes silence and out-of-range samples are clamped: 1.5 gives 32767, and -1 gives
    // -32767.
    return std::int16_t(std::clamp(s, -1.f, 1.f) * 32767.f);
}

}  // namespace

std::unique_ptr<Canceller> Canceller::create(std::size_t tail, std::string* error) {
    std::unique_ptr<Canceller> c(new Canceller);
    c->echo_ = speex_echo_state_init(int(kFrame), int(tail));
    // The preprocessor is only attempted when the echo state exists. On failure c is destroyed on
    // return, and its destructor frees whichever state was made.
    c->pre_ = c->echo_ ? speex_preprocess_state_init(int(kFrame), kRate) : nullptr;
    if (!c->echo_ || !c->pre_) {
        if (error) *error = "the echo canceller could not be set up";
        return nullptr;
    }
    int rate = kRate;
    // The echo state's init takes only the frame and tail lengths, so the rate is set afterwards.
    speex_echo_ctl(c->echo_, SPEEX_ECHO_SET_SAMPLING_RATE, &rate);
    // The preprocessor's residual echo suppression needs the canceller's estimate; its noise
    // suppression (on by default) is what applies that gain.
    speex_preprocess_ctl(c->pre_, SPEEX_PREPROCESS_SET_ECHO_STATE, c->echo_);
    return c;
}

Canceller::~Canceller() {
    if (pre_) speex_preprocess_state_destroy(pre_);
    if (echo_) speex_echo_state_destroy(echo_);
}

void Canceller::process(std::span<const float> mic, std::span<const float> far, std::span<float> out) noexcept {
    // Each span must hold at least kFrame samples; the sizes are not checked.
    for (std::size_t i = 0; i < kFrame; ++i) {
        mic_[i] = to_pcm(mic[i]);
        far_[i] = to_pcm(far[i]);
    }
    speex_echo_cancellation(echo_, mic_.data(), far_.data(), out_.data());
    speex_preprocess_run(pre_, out_.data());
    for (std::size_t i = 0; i < kFrame; ++i) out[i] = float(out_[i]) / 32768.f;
}

}  // namespace echo
