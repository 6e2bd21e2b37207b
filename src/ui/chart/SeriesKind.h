#pragma once

namespace zeltrovan::ui {

enum class TSeriesKind { Line, Bar };

} // namespace zeltrovan::ui
