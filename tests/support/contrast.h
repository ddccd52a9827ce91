#pragma once
// How far apart two colours read, as the ratio of their relative luminances (1 to 21); 3 is the
// least a control needs to be seen against what surrounds it.
#include <imgui.h>

#include <algorithm>
#include <cmath>

namespace testing_support {

inline float contrast(ImU32 a, ImU32 b) {
    const auto luminance = [](ImU32 c) {
        float sum = 0;
        const float weights[] = {0.2126f, 0.7152f, 0.0722f};
        const int shifts[] = {IM_COL32_R_SHIFT, IM_COL32_G_SHIFT, IM_COL32_B_SHIFT};
        for (int i = 0; i < 3; ++i) {
            const float v = float((c >> shifts[i]) & 0xff) / 255;
            sum += weights[i] * (v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f));
        }
        return sum;
    };
    const float la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

}  // namespace testing_support
