#pragma once

namespace zeltrovan {

// Floating-point faults are failures, never silent infinities: an action calls
// ClearFloatFaults() before a guarded computation and ThrowOnFloatFault() where a fault must
// end it. Underflow and inexact results are not faults.
void ClearFloatFaults() noexcept;

// Throws TFloatFault describing the first of division by zero, overflow and invalid operation
// whose flag is raised, and clears the flags; with none of them raised, does nothing.
void ThrowOnFloatFault();

} // namespace zeltrovan
