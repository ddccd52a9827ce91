/*
 * Reads recording files line by line into Recorded entries and turns their escaped text back into
 * bytes.
 */
#include "support/recordings.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testing_support {

std::string unescape_recorded(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A backslash at the very end is kept as it is.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        char c = text[++i];
        switch (c) {
            case 'e': out += '\x1b'; break;
            case 'r': out += '\r'; break;
            case 'n': out += '\n'; break;
            case 'a': out += '\a'; break;
            case 'x':
                // \x takes exactly the next two characters as hex: \x41 gives 'A'.
                out += char(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
                i += 2;
                break;
            // Any other escaped character stands for itself, so a doubled backslash gives one
            // backslash.
            default: out += c;
        }
    }
    return out;
}

std::filesystem::path recording_path(const std::string& name) {
    return std::filesystem::path(QUILLMESH_FIXTURES) / "recordings" / (name + ".rec");
}

std::vector<Recorded> read_recording(const std::string& name) {
    std::ifstream in(recording_path(name));
    if (!in) throw std::runtime_error("no recording " + name);
    std::vector<Recorded> out;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        Recorded r;
        std::string kind;
        fields >> r.ms >> kind;
        if (kind == "out" || kind == "in") {
            r.kind = kind == "out" ? Recorded::Kind::Output : Recorded::Kind::Input;
            // The text starts after the first " out " or " in " separator, so its spaces are kept:
            // "120 out a b" gives "a b".
            r.bytes = unescape_recorded(std::string_view(line).substr(line.find(' ' + kind + ' ') + kind.size() + 2));
        } else {
            // Any kind other than out, in or size is read as Resize; both forms carry rows, then
            // cols.
            r.kind = kind == "size" ? Recorded::Kind::Size : Recorded::Kind::Resize;
            fields >> r.rows >> r.cols;
        }
        out.push_back(std::move(r));
    }
    return out;
}

}  // namespace testing_support
