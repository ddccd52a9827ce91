#pragma once
// The six tools a lead's agent sees: their names, descriptions and input schemas.
#include <nlohmann/json.hpp>

namespace workers {

// The list served by tools/list, in its fixed order.
nlohmann::json tools();

}  // namespace workers
