#include "diff/collect.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "diff/parse.h"
#include "diff/siphash.h"
#include "safe_file/safe_file.h"
#include "utf8_text/utf8_text.h"

namespace diff {

namespace {

Loaded failed(std::string message, std::optional<std::string> main = std::nullopt) {
    Loaded loaded;
    loaded.message = std::move(message);
    loaded.main = std::move(main);
    return loaded;
}

std::string trimmed(const GitResult& r) { return std::string(utf8_text::trim(r.out)); }

// The ref to compare the branch with, e.g. "origin/main"; none when there is no main branch.
std::optional<std::string> main_ref(const std::string& folder, const GitOptions& options) {
    GitResult head = git(folder, {"rev-parse", "--abbrev-ref", "origin/HEAD"}, options);
    std::string ref = trimmed(head);
    // A ref is passed on to merge-base; one that reads as an option is not taken.
    if (head.ok && !ref.empty() && ref != "origin/HEAD" && ref.front() != '-') return ref;
    for (const char* name : {"origin/main", "origin/master", "main", "master"})
        if (git(folder, {"rev-parse", "--verify", "-q", name}, options).ok) return std::string(name);
    return std::nullopt;
}

std::string shown_name(std::string_view ref) {
    while (ref.substr(0, 7) == "origin/") ref.remove_prefix(7);
    return utf8_text::to_valid(ref);
}

void hash_optional(SipHasher& h, const std::optional<std::uint64_t>& v) {
    h.write_u64(v ? 1 : 0);
    if (v) h.write_u64(*v);
}

// One untracked file as an added-lines entry; feeds its size and time to the signature.
FileDiff untracked_file(const std::string& folder, std::string path, SipHasher& signature) {
    FileDiff file;
    file.path = std::move(path);
    file.status = '?';
    std::filesystem::path full = std::filesystem::path(folder) / file.path;
    struct stat st {};
    bool known = ::stat(full.c_str(), &st) == 0;
    hash_optional(signature, known ? std::optional<std::uint64_t>(std::uint64_t(st.st_size)) : std::nullopt);
    signature.write_u64(known ? 1 : 0);
    if (known) {
        signature.write_u64(std::uint64_t(std::int64_t(st.st_mtim.tv_sec)));
        signature.write_u32(std::uint32_t(st.st_mtim.tv_nsec));
    }
    if (known && std::uint64_t(st.st_size) > kMaxUntrackedBytes) {
        file.too_large = true;
        return file;
    }
    // Only a regular file is read, and never more than the cap: a FIFO, a socket or a link to a
    // device stays an entry without rows.
    auto bytes = safe_file::read_whole(full, kMaxUntrackedBytes);
    if (!bytes) {
        file.unreadable = true;
        return file;
    }
    if (std::memchr(bytes->data(), 0, std::min(bytes->size(), kBinaryProbeBytes))) {
        file.binary = true;
        return file;
    }
    auto lines = split_lines(*bytes);
    file.added = std::uint32_t(lines.size());
    if (lines.size() > kMaxRows) {
        file.too_large = true;
        return file;
    }
    file.rows.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        file.rows.push_back(Line{tidy(lines[i]), 0, std::uint32_t(i + 1), LineKind::Added});
    return file;
}

// Turns a trailing end row into a gap up to the working file's last line, or drops it.
void settle_end(const std::filesystem::path& full, FileDiff& file) {
    if (file.rows.empty() || !std::holds_alternative<End>(file.rows.back())) return;
    End end = std::get<End>(file.rows.back());
    file.rows.pop_back();
    auto bytes = safe_file::read_whole(full, kMaxWorkingFile);
    std::size_t count = bytes ? split_lines(*bytes).size() : 0;
    if (count >= end.start) file.rows.push_back(Gap{end.delta, end.start, std::uint32_t(count - end.start + 1)});
}

}  // namespace

std::string missing_folder_message(const std::string& folder) {
    return "The project folder " + folder + " is missing: it was moved, renamed or deleted.";
}

Loaded collect(const std::string& folder, Mode mode, const GitOptions& options) {
    // Git would only say "not a repository" of a folder that is not there at all.
    if (std::error_code ec; !std::filesystem::is_directory(folder, ec)) return failed(missing_folder_message(folder));
    GitResult inside = git(folder, {"rev-parse", "--is-inside-work-tree"}, options);
    // A git that is there but can't be run, or ran too long, says so: the folder may well be a
    // repository. Without any git there is nothing to tell a repository by.
    if (!inside.ok && !inside.error.empty() && !inside.no_git) return failed(inside.error);
    if (!inside.ok || trimmed(inside) != "true")
        return failed("This project is not a git project, so there are no changes to compare.");

    Loaded loaded;
    // Tracked paths are relative to the top folder, which is above the project when the project
    // is a subfolder of its repository.
    GitResult top = git(folder, {"rev-parse", "--show-toplevel"}, options);
    if (top.ok && !top.out.empty() && top.out.back() == '\n') {
        top.out.pop_back();
        loaded.root = top.out;
    }

    bool has_head = git(folder, {"rev-parse", "--verify", "-q", "HEAD"}, options).ok;
    std::string base = has_head ? "HEAD" : kEmptyTree;
    if (mode == Mode::Branch) {
        auto ref = main_ref(folder, options);
        if (!ref) return failed("No main branch was found to compare with.");
        loaded.main = shown_name(*ref);
        if (has_head) {
            GitResult merge_base = git(folder, {"merge-base", "HEAD", *ref}, options);
            if (!merge_base.ok) return failed("This branch has no history in common with main.", loaded.main);
            base = trimmed(merge_base);
        } else {
            base = kEmptyTree;
        }
    }

    // "--" keeps a file named like the base (e.g. "HEAD") from being taken for it; --no-relative
    // keeps every path relative to the top folder whatever the user's config says.
    GitResult diff = git(folder,
                         {"diff", "--no-color", "--no-ext-diff", "--no-relative", "-M", "-U3", "--src-prefix=a/",
                          "--dst-prefix=b/", base, "--"},
                         options);
    if (!diff.ok) return failed(diff.error.empty() ? "git could not read the changes." : diff.error, loaded.main);

    SipHasher signature;
    signature.write(diff.out);
    signature.write_u8(0xff);
    loaded.files = parse(diff.out);
    diff.out = std::string();

    GitResult others = git(folder, {"ls-files", "--others", "--exclude-standard", "-z"}, options);
    if (others.ok) {
        signature.write(others.out);
        signature.write_u8(0xff);
        std::size_t taken = 0;
        std::string_view rest = others.out;
        while (!rest.empty() && taken < kMaxUntracked) {
            std::size_t nul = rest.find('\0');
            std::string_view name = rest.substr(0, nul);
            rest = nul == std::string_view::npos ? std::string_view() : rest.substr(nul + 1);
            if (name.empty()) continue;
            loaded.files.push_back(untracked_file(folder, std::string(name), signature));
            ++taken;
        }
    }

    std::stable_sort(loaded.files.begin(), loaded.files.end(),
                     [](const FileDiff& a, const FileDiff& b) { return a.path < b.path; });
    for (FileDiff& file : loaded.files) settle_end(working_path(folder, loaded, file), file);
    loaded.signature = signature.finish();
    return loaded;
}

}  // namespace diff
