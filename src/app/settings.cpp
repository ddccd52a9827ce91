/*
 * Builds the settings record's reader and writer, and the part of the settings shared between
 * machines. serialize writes every member through to_json with widened floats. shared_settings
 * copies out only the keys of kSharedSettingKeys, and save compares the compact dump of that to
 * detect a change.
 */
#include "app/settings.h"

#include "app/settings_fields.h"

QUILLMESH_RECORD_IO(app::Settings);

namespace app {

nlohmann::json Settings::serialize() const {
    return nlohmann::json(record::to_json(*this, record::FloatStyle::Widened));
}

nlohmann::json shared_settings(const Settings& settings) {
    nlohmann::json all = settings.serialize();
    nlohmann::json out = nlohmann::json::object();
    for (std::string_view key : kSharedSettingKeys)
        if (auto it = all.find(key); it != all.end()) out[std::string(key)] = *it;
    return out;
}

std::string shared_settings_json(const Settings& settings) {
    // With the replace handler, invalid UTF-8 in a setting is substituted instead of making the
    // dump throw.
    return shared_settings(settings).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<Settings> read_settings(const nlohmann::json& value, std::string* error) {
    auto converted = json::from_nlohmann(value);
    // A value from_nlohmann cannot convert is reported with this one message.
    if (!converted) {
        if (error) *error = "nesting too deep";
        return std::nullopt;
    }
    return record::read_value<Settings>(*converted, error);
}

}  // namespace app
