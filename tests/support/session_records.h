#pragma once
// Transcript records as the Claude agent writes them: compact, "parentUuid" and "type" within
// the first bytes (the step reader looks only there). `content` is JSON: a string or an array.
#include <string>

namespace testing_support {

inline std::string record_of(const char* type, const std::string& content, bool sidechain) {
    return std::string(R"({"parentUuid":"p","isSidechain":)") + (sidechain ? "true" : "false") + R"(,"type":")" + type +
           R"(","message":{"role":")" + type + R"(","content":)" + content + "}}";
}
inline std::string assistant_record(const std::string& content, bool sidechain = false) {
    return record_of("assistant", content, sidechain);
}
inline std::string user_record(const std::string& content, bool sidechain = false) {
    return record_of("user", content, sidechain);
}
// A conversation's transcript that starts with `first_record`, past the 2,000 bytes a scan needs.
inline std::string scannable_transcript(const std::string& first_record) {
    std::string text = first_record + "\n";
    while (text.size() < 2100) text += "{\"type\":\"summary\",\"summary\":\"noise\"}\n";
    return text;
}

}  // namespace testing_support
