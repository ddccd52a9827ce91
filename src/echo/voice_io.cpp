/*
 * Joins the speaker and microphone callbacks through a shared lock-free Reference ring. The
 * speaker callback pulls call audio and then pushes exactly what it played. The microphone
 * callback gathers kFrame-sample frames, pops the matching reference frame, runs the Canceller and
 * hands the cleaned audio to the call in batches. start() makes the canceller before opening any
 * device, opens the output before the input, and returns both streams in a VoiceIo.
 */
#include "echo/voice_io.h"

#include <algorithm>
#include <array>
#include <atomic>

#include "echo/canceller.h"
#include "voice/audio_link.h"
#include "voice/device_io.h"

namespace echo {

namespace {

// What the speaker played, handed from its callback to the microphone's without a lock: one
// writer, one reader.
class Reference {
public:
    // Indices are masked with kSize - 1, which only wraps correctly for a power of two; 8192
    // samples at 24 kHz is about 341 ms.
    static constexpr std::size_t kSize = 8192;  // a power of two; about 340 ms

    void push(std::span<const float> samples) noexcept {
        const std::size_t w = written_.load(std::memory_order_relaxed);
        const std::size_t r = read_.load(std::memory_order_acquire);
        // written_ and read_ only grow, so w - r is the fill level even across size_t wrap-around.
        // Example: w = 8300 and r = 200 leave 8100 stored and 92 free.
        const std::size_t n = std::min(samples.size(), kSize - (w - r));  // the rest is lost: nobody reads
        for (std::size_t i = 0; i < n; ++i) data_[(w + i) & (kSize - 1)] = samples[i];
        written_.store(w + n, std::memory_order_release);
        std::size_t seen = block_.load(std::memory_order_relaxed);
        // Only the writer stores block_, so this load-then-store cannot race with another store.
        if (samples.size() > seen) block_.store(samples.size(), std::memory_order_relaxed);
    }

    // The next frame of reference; zeros where the speaker has not played yet. Played audio that
    // waited longer than the speaker's pace explains is skipped, so the reference never lags the
    // echo it should predict.
    void pop(std::span<float> out) noexcept {
        std::size_t r = read_.load(std::memory_order_relaxed);
        const std::size_t w = written_.load(std::memory_order_acquire);
        // Example: with speaker pulls of 480, limit is max(480, 720) = 720. A backlog of 1000
        // moves r forward by 280, dropping the oldest samples.
        const std::size_t limit = std::max(2 * kFrame, block_.load(std::memory_order_relaxed) + kFrame);
        if (w - r > limit) r = w - limit;
        const std::size_t n = std::min(out.size(), w - r);
        for (std::size_t i = 0; i < n; ++i) out[i] = data_[(r + i) & (kSize - 1)];
        // Anything the speaker has not supplied yet reads as silence, so the canceller still gets
        // a full frame.
        std::fill(out.begin() + std::ptrdiff_t(n), out.end(), 0.f);
        // The release store publishes the freed space to push().
        read_.store(r + n, std::memory_order_release);
    }

private:
    std::array<float, kSize> data_{};
    std::atomic<std::size_t> written_{0}, read_{0};
    std::atomic<std::size_t> block_{0};  // the largest pull of the speaker so far
};

class Speaker final : public voice::OutputHandler {
public:
    Speaker(std::shared_ptr<voice::AudioLink> link, std::shared_ptr<Reference> reference, const app::Clock& clock)
        : link_(std::move(link)), reference_(std::move(reference)), clock_(clock) {}

    void on_output(void* data, std::size_t count) noexcept override {
        const std::span out(static_cast<float*>(data), count);
        voice::pull_speaker(*link_, clock_, out);
        // Pushed after the pull, so the reference holds what the device actually received.
        reference_->push(out);
    }
    void on_error(std::string_view text) noexcept override { voice::report_output_error(text); }

private:
    std::shared_ptr<voice::AudioLink> link_;
    std::shared_ptr<Reference> reference_;
    const app::Clock& clock_;
};

class Microphone final : public voice::InputHandler {
public:
    Microphone(std::shared_ptr<voice::AudioLink> link, std::shared_ptr<voice::Call::Shared> shared,
               std::shared_ptr<Reference> reference, std::unique_ptr<Canceller> canceller)
        : link_(std::move(link)),
          shared_(std::move(shared)),
          reference_(std::move(reference)),
          canceller_(std::move(canceller)) {}

    void on_input(const void* data, std::size_t count) noexcept override {
        const auto* in = static_cast<const float*>(data);
        for (std::size_t i = 0; i < count; ++i) {
            frame_[pending_++] = in[i];
            if (pending_ < kFrame) continue;
            pending_ = 0;
            reference_->pop(far_);
            canceller_->process(frame_, far_, std::span(clean_).subspan(cleaned_, kFrame));
            cleaned_ += kFrame;
            // clean_ holds 20 frames; a long callback hands it on whenever it fills, so cleaned_
            // never runs past the buffer.
            if (cleaned_ == clean_.size()) flush();
        }
        // Every callback ends by handing on what it cleaned, so audio never waits for the next
        // callback. Samples short of a whole frame stay in frame_ for later.
        flush();
    }
    void on_error(std::string_view text) noexcept override { voice::report_input_error(text); }

private:
    std::shared_ptr<voice::AudioLink> link_;
    std::shared_ptr<voice::Call::Shared> shared_;
    std::shared_ptr<Reference> reference_;
    std::unique_ptr<Canceller> canceller_;
    std::array<float, kFrame> frame_{}, far_{};
    std::size_t pending_ = 0;                 // samples in frame_
    std::array<float, 20 * kFrame> clean_{};  // cleaned frames not yet handed on
    std::size_t cleaned_ = 0;

    void flush() noexcept {
        if (cleaned_ == 0) return;
        voice::feed_microphone(*shared_, *link_, std::span(clean_).first(cleaned_));
        cleaned_ = 0;
    }
};

}  // namespace

Started start(voice::AudioBackend& backend, std::shared_ptr<voice::AudioLink> link,
              std::shared_ptr<voice::Call::Shared> shared, const app::Clock& clock) {
    std::string error;
    // Created first, so a SpeexDSP failure opens no device.
    auto canceller = Canceller::create(kTail, &error);
    if (!canceller) return {nullptr, error};
    // One channel, kRate, 32-bit float samples, and a buffer of kFrame frames.
    const voice::DeviceConfig config{1, std::uint32_t(kRate), voice::SampleFormat::F32, std::uint32_t(kFrame)};
    // Set before any device opens, so the first callbacks already see these rates.
    link->set_rates(kRate, kRate);
    auto reference = std::make_shared<Reference>();
    voice::StreamResult output = backend.open_output(config, std::make_unique<Speaker>(link, reference, clock));
    if (!output.stream) return {nullptr, output.error};
    voice::StreamResult input = backend.open_input(
        config, std::make_unique<Microphone>(link, std::move(shared), reference, std::move(canceller)));
    // Returning here destroys the speaker stream that is already open in output.
    if (!input.stream) return {nullptr, input.error};
    return {std::make_unique<VoiceIo>(std::move(output.stream), std::move(input.stream)), ""};
}

}  // namespace echo
