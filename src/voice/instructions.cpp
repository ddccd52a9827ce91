/*
 * Builds the model's instructions for a call from the pane title, an optional project name, the
 * opening language and the pane's earlier conversation. The fixed text sets the rules for the
 * spoken call, and the conversation, when present, is appended between marker lines so the model
 * can recap it.
 */
#include <string>

#include "utf8_text/utf8_text.h"
#include "voice/start.h"

namespace voice {

std::string instructions(const std::string& title, const std::string& project, const std::string& language,
                         const std::string& conversation) {
    // An empty project adds nothing, so the sentence names only the pane; otherwise it reads "in
    // the project" followed by the quoted name.
    const std::string project_part = project.empty() ? "" : " in the project \"" + project + "\"";
    std::string text =
        "You are the assistant working in the terminal pane \"" + title + "\"" + project_part +
        ". The user switched from typing to a short phone call with you about the work in this pane. It is the "
        "same conversation, just spoken.\n\n"
        "On this call you cannot use tools: you cannot run commands, edit files or look anything up. Never claim to "
        "be doing something. When the user wants something done, agree on it as an action item in the second "
        "person (\"you should...\", \"let's...\"). When the call ends, a written summary with those action items is "
        "placed in the pane's input box, and that is how the work gets done.\n\n"
        "Talk like a person on the phone: short sentences, no lists or headings, nothing that only works in "
        "writing. Keep each turn brief and then let the user talk. Never repeat a sentence you already said. If "
        "what you hear is only a word or two that does not make sense, ask the user to say it again instead of "
        "guessing.\n\n"
        "Open the call in " +
        language +
        ". Once the user speaks, answer in the language they use and stay in it unless they ask to switch. Code, "
        "file names and product names do not change the language.\n\n"
        "If there is earlier conversation below, recap the latest point in one or two sentences and let the user "
        "lead. If there is none, say hello briefly and ask what they want to go over. Never make up history.";
    // A conversation of only whitespace counts as none and gets the note instead, which is the
    // case the prompt's last paragraph tells the model to treat by saying hello.
    if (!utf8_text::trim(conversation).empty())
        text += "\n\n--- pane conversation ---\n" + conversation + "\n--- end ---";
    else
        text += "\n\n(No earlier conversation in this pane.)";
    return text;
}

}  // namespace voice
