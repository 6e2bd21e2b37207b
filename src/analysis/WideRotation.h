#pragma once

#include "analysis/WideKernelTable.h"

#include <cstddef>

// The wide scan's inner loop, shared by its kernels: each kernel file instantiates it with the
// instruction set it is built for.
namespace zeltrovan {

// A run of `count` rotations for WideLanes intervals, from (cos, sin) on; the
// terms w sin and w cos of period m land in tile[m][lane]. Written for the vectoriser:
// every lane loop has a fixed length and no dependence between lanes. Fused: with fused
// multiply-adds, which round once instead of twice; inlined into each kernel, so it takes
// the kernel's instruction set.
template <bool Fused>
[[gnu::always_inline]] inline void
RotateRunBody(double* __restrict cosine, double* __restrict sine, const double* __restrict stepCos,
              const double* __restrict stepSin, const double* __restrict weight, std::size_t count,
              double (*__restrict sinTile)[WideLanes], double (*__restrict cosTile)[WideLanes]) {
    const auto multiplyAdd = [](double a, double b, double c) {
        if constexpr (Fused) {
            return __builtin_fma(a, b, c);
        } else {
            return a * b + c;
        }
    };
    // Local copies stay in registers across the periods.
    double co[WideLanes], si[WideLanes], sc[WideLanes], ss[WideLanes], w[WideLanes];
    for (std::size_t l = 0; l < WideLanes; ++l) {
        co[l] = cosine[l], si[l] = sine[l], sc[l] = stepCos[l], ss[l] = stepSin[l], w[l] = weight[l];
    }
    for (std::size_t m = 0; m < count; ++m) {
        for (std::size_t l = 0; l < WideLanes; ++l) {
            sinTile[m][l] = multiplyAdd(w[l], si[l], sinTile[m][l]);
            cosTile[m][l] = multiplyAdd(w[l], co[l], cosTile[m][l]);
            const double c = multiplyAdd(co[l], sc[l], -si[l] * ss[l]);
            const double s = multiplyAdd(si[l], sc[l], co[l] * ss[l]);
            co[l] = c;
            si[l] = s;
        }
    }
}

// The loop for the target's baseline instruction set, the first row of every platform's table.
void RotateRunPlain(double* cosine, double* sine, const double* stepCos, const double* stepSin,
                    const double* weight, std::size_t count, double (*sinTile)[WideLanes],
                    double (*cosTile)[WideLanes]);

} // namespace zeltrovan
