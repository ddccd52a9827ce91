#pragma once
// A texture without a GPU for headless tests: its id is a number the test chooses.
#include <cstdint>

#include "gui/texture.h"

namespace testing_support {

struct FakeTexture : gui::Texture {
    std::uintptr_t n;
    explicit FakeTexture(std::uintptr_t n) : n(n) {}
    ImTextureID id() const override { return reinterpret_cast<ImTextureID>(n); }
};

}  // namespace testing_support
