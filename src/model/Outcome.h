#pragma once

namespace zeltrovan {

// How an action ended when no failure left it: Stopped means it showed why it could not go on
// (bad settings, a missing earlier step); Completed covers everything else, including a
// reading that ended early at a bad line.
enum class TOutcome { Completed, Stopped };

} // namespace zeltrovan
