/*
 * Writes each input as an executable file and asks the start-error helpers why it could not run,
 * with its own folder as the only PATH.
 */
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "process/start_error.h"
#include "scratch.h"
#include "targets.h"

namespace fuzz {

void program_file(std::string_view data) {
    // The folder is made once per process, so every input overwrites the same file.
    static const std::filesystem::path folder = scratch_folder("program_file");
    const std::filesystem::path program = folder / "program";
    std::ofstream(program, std::ios::binary | std::ios::trunc).write(data.data(), std::streamsize(data.size()));
    chmod(program.c_str(), 0755);
    (void)process::file_fault(program.string());
    (void)process::interpreter_not_found("program", program.string(), {"PATH=" + folder.string()});
    (void)process::spawn_failure("program", program.string(), "", ENOEXEC);
}

}  // namespace fuzz
