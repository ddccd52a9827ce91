#include "platform/opener.h"

#include "process/exec_image.h"
#include "process/runner.h"

namespace platform {

bool on_path(const std::string& command) {
    if (command.empty() || command.find('/') != std::string::npos) return false;
    process::ExecImage image;
    image.argv = {command};
    return !process::prepare(image);
}

void start(const std::vector<std::string>& argv) {
    if (argv.empty()) return;
    process::start_detached(process::Command(argv));
}

std::vector<std::string> open_default_command(const std::string& target) { return {"xdg-open", target}; }

}  // namespace platform
