#include "ui/chart/VectorState.h"

namespace zeltrovan::ui {

// Other processors keep no such state.
void ClearUpperVectorState() noexcept {}

} // namespace zeltrovan::ui
