#include "links/open.h"

#include <array>
#include <system_error>

#include "platform/opener.h"
#include "utf8_text/utf8_text.h"

namespace links {

namespace {

struct Editor {
    std::string_view key;  // open_with value
    std::string_view label;
    std::string_view command;  // its command-line tool
    std::string_view scheme;   // its address scheme, when it has one
};

// In the order "auto" tries them.
constexpr std::array<Editor, 4> kEditors = {{
    {"cursor", "Cursor", "cursor", "cursor"},
    {"vscode", "Visual Studio Code", "code", "vscode"},
    {"zed", "Zed", "zed", ""},
    {"sublime", "Sublime Text", "subl", ""},
}};

const Editor* editor_named(std::string_view name) {
    for (const Editor& e : kEditors)
        if (e.key == name || e.label == name) return &e;
    return nullptr;
}

bool has_command(const Editor& e) { return platform::on_path(std::string(e.command)); }

// The editor "auto" and the named values stand for; none: the default application.
const Editor* chosen_editor(std::string_view open_with) {
    if (open_with == "auto") {
        for (const Editor& e : kEditors)
            if (has_command(e)) return &e;
        return nullptr;
    }
    return editor_named(open_with);
}

// Only the characters that would end the path part of the address are escaped, and bytes that
// are not UTF-8, which an address cannot hold as they are.
std::string address_path(std::string_view path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t pos = 0; pos < path.size();) {
        const std::size_t start = pos;
        utf8_text::next(path, pos);
        const auto byte = static_cast<unsigned char>(path[start]);
        if (pos - start == 1 && byte >= 0x80) {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
            continue;
        }
        if (pos - start > 1) {
            out.append(path, start, pos - start);
            continue;
        }
        const char c = path[start];
        switch (c) {
            case '%':
                out += "%25";
                break;
            case '?':
                out += "%3F";
                break;
            case ' ':
                out += "%20";
                break;
            case '#':
                out += "%23";
                break;
            default:
                out += c;
        }
    }
    return out;
}

bool is_folder(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::is_directory(p, ec);
}

}  // namespace

std::string editor_label(std::string_view open_with) {
    const Editor* e = chosen_editor(open_with);
    return e ? std::string(e->label) : "default app";
}

bool installed(std::string_view editor) {
    const Editor* e = editor_named(editor);
    return e && has_command(*e);
}

std::vector<std::string> open_command(const Link& link, std::string_view open_with, const std::string& opener) {
    if (const Url* url = std::get_if<Url>(&link)) {
        const std::string& a = url->address;
        if (a.size() > 6 && (a.starts_with("http://") || a.starts_with("https://")))
            return platform::open_default_command(a, opener);
        return {};
    }
    const File& file = std::get<File>(link);
    // The bytes of the name as they are: a name that is not UTF-8 is still that file's name.
    std::string path = file.path.string();
    // A path that an editor could take for an option.
    if (path.starts_with("-")) path = "./" + path;
    std::string position;
    if (file.line) position = ":" + std::to_string(*file.line) + (file.col ? ":" + std::to_string(*file.col) : "");

    const Editor* e = chosen_editor(open_with);
    if (!e) return platform::open_default_command(path, opener);
    bool go_to_line = file.line && !is_folder(file.path);
    if (has_command(*e)) {
        std::string command(e->command);
        if (!go_to_line) return {command, path};
        // Both families of editors take "file:line:col"; the VS Code family wants -g for it.
        if (!e->scheme.empty()) return {command, "-g", path + position};
        return {command, path + position};
    }
    if (!e->scheme.empty())
        return platform::open_default_command(
            std::string(e->scheme) + "://file" + address_path(path) + (go_to_line ? position : ""), opener);
    return platform::open_default_command(path, opener);
}

void open(const Link& link, std::string_view open_with, const std::string& opener, platform::OpenerWatch watch) {
    platform::start(open_command(link, open_with, opener), std::move(watch));
}

}  // namespace links
