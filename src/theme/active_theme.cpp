/*
 * Rebuilds the theme and style only when the chosen name or the text size differs from what was
 * last applied.
 */
#include "theme/active_theme.h"

#include <cmath>

namespace theme {

namespace {
// Two NaN sizes count as equal, since NaN never equals itself and a NaN size would otherwise
// reapply on every frame.
bool same_size(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }
}  // namespace

ThemeChange ActiveTheme::update(ImGuiContext* ctx, ThemeName chosen, float ui_size) {
    ThemeChange change = !applied_                            ? ThemeChange::First
                         : *applied_ != chosen                ? ThemeChange::Theme
                         : !same_size(applied_size_, ui_size) ? ThemeChange::SizeOnly
                                                              : ThemeChange::None;
    if (change == ThemeChange::None) return change;
    theme_ = Theme::of(chosen);
    style_ = theme_.apply(ctx, ui_size);
    applied_ = chosen;
    applied_size_ = ui_size;
    return change;
}

}  // namespace theme
