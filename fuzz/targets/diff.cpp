/*
 * Feeds one input to the diff parser and each of its helpers.
 */
#include "diff/parse.h"
#include "targets.h"

namespace fuzz {

void diff(std::string_view data) {
    (void)diff::parse(data);
    (void)diff::hunk_starts(data);
    (void)diff::strip_side(data);
    (void)diff::unquote(data);
}

}  // namespace fuzz
