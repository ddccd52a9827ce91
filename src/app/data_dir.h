#pragma once
// The program's data folder: state.json, its backups and the program's other files.
#include <filesystem>
#include <optional>

namespace app {

// $QUILLMESH_DATA_DIR exactly as set (even empty, even relative); else the per-user data folder
// joined with "Quillmesh"; else a private "Quillmesh" folder under the temporary folder. None
// when there is no home and the temporary folder offers no folder that is safely ours: the
// program then runs without saving.
std::optional<std::filesystem::path> data_dir();

}  // namespace app
