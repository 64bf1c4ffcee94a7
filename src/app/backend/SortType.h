#pragma once

namespace orvel {

// How journey results are ordered; each asks the planner for its own profile.
enum class SortType { sortByFastest, sortBySafest, sortByLeastEffort };

} // namespace orvel
