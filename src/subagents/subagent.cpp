#include "subagents/subagent.h"

namespace subagents {

std::vector<SubAgent> list(const std::string&, const std::string&) { return {}; }

}  // namespace subagents
