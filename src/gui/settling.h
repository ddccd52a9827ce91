#pragma once
// ImGui 1.86 sizes a window that fits its content from the content of the frame before, and keeps
// a new one hidden for its first frame while it measures it: a tooltip whose text grew, or a
// dialog that just opened, is right only one frame later. This tells when that frame is owed.
namespace gui {

// Whether a window drawn in this frame shows next frame at another size, or shows at all only
// then. Call at the end of the frame, once every window has ended.
bool windows_settling();

}  // namespace gui
