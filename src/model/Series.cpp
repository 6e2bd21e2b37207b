/*
 * Keeps a series' points in step across two coordinate arrays and, when needed, a colour array.
 * Single points that the inline path does not take go through AddAnyPoint, while StartInOrder and
 * AppendInOrder fill in bulk. Between calls FX and FY have equal length and FColours is either
 * empty or just as long, so a change to the points covers them all before raising FRevision.
 */
#include "model/Series.h"

#include "model/Failure.h"

#include <new>
#include <stdexcept>
#include <string>

namespace zeltrovan {

void TSeries::CheckIndex(std::size_t i) const {
    if (i >= FX.size()) {
        throw TIndexError("List index out of bounds (" + std::to_string(i) + ")");
    }
}

double TSeries::X(std::size_t i) const {
    CheckIndex(i);
    return FX[i];
}

double TSeries::Y(std::size_t i) const {
    CheckIndex(i);
    return FY[i];
}

TColour TSeries::Colour(std::size_t i) const {
    CheckIndex(i);
    return FColours.empty() ? FUniformColour : FColours[i];
}

void TSeries::Grow() {
    // The 16 gets an empty series going: filled point by point, the capacity runs 16, 40, 76.
    const std::size_t capacity = FX.size() + FX.size() / 2 + 16;
    FX.reserve(capacity);
    FY.reserve(capacity);
    if (!FColours.empty()) {
        FColours.reserve(capacity);
    }
}

std::size_t TSeries::AddAnyPoint(double x, double y, TColour colour) {
    // An empty series takes the new point's colour for all; the first different colour then gives
    // every earlier point its own entry.
    if (FX.empty()) {
        FUniformColour = colour;
    } else if (FColours.empty() && colour != FUniformColour) {
        FColours.reserve(FX.capacity());
        FColours.assign(FX.size(), FUniformColour);
    }
    // Room is made in all the arrays before the point goes in, so running out of memory here
    // leaves the points unchanged.
    if (FX.size() == FX.capacity()) {
        Grow();
    }

    if (FX.empty() || x >= FX.back()) {
        FX.push_back(x);
        FY.push_back(y);
        if (!FColours.empty()) {
            FColours.push_back(colour);
        }
        ++FRevision;
        return FX.size() - 1;
    }
    // The last x is known to be greater, so the search starts just before it. Adding 2 to 1, 2, 2,
    // 5 stops at index 3, after the equal values and before the 5.
    std::size_t at = FX.size() - 1;
    while (at > 0 && FX[at - 1] > x) {
        --at;
    }
    FX.insert(at, x);
    FY.insert(at, y);
    if (!FColours.empty()) {
        FColours.insert(FColours.begin() + static_cast<std::ptrdiff_t>(at), colour);
    }
    ++FRevision;
    return at;
}

void TSeries::Clear() noexcept {
    if (FX.empty()) {
        return;
    }
    // Released rather than kept: a series emptied after a large file should not go on
    // holding that file's memory.
    FX.clear();
    FY.clear();
    // clear() would keep the vector's capacity; swapping with an empty one frees it.
    std::vector<TColour>().swap(FColours);
    ++FRevision;
}

void TSeries::TrimCapacity() noexcept {
    const std::size_t count = FX.size();
    // The same bound as in Grow, so a series grown point by point is not copied for nothing: 100
    // points may keep room for 166.
    if (FX.capacity() <= count + count / 2 + 16) {
        return;
    }
    try {
        FX.shrink_to_fit();
        FY.shrink_to_fit();
        if (!FColours.empty()) {
            std::vector<TColour>(FColours.begin(), FColours.end()).swap(FColours);
        }
    } catch (const std::bad_alloc&) {
        // The series stays as it is, only larger than it needs to be.
    }
}

TSeries::TInOrderArrays TSeries::StartInOrder(std::size_t count, TColour colour) {
    if (!FX.empty()) {
        throw std::logic_error("StartInOrder on a series that holds points");
    }
    FUniformColour = colour;
    FX.reserve(count);
    FY.reserve(count);
    FX.resize(count);
    FY.resize(count);
    // The points count from here on, before the caller has written their values; the filling
    // itself does not raise the revision again.
    ++FRevision;
    return {FX.Mutable(), FY.Mutable()};
}

std::span<double> TSeries::StartInOrderSharingX(const TSeries& source, std::size_t count, TColour colour) {
    if (!FX.empty() || count > source.Count()) {
        throw std::logic_error("StartInOrderSharingX on a series that holds points, or beyond the source");
    }
    // The ordinates first: where their memory cannot be had, the series stays empty.
    FY.reserve(count);
    FY.resize(count);
    FUniformColour = colour;
    FX = source.FX;
    // Only shortens this view of the shared values; source keeps its full length.
    FX.resize(count);
    ++FRevision;
    return FY.Mutable();
}

// Allocates nothing, as noexcept requires: a shared array's view just ends earlier, and an
// unshared one shrinks in place.
void TSeries::Truncate(std::size_t count) noexcept {
    if (count < FX.size()) {
        FX.resize(count);
        FY.resize(count);
        if (!FColours.empty()) {
            FColours.resize(count);
        }
        ++FRevision;
    }
}

void TSeries::Reserve(std::size_t count) {
    FX.reserve(count);
    FY.reserve(count);
    if (!FColours.empty()) {
        FColours.reserve(count);
    }
}

// y must hold at least as many values as x.
void TSeries::AppendInOrder(std::span<const double> x, std::span<const double> y, TColour colour) {
    std::size_t i = 0;
    // The first point sets the series' colour where it is empty, and goes through the order
    // rule like any other where the caller's promise is not to be relied on.
    if (FX.empty() && !x.empty()) {
        Add(x[0], y[0], colour);
        i = 1;
    }
    if (i == x.size()) {
        return;
    }
    // Only the first remaining x is compared with the last point; the order within x is the
    // caller's to keep.
    if (!FColours.empty() || colour != FUniformColour || x[i] < FX.back()) {
        for (; i < x.size(); ++i) {
            Add(x[i], y[i], colour);
        }
        return;
    }
    FX.append(x.subspan(i));
    FY.append(y.subspan(i, x.size() - i));
    ++FRevision;
}

} // namespace zeltrovan
