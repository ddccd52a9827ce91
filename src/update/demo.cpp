// The updater's states for screenshots, without a release site.
#include "update/session.h"

namespace update {

// Puts the updater or session into a named state for a screenshot. A "-page" suffix also hides the
// window for that state; for example "downloading-page" shows only the page.
void demo(Updater& updater, Session& session, std::string_view form, const std::string& notes,
          std::string_view running_version) {
    constexpr std::string_view kPage = "-page";
    const bool page = form.ends_with(kPage);
    if (page) form.remove_suffix(kPage.size());
    // Returns before the page handling, so "whatsnew-page" does not set hidden_in.
    if (form == "whatsnew") {
        session.whats_new = WhatsNew{std::string(running_version), notes};
        return;
    }
    // One fixed sample release made from the given notes, shared by every state below that needs a
    // release.
    const Release release{"0.3.0", notes, "", "", "", 0};
    if (form == "checking")
        updater.set(Checking{});
    else if (form == "uptodate")
        updater.set(UpToDate{});
    else if (form == "downloading")
        updater.set(Downloading{release, 0.42f});
    else if (form == "ready")
        updater.set(Ready{release, "/demo/.quillmesh-update/new/Quillmesh.app"});
    else if (form == "failed")
        updater.set(Failed{"The download did not match its fingerprint, so it was not installed."});
    else if (form == "staged")
        session.staged_update = Staged{"/demo/.quillmesh-update/new/Quillmesh.app", false};
    else
        updater.set(Available{release});
    // Read after set, so it is the index of the state just set. For "staged" the updater is left
    // alone, so it is whatever state was there before.
    if (page) session.hidden_in = updater.get().index();
}

}  // namespace update
