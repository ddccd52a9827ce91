#pragma once
// The sidebar's and the tab chips' text sizes follow the interface text size setting, as its
// label promises ("Menus, sidebar and labels").

namespace app {

// `size` as chosen for the default interface size, scaled to `ui_size`.
float ui_text(float ui_size, float size);

}  // namespace app
