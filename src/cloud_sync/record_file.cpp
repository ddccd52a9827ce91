/*
 * Writes a machine's record as indented JSON with its members in a fixed order, and reads other
 * machines' records strictly. Reading goes through app::json values and small helpers that throw
 * Unreadable on a wrong type or a repeated key. read_record catches it, so one bad member refuses
 * the whole file. Unknown keys are ignored, and missing ones keep MacSetup's defaults.
 */
#include "cloud_sync/record_file.h"

#include <cctype>
#include <set>

#include "cloud_sync/portable_path.h"
#include "json_value/json_value.h"

namespace cloud_sync {

namespace {

using app::json::Array;
using app::json::Object;
using app::json::Value;

// Thrown by the helpers below and caught only in read_record, where it becomes none.
struct Unreadable {};

const Object& members_of(const Value& v) {
    const Object* obj = v.get<Object>();
    if (!obj) throw Unreadable{};
    // The views point into obj's own keys, which outlive the loop; a key met a second time refuses
    // the object.
    std::set<std::string_view> seen;
    for (const auto& [key, item] : *obj)
        if (!seen.insert(key).second) throw Unreadable{};
    return *obj;
}

std::string text_of(const Value& v) {
    const std::string* s = v.get<std::string>();
    if (!s) throw Unreadable{};
    return *s;
}

std::uint64_t unsigned_of(const Value& v) {
    const std::uint64_t* n = v.get<std::uint64_t>();
    if (!n) throw Unreadable{};
    return *n;
}

bool bool_of(const Value& v) {
    const bool* b = v.get<bool>();
    if (!b) throw Unreadable{};
    return *b;
}

// Settings values go on to the settings reader as nlohmann values, after the same duplicate
// check at every depth.
nlohmann::json to_nlohmann(const Value& v) {
    // Scalars map one to one. A value of none of these kinds is taken as an object, and members_of
    // refuses it if it is not one. Keys land in an nlohmann object, which keeps them sorted.
    if (v.is_null()) return nullptr;
    if (auto* b = v.get<bool>()) return *b;
    if (auto* u = v.get<std::uint64_t>()) return *u;
    if (auto* n = v.get<app::json::Negative>()) return n->value;
    if (auto* d = v.get<double>()) return *d;
    if (auto* s = v.get<std::string>()) return *s;
    if (auto* a = v.get<Array>()) {
        nlohmann::json out = nlohmann::json::array();
        for (const Value& item : *a) out.push_back(to_nlohmann(item));
        return out;
    }
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [key, item] : members_of(v)) out[key] = to_nlohmann(item);
    return out;
}

SharedProject project_of(const Value& v) {
    SharedProject p;
    for (const auto& [key, item] : members_of(v)) {
        if (key == "name")
            p.name = text_of(item);
        else if (key == "path")
            p.path = text_of(item);
        else if (key == "github")
            p.github = item.is_null() ? std::nullopt : std::optional(text_of(item));
        else if (key == "pinned")
            p.pinned = bool_of(item);
        else if (key == "muted")
            p.muted = bool_of(item);
        else if (key == "color") {
            // A colour outside 0–255, such as 300, refuses the project and with it the whole
            // record; null clears it.
            if (item.is_null())
                p.color.reset();
            else if (std::uint64_t c = unsigned_of(item); c <= 255)
                p.color = std::uint8_t(c);
            else
                throw Unreadable{};
        }
    }
    return p;
}

}  // namespace

std::optional<std::string> record_file_name(const std::string& mac_id) {
    // Only 1 to 64 letters, digits and '-' pass, so no '/', '.' or other separator can reach the
    // file name: "ab-12" gives mac-ab-12.json.
    if (mac_id.empty() || mac_id.size() > 64) return std::nullopt;
    for (char c : mac_id)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return std::nullopt;
    return "mac-" + mac_id + ".json";
}

std::optional<std::string> record_bytes(const MacSetup& record) try {
    using nlohmann::ordered_json;
    ordered_json out = ordered_json::object();
    out["mac_id"] = record.mac_id;
    out["mac_name"] = record.mac_name;
    out["saved_ms"] = record.saved_ms;
    ordered_json projects = ordered_json::array();
    for (const SharedProject& p : record.projects) {
        ordered_json item = ordered_json::object();
        item["name"] = p.name;
        item["path"] = p.path;
        item["github"] = p.github ? ordered_json(*p.github) : ordered_json(nullptr);
        item["pinned"] = p.pinned;
        item["color"] = p.color ? ordered_json(unsigned(*p.color)) : ordered_json(nullptr);
        item["muted"] = p.muted;
        projects.push_back(std::move(item));
    }
    out["projects"] = std::move(projects);
    // nlohmann's own object keeps its keys in byte order, as the record wants them.
    out["settings"] =
        record.settings.is_object() ? ordered_json::parse(record.settings.dump()) : ordered_json::object();
    out["settings_ms"] = record.settings_ms;
    // dump throws on text that is not valid UTF-8; the function-try block turns that into none.
    return out.dump(2);
} catch (const nlohmann::json::exception&) {
    return std::nullopt;
}

std::optional<MacSetup> read_record(std::string_view text) {
    auto doc = app::json::parse(text);
    if (!doc) return std::nullopt;
    try {
        MacSetup m;
        for (const auto& [key, item] : members_of(*doc)) {
            if (key == "mac_id")
                m.mac_id = text_of(item);
            else if (key == "mac_name")
                m.mac_name = text_of(item);
            else if (key == "saved_ms")
                m.saved_ms = unsigned_of(item);
            else if (key == "settings_ms")
                m.settings_ms = unsigned_of(item);
            else if (key == "settings") {
                // Checked first because to_nlohmann would turn a scalar such as 5 into a scalar
                // instead of refusing it.
                members_of(item);
                m.settings = to_nlohmann(item);
            } else if (key == "projects") {
                const Array* list = item.get<Array>();
                if (!list) throw Unreadable{};
                for (const Value& v : *list) {
                    SharedProject p = project_of(v);
                    // An unreadable project refuses the file, but one whose path is not
                    // acceptable, such as ../x, is only dropped.
                    if (is_acceptable_stored_path(p.path)) m.projects.push_back(std::move(p));
                }
            }
        }
        return m;
    } catch (const Unreadable&) {
        return std::nullopt;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

}  // namespace cloud_sync
