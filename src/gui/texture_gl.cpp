/*
 * Uploads straight RGBA rows into a new OpenGL texture and wraps its name so that dropping the
 * last handle deletes it. The maker refuses a missing context, a non-positive size or a byte count
 * other than width × height × 4.
 */
#include <GLFW/glfw3.h>

#include "gui/texture.h"

namespace gui {

namespace {

class GlTexture final : public Texture {
public:
    explicit GlTexture(GLuint name) : name_(name) {}
    ~GlTexture() override { glDeleteTextures(1, &name_); }
    ImTextureID id() const override { return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(name_)); }

private:
    GLuint name_;
};

}  // namespace

TextureMaker gl_texture_maker() {
    return [](const std::string&, int width, int height,
              const std::vector<std::uint8_t>& rgba) -> std::shared_ptr<Texture> {
        if (!glfwGetCurrentContext() || width <= 0 || height <= 0 ||
            rgba.size() != std::size_t(width) * std::size_t(height) * 4)
            return nullptr;
        // Saved so that the caller's 2D binding is restored at the end.
        GLint previous = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
        GLuint name = 0;
        glGenTextures(1, &name);
        if (name == 0) return nullptr;
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Rows of four-byte pixels are always a multiple of four bytes long, so this alignment
        // reads them unpadded: width 3 gives 12-byte rows.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        glBindTexture(GL_TEXTURE_2D, GLuint(previous));
        return std::make_shared<GlTexture>(name);
    };
}

}  // namespace gui
