#pragma once
// The fixed colours of the retro skin.
#include "gui/color.h"

namespace doors {

inline constexpr gui::Color kFace = gui::Color::hex(0xc0c0c0);  // buttons, menus, dialogs, taskbar
inline constexpr gui::Color kWhite = gui::Color::hex(0xffffff);
inline constexpr gui::Color kBlack = gui::Color::hex(0x000000);  // also the retro text colour
inline constexpr gui::Color kLight = gui::Color::hex(0xdfdfdf);  // inner bevel, lit side
inline constexpr gui::Color kShade = gui::Color::hex(0x808080);  // inner bevel, dark side; separators
inline constexpr gui::Color kNavy = gui::Color::hex(0x000080);   // title bars
inline constexpr gui::Color kBlue = gui::Color::hex(0x1084d0);   // title bars' far end

}  // namespace doors
