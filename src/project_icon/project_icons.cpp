// The per-key states shared with the loader threads. Textures are made and kept on the UI thread
// only: a loader thread that outlives the window holds nothing that needs the GPU.
#include <mutex>
#include <system_error>
#include <thread>

#include "project_icon/project_icon.h"
#include "screenshot/screenshot.h"

namespace project_icon {

namespace {

// A key's progress through loading; pixels are held only between a loader finishing and get()
// turning them into a texture.
struct Entry {
    ProjectIcons::State state = ProjectIcons::State::Loading;
    std::optional<Pixels> pixels;  // while Loaded
};

}  // namespace

// Held through shared_ptr by the ProjectIcons and by every loader thread it starts, so a loader
// that finishes after the owner is gone still writes into live memory; the mutex guards the map.
struct SharedIcons {
    std::mutex mutex;
    std::map<std::string, Entry> entries;
};

namespace {

// Gives null when no texture maker is set. It hands the maker a copy run through
// app::unpremultiply, so the caller's pixels stay as they were and can be flipped afterwards.
std::shared_ptr<gui::Texture> upload(const gui::TextureMaker& make, const std::string& name, const Pixels& pixels) {
    if (!make) return nullptr;
    std::vector<std::uint8_t> straight = pixels.rgba;
    app::unpremultiply(straight);
    return make(name, pixels.width, pixels.height, straight);
}

// Runs on a detached thread. It tries the custom image first, then whatever find() gives for the
// folder, and records Loaded or Missing.
void load_for(std::shared_ptr<SharedIcons> shared, std::string key, std::string folder,
              std::optional<std::string> custom, std::optional<std::filesystem::path> cache_dir,
              std::function<void()> repaint) {
    std::optional<Pixels> pixels;
    if (custom) pixels = load(*custom, cache_dir);
    if (!pixels)
        if (auto found = find(folder)) pixels = load(*found, cache_dir);
    {
        std::lock_guard lock(shared->mutex);
        Entry& entry = shared->entries[key];
        entry.state = pixels ? ProjectIcons::State::Loaded : ProjectIcons::State::Missing;
        entry.pixels = std::move(pixels);
    }
    // Called after the lock is released, so the UI can call get() again and pick up the result.
    if (repaint) repaint();
}

}  // namespace

ProjectIcons::ProjectIcons(Options options) : shared_(std::make_shared<SharedIcons>()), options_(std::move(options)) {}
ProjectIcons::~ProjectIcons() = default;
ProjectIcons::ProjectIcons(ProjectIcons&&) noexcept = default;
ProjectIcons& ProjectIcons::operator=(ProjectIcons&&) noexcept = default;

// A custom icon gets a key of its own: folder "a" with custom "b.png" gives "a\x01b.png". Changing
// the custom icon therefore starts a fresh load, apart from the plain folder's entry.
std::string ProjectIcons::key_of(const std::string& folder, const std::optional<std::string>& custom) {
    return custom ? folder + '\x01' + *custom : folder;
}

std::optional<ProjectIcons::State> ProjectIcons::state(const std::string& key) const {
    // A moved-from ProjectIcons has a null shared_ and answers nothing.
    if (!shared_) return std::nullopt;
    std::lock_guard lock(shared_->mutex);
    auto it = shared_->entries.find(key);
    if (it == shared_->entries.end()) return std::nullopt;
    return it->second.state;
}

std::optional<Icon> ProjectIcons::get(const std::string& folder, const std::optional<std::string>& custom) {
    if (!shared_) return std::nullopt;
    const std::string key = key_of(folder, custom);
    // ready_ is touched only here, on the caller's thread, so it needs no lock.
    if (auto ready = ready_.find(key); ready != ready_.end()) return ready->second;

    Pixels pixels;
    {
        std::lock_guard lock(shared_->mutex);
        // The first ask for a key inserts a Loading entry and starts its one loader; later asks
        // find that entry and start nothing.
        auto [it, inserted] = shared_->entries.try_emplace(key);
        if (inserted) {
            try {
                std::thread(load_for, shared_, key, folder, custom, options_.cache_dir, options_.repaint).detach();
            } catch (const std::system_error&) {
                it->second.state = State::Missing;  // no thread to be had: the row keeps its folder glyph
            }
            return std::nullopt;
        }
        // Still Loading, or Missing: nothing to show yet. The caller asks again on the next
        // repaint.
        if (it->second.state != State::Loaded || !it->second.pixels) return std::nullopt;
        // The pixels are moved out and the entry marked Ready, so textures are made once; from
        // then on the key is answered from ready_.
        pixels = std::move(*it->second.pixels);
        it->second.pixels.reset();
        it->second.state = State::Ready;
    }

    Icon icon;
    const InkReading reading = ink_of(pixels);
    icon.ink = reading.ink;
    icon.texture = upload(options_.make_texture, "project-icon:" + key, pixels);
    // A failed upload marks the key Missing, so it is not tried again.
    if (!icon.texture) {
        std::lock_guard lock(shared_->mutex);
        shared_->entries[key].state = State::Missing;
        return std::nullopt;
    }
    // The flipped texture is made only for one-colour icons whose ink is known.
    if (reading.one_colour && reading.ink != Ink::Neither)
        icon.flipped = upload(options_.make_texture, "project-icon-flip:" + key, flipped(pixels));
    ready_.emplace(key, icon);
    return icon;
}

}  // namespace project_icon
