/*
 * Picks the data folder in order: the environment variable, the user data home plus "Quillmesh",
 * then a private temporary folder.
 */
#include "app/data_dir.h"

#include <cstdlib>

#include "platform/paths.h"

namespace app {

std::optional<std::filesystem::path> data_dir() {
    if (const char* env = std::getenv("QUILLMESH_DATA_DIR")) return std::filesystem::path(env);
    if (auto data = platform::user_data_home()) return *data / "Quillmesh";
    return platform::private_temp_dir("Quillmesh");
}

}  // namespace app
