#pragma once
// Pictures handed to the GPU. Only the UI thread makes them; headless tests put a maker of their
// own in place of the OpenGL one, since they have no GPU.
#include <imgui.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gui {

// One texture; freed when the last handle to it goes.
class Texture {
public:
    virtual ~Texture() = default;
    virtual ImTextureID id() const = 0;
};

// Makes a texture named `name` from straight-alpha RGBA rows (as ImGui's renderer blends), top
// row first; none when it cannot.
using TextureMaker = std::function<std::shared_ptr<Texture>(const std::string& name, int width, int height,
                                                            const std::vector<std::uint8_t>& rgba)>;

// The OpenGL maker: linear filtering, clamped edges, no mipmaps. Makes nothing while no OpenGL
// context is current on the calling thread.
TextureMaker gl_texture_maker();

}  // namespace gui
