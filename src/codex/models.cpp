/*
 * Lists the models in Codex's models_cache.json, read with an 8 MiB cap. Any failure before the
 * list is reached yields an empty result, and bad entries are skipped one by one.
 */
#include <nlohmann/json.hpp>

#include "codex/codex.h"
#include "safe_file/safe_file.h"

namespace codex {

std::vector<Model> models() {
    std::vector<Model> out;
    auto dir = home();
    if (!dir) return out;
    auto text = safe_file::read_whole(*dir / "models_cache.json", 8 * 1024 * 1024);
    if (!text) return out;
    auto json = nlohmann::json::parse(*text, nullptr, false);
    if (!json.is_object()) return out;
    auto list = json.find("models");
    if (list == json.end() || !list->is_array()) return out;
    for (const auto& entry : *list) {
        if (!entry.is_object()) continue;
        auto slug = entry.find("slug");
        if (slug == entry.end() || !slug->is_string()) continue;
        // A missing visibility compares as null, so only the exact string "hide" drops an entry.
        if (entry.value("visibility", nlohmann::json()) == "hide") continue;
        auto name = entry.find("display_name");
        out.push_back({slug->get<std::string>(),
                       name != entry.end() && name->is_string() ? name->get<std::string>() : slug->get<std::string>()});
    }
    return out;
}

const std::vector<Model>& models_once() {
    static const std::vector<Model> cached = models();
    return cached;
}

}  // namespace codex
