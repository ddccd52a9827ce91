/*
 * Centres the notice horizontally and fixes its bottom where a one-line notice would end, so
 * taller text grows the box upward.
 */
#include "app/notice_layout.h"

#include <algorithm>

namespace app {

gui::Rect notice_frame(const gui::Rect& area, float line_height, float text_height) {
    // A one-line notice's top is 56 above the area's bottom.
    constexpr float kOneLineTop = 56;
    const float height = text_height + 2 * kNoticeMargin;
    const float bottom = area.y1 - kOneLineTop + line_height + 2 * kNoticeMargin;
    // Once the top is held at area.y0, still taller text extends the box below that bottom.
    const float top = std::max(area.y0, bottom - height);
    const float left = (area.x0 + area.x1) / 2 - kNoticeTextWidth / 2;
    return {left, top, left + kNoticeTextWidth + 2 * kNoticeMargin, top + height};
}

}  // namespace app
