/*
 * Lets several holders share one vector of doubles and copies it only before one of them writes.
 * Writing methods go through Own, which makes this view the sole holder. FSize, not the vector's
 * own size, says how much of the vector the view covers.
 */
#include "model/SharedDoubles.h"

namespace zeltrovan {

// Returns a vector exactly FSize long, so that a value pushed back lands right after the view's
// last one.
std::vector<double>& TCopyOnWriteDoubles::Own(std::size_t room) {
    if (FValues.use_count() == 1) {
        // A sharer that held more of the vector is gone: what lies beyond this view is no
        // one's now.
        FValues->resize(FSize);
        FValues->reserve(room);
        return *FValues;
    }
    auto values = std::make_shared<std::vector<double>>();
    values->reserve(std::max(room, FSize));
    values->assign(data(), data() + FSize);
    FValues = std::move(values);
    return *FValues;
}

std::span<double> TCopyOnWriteDoubles::Mutable() {
    if (FSize == 0) {
        return {};
    }
    return Own(FSize);
}

void TCopyOnWriteDoubles::PushBackSlow(double value) {
    // Passing the present capacity keeps the spare room when a shared vector has to be copied.
    Own(std::max(capacity(), FSize + 1)).push_back(value);
    ++FSize;
}

void TCopyOnWriteDoubles::insert(std::size_t at, double value) {
    std::vector<double>& values = Own(std::max(capacity(), FSize + 1));
    values.insert(values.begin() + static_cast<std::ptrdiff_t>(at), value);
    ++FSize;
}

void TCopyOnWriteDoubles::append(std::span<const double> values) {
    if (values.empty()) {
        return;
    }
    std::vector<double>& own = Own(capacity());
    own.insert(own.end(), values.begin(), values.end());
    FSize += values.size();
}

void TCopyOnWriteDoubles::resize(std::size_t count) {
    if (count == 0) {
        clear();
        return;
    }
    if (count <= FSize && FValues.use_count() > 1) {
        // The sharers' values stay where they are; this view just ends earlier.
        FSize = count;
        return;
    }
    // Own first cuts the vector to FSize, so values gained by growing are zeros, not leftovers.
    Own(count).resize(count);
    FSize = count;
}

void TCopyOnWriteDoubles::reserve(std::size_t count) {
    if (count > FSize || FValues.use_count() > 1) {
        Own(std::max(count, capacity()));
    }
}

void TCopyOnWriteDoubles::clear() noexcept {
    FValues.reset();
    FSize = 0;
}

void TCopyOnWriteDoubles::shrink_to_fit() {
    if (FValues.use_count() != 1) {
        return;
    }
    // The copy is complete before the swap, so a failed allocation leaves the values as they were.
    std::vector<double>(data(), data() + FSize).swap(*FValues);
}

} // namespace zeltrovan
