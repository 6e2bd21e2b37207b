#pragma once

namespace zeltrovan::ui {

// Code built for plain SSE, as ours is by default, runs about four times slower while some
// library's AVX code has left the upper halves of the vector registers dirty; Qt's painting
// does, and the chart's loops over millions of points run right after it. This ends that state
// where the processor has it, and does nothing elsewhere.
void ClearUpperVectorState() noexcept;

} // namespace zeltrovan::ui
