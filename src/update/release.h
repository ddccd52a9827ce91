#pragma once
// Reading the release feed.
#include <optional>

#include <nlohmann/json.hpp>

#include "update/site.h"
#include "update/updater_state.h"

namespace update {

// The release a feed document describes: "version" (leading "v"s dropped, then digits and dots
// only), "zip_url" and "sha_url" both on the site's origin, optional "notes" and "size". None
// when any rule fails.
std::optional<Release> parse_release(const nlohmann::json& feed, const Site& site);

}  // namespace update
