#include "process/start_error.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "process/exec_image.h"

namespace process {

namespace {

// Linux reads this much of a file to find its #! line, and follows at most this many of them.
constexpr std::size_t kFirstLineCap = 256;
constexpr int kInterpreterDepth = 4;
// The kernel ends a #! word only at a space or a tab: a line ended the Windows way asks for a
// program whose name ends in a carriage return.
constexpr const char* kCarriageReturn = "has a #! line that ends in a Windows carriage return";

std::optional<std::string> first_bytes(const std::string& path) {
    // Non-blocking: a FIFO by that name must not hold up the start.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    char buf[kFirstLineCap];
    ssize_t got;
    while ((got = read(fd, buf, sizeof buf)) < 0 && errno == EINTR) {
    }
    close(fd);
    if (got < 0) return std::nullopt;
    return std::string(buf, static_cast<std::size_t>(got));
}

// The words of a "#!" line: the interpreter, then what it is given.
std::vector<std::string> shebang_words(std::string_view head) {
    std::vector<std::string> words;
    head.remove_prefix(2);
    head = head.substr(0, head.find('\n'));
    while (true) {
        const std::size_t start = head.find_first_not_of(" \t");
        if (start == std::string_view::npos) return words;
        head.remove_prefix(start);
        const std::size_t end = std::min(head.find_first_of(" \t"), head.size());
        words.emplace_back(head.substr(0, end));
        head.remove_prefix(end);
    }
}

std::string interpreter_of(std::string_view head) {
    auto words = shebang_words(head);
    return words.empty() ? std::string() : words.front();
}

std::string fault(const std::string& path, int depth) {
    struct stat link {};
    if (lstat(path.c_str(), &link) != 0) return "is missing";
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        if (errno == ELOOP) return "is a link that leads round in a loop";
        if (!S_ISLNK(link.st_mode)) return std::string("can't be looked at (") + strerror(errno) + ")";
        std::string target(4096, '\0');
        const ssize_t n = readlink(path.c_str(), target.data(), target.size());
        target.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        return target.empty() ? "is a broken link" : "is a broken link to " + target;
    }
    if (S_ISDIR(st.st_mode)) return "is a folder";
    if (!S_ISREG(st.st_mode)) return "is not a file";
    if (access(path.c_str(), X_OK) != 0) return "is not executable";
    struct statvfs drive {};
    if (statvfs(path.c_str(), &drive) == 0 && (drive.f_flag & ST_NOEXEC))
        return "is on a drive that doesn't allow running programs";
    auto head = first_bytes(path);
    if (!head || !head->starts_with("#!")) return {};
    const std::string interpreter = interpreter_of(*head);
    if (interpreter.empty()) return "has a #! line that names no interpreter";
    if (interpreter.ends_with('\r')) return kCarriageReturn;
    if (depth >= kInterpreterDepth) return "asks for interpreters nested too deep";
    const std::string inner = fault(interpreter, depth + 1);
    return inner.empty() ? std::string() : "asks for the interpreter " + interpreter + ", which " + inner;
}

}  // namespace

StartError start_failed(std::string text) { return {StartError::Kind::Failed, std::move(text), {}}; }

StartError program_not_found(const std::string& program) {
    // A path says it was not there in the system's words; a bare name, as a shell says it.
    return {
        StartError::Kind::Missing,
        program.find('/') != std::string::npos ? program + ": " + strerror(ENOENT) : "command not found: " + program,
        {}};
}

StartError cannot_run(const std::string& program, const std::string& path, const std::string& fault) {
    std::string why = (path == program ? std::string("it") : path) + " " + (fault.empty() ? "can't be run" : fault);
    return {StartError::Kind::CannotRun, program + " can't be run: " + why, why};
}

std::string file_fault(const std::string& path) { return fault(path, 0); }

std::optional<StartError> interpreter_not_found(const std::string& program, const std::string& path,
                                                const std::vector<std::string>& env) {
    auto head = first_bytes(path);
    if (!head || !head->starts_with("#!")) return std::nullopt;
    const auto words = shebang_words(*head);
    if (words.empty() || !words.front().ends_with("/env")) return std::nullopt;
    // env's options (-S and the like) and NAME=value settings come before the program it runs.
    auto name = std::find_if(words.begin() + 1, words.end(), [](const std::string& w) {
        return !w.starts_with("-") && w.find('=') == std::string::npos;
    });
    if (name == words.end()) return std::nullopt;
    if (name->ends_with('\r')) return cannot_run(program, path, kCarriageReturn);
    ExecImage interpreter;
    interpreter.argv = {*name};
    interpreter.env = env;
    auto error = prepare(interpreter);
    if (!error || error->kind == StartError::Kind::Failed) return std::nullopt;
    const std::string through = "asks for the interpreter " + *name + " through " + words.front() + ", ";
    return cannot_run(program, path,
                      through + (error->missing() ? "which finds none on the PATH" : "but " + error->why));
}

StartError spawn_failure(const std::string& program, const std::string& path, const std::string& cwd, int error) {
    // The folder is entered before the program is run: a failure there is the folder's.
    struct stat st {};
    if (!cwd.empty() && (stat(cwd.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || access(cwd.c_str(), X_OK) != 0))
        return start_failed(program + " can't be started in " + cwd + ": " + strerror(error));
    if (lstat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)) return program_not_found(program);
    if (std::string why = file_fault(path); !why.empty()) return cannot_run(program, path, why);
    const bool elf = first_bytes(path).value_or("").starts_with(
        "\x7f"
        "ELF");
    switch (error) {
        case ENOEXEC:
            return cannot_run(program, path,
                              elf ? "is a program for another kind of computer"
                                  : "is neither a program nor a script that names its interpreter on a #! line");
        case ENOENT:
            if (elf) return cannot_run(program, path, "needs a program loader that is missing");
            break;
        case ETXTBSY:
            return cannot_run(program, path, "is being written to (still being installed?)");
        case E2BIG:
            return start_failed(program + " can't be started: its arguments are too long");
        case EACCES:
        case EPERM:
        case ELOOP:
        case ELIBBAD:
        case EISDIR:
        case ENOTDIR:
        case ENAMETOOLONG:
        case EINVAL:
            break;
        default:  // out of memory, processes or descriptors: nothing about the program
            return start_failed(program + " can't be started: " + strerror(error));
    }
    // Something this cannot name more plainly: the system's own words.
    std::string why = (path == program ? std::string() : path + ": ") + strerror(error);
    return {StartError::Kind::CannotRun, program + " can't be run: " + why, why};
}

}  // namespace process
