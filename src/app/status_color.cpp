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

}  // namespace app
