/*
 * Maps each tab status to a theme colour and to the words its hover text shows. Not started and
 * ended share the faint text colour, so only the words tell them apart. The return after each
 * switch also answers a value outside the listed ones.
 */
#include "app/status_color.h"

namespace app {

gui::Color status_color(const theme::Theme& t, TabStatus status) {
    switch (status) {
        case TabStatus::NotStarted:
            return t.text_faint;
        case TabStatus::Starting:
            return t.yellow;
        case TabStatus::Working:
            return t.working;
        case TabStatus::YourMove:
            return t.attention;
        case TabStatus::Ready:
            return t.ready;
        case TabStatus::Unseen:
            return t.unseen;
        case TabStatus::Ended:
            return t.text_faint;
    }
    return t.text_faint;
}

std::string_view status_word(TabStatus status) {
    switch (status) {
        case TabStatus::NotStarted:
            return "not started";
        case TabStatus::Starting:
            return "starting";
        case TabStatus::Working:
            return "working";
        case TabStatus::YourMove:
            return "your move: it is asking you something";
        case TabStatus::Ready:
            return "ready";
        case TabStatus::Unseen:
            return "finished, not seen yet";
        case TabStatus::Ended:
            // Ended falls through to the closing return, which any unlisted value reaches too.
            break;
    }
    return "ended";
}

}  // namespace app
