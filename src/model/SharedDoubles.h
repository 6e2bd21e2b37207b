#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <vector>

namespace zeltrovan {

class TCopyOnWriteDoubles;

// A read-only array of doubles whose storage a series may hold as well: copying one, or
// taking one from a series, shares the values instead of copying them. Nothing can change
// the values while a handle to them exists, so they stay as they were when it was taken.
class TSharedDoubles {
  public:
    using value_type = double;
    using const_iterator = const double*;
    using iterator = const_iterator;

    TSharedDoubles() = default;
    explicit TSharedDoubles(std::vector<double> values)
        : FSize(values.size()), FValues(std::make_shared<const std::vector<double>>(std::move(values))) {}
    TSharedDoubles(std::initializer_list<double> values) : TSharedDoubles(std::vector<double>(values)) {}

    std::size_t size() const noexcept { return FSize; }
    bool empty() const noexcept { return FSize == 0; }
    const double* data() const noexcept { return FValues ? FValues->data() : nullptr; }
    // No range check: i < size().
    double operator[](std::size_t i) const noexcept { return data()[i]; }
    const double* begin() const noexcept { return data(); }
    // A contiguous range: converts to std::span<const double> as it stands.
    const double* end() const noexcept { return data() + FSize; }

    friend bool operator==(const TSharedDoubles& a, std::span<const double> b) noexcept {
        return std::ranges::equal(std::span<const double>(a), b);
    }
    friend bool operator==(const TSharedDoubles& a, const TSharedDoubles& b) noexcept {
        return a == std::span<const double>(b);
    }
    friend bool operator==(const TSharedDoubles& a, const std::vector<double>& b) noexcept {
        return a == std::span<const double>(b);
    }

  private:
    friend class TCopyOnWriteDoubles;
    TSharedDoubles(std::shared_ptr<const std::vector<double>> values, std::size_t size) noexcept
        : FSize(size), FValues(std::move(values)) {}

    // The first FSize values of *FValues, which may hold more for another sharer.
    std::size_t FSize = 0;
    std::shared_ptr<const std::vector<double>> FValues;
};

// The growable array behind a series' x or y values. A copy shares the values; the first
// change to an array whose values are shared takes a private copy first, so no change to one
// sharer is ever seen through another. Shortening a shared array shortens only its own view.
// Empty arrays hold no memory. The values are read through spans that stay valid until this
// array changes; changing one sharer leaves the other sharers' spans valid.
//
// Ownership changes on one thread only: sharing is decided by the use count, which the
// threads that fill a private array through Mutable() never touch.
class TCopyOnWriteDoubles {
  public:
    TCopyOnWriteDoubles() = default;

    std::size_t size() const noexcept {
        // No vector holds more; said here so that the compiler sees loops up to size() end.
        if (FSize > PTRDIFF_MAX / sizeof(double)) {
            __builtin_unreachable();
        }
        return FSize;
    }
    bool empty() const noexcept { return FSize == 0; }
    std::size_t capacity() const noexcept { return FValues ? FValues->capacity() : 0; }
    const double* data() const noexcept { return FValues ? FValues->data() : nullptr; }
    // No range checks: i < size(), and back() of a non-empty array.
    double operator[](std::size_t i) const noexcept { return data()[i]; }
    double back() const noexcept { return data()[FSize - 1]; }
    operator std::span<const double>() const noexcept { return {data(), FSize}; }

    // A read-only handle on the values as they are now, sharing them.
    TSharedDoubles Share() const noexcept { return {FValues, FSize}; }

    // Every change below takes a private copy first where the values are shared.
    std::span<double> Mutable();
    void push_back(double value) {
        if (FValues.use_count() == 1 && FValues->size() == FSize && FSize < FValues->capacity()) {
            FValues->push_back(value);
            ++FSize;
            return;
        }
        PushBackSlow(value);
    }
    void insert(std::size_t at, double value);
    // Appends values at the end, the room growing geometrically as push_back's does.
    void append(std::span<const double> values);
    void resize(std::size_t count);
    void reserve(std::size_t count);
    // Lets go of the values: their memory is freed once no other sharer holds them.
    void clear() noexcept;
    // A private array of exactly the size; throws std::bad_alloc where the copy cannot be
    // had, leaving the array as it was. Shared values stay shared: their spare room is the
    // other sharer's too.
    void shrink_to_fit();

  private:
    // Makes the values private, and exactly FSize long, with room for at least `room`.
    std::vector<double>& Own(std::size_t room);
    void PushBackSlow(double value);

    // The first FSize values of *FValues; a longer vector belongs to a sharer as well.
    std::size_t FSize = 0;
    std::shared_ptr<std::vector<double>> FValues;
};

} // namespace zeltrovan
