/*
 * Three ImGui helpers for the question dialogs: a filled button sized to its label, the x position
 * at which a right-aligned row of such buttons starts, and a line of text in its own font size and
 * colour.
 */
#include "app/dialog_parts.h"

#include <imgui.h>

#include <algorithm>

#include "gui/fonts.h"
#include "gui/glyph_cache.h"

namespace app {

bool filled_button(const char* label, gui::Color fill, gui::Color text, float min_width, float min_height) {
    ImGui::PushStyleColor(ImGuiCol_Button, fill.to_imgui());
    // The hover and pressed states use the fill scaled by 0.9 and 0.8; the four colours pushed
    // here are popped together after the button.
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, fill.scaled(0.9f).to_imgui());
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, fill.scaled(0.8f).to_imgui());
    ImGui::PushStyleColor(ImGuiCol_Text, text.to_imgui());
    // Passing true stops the measurement at "##", so a label like "OK##id" is sized by "OK" alone.
    const ImVec2 text_size = ImGui::CalcTextSize(label, nullptr, true);
    const ImGuiStyle& style = ImGui::GetStyle();
    // For example, a label 40 wide with 8 of frame padding needs 56, so a min_width of 80 wins and
    // the button is 80 wide.
    const ImVec2 size(std::max(min_width, text_size.x + style.FramePadding.x * 2),
                      std::max(min_height, text_size.y + style.FramePadding.y * 2));
    bool clicked = ImGui::Button(label, size);
    ImGui::PopStyleColor(4);
    return clicked;
}

float row_start(const std::vector<std::string>& labels) {
    const ImGuiStyle& style = ImGui::GetStyle();
    float width = 0;
    // Each label is measured the way filled_button sizes a button with no minimum, so the sum
    // holds only for buttons drawn at their natural width.
    for (const auto& l : labels) width += ImGui::CalcTextSize(l.c_str()).x + style.FramePadding.x * 2;
    width += style.ItemSpacing.x * float(labels.size() - 1);
    return ImGui::GetWindowContentRegionMax().x - width;
}

void title_line(const std::string& text, float size, gui::Color color) {
    ImGui::PushFont(gui::Fonts::of_current().get(gui::Family::Proportional, size));
    ImGui::PushStyleColor(ImGuiCol_Text, color.to_imgui());
    // Asks the glyph cache for the text's glyphs before it is drawn.
    gui::want_glyphs(text);
    ImGui::TextUnformatted(text.c_str());
    ImGui::PopStyleColor();
    ImGui::PopFont();
}

}  // namespace app
