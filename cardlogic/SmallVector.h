/*
 * Stores a sequence in a fixed inline array while it has at most N elements and in a vector once
 * it has more. The size alone decides which store is live, so push_back and erase_at move the
 * elements across when the size passes N in either direction. Pointers and iterators taken before
 * such a crossing no longer reach the live elements.
 */
#pragma once

#include <array>
#include <cstddef>
#include <stdexcept>
#include <utility>
#include <vector>

// A vector that keeps up to N elements inline and moves to the heap beyond
// that. Hands rarely exceed five cards, so this keeps hold options, their
// analysis and advice results free of allocation.
template <class T, std::size_t N>
class SmallVector {
public:
    SmallVector() = default;
    SmallVector(const SmallVector&) = default;
    SmallVector& operator=(const SmallVector&) = default;
    // The source's size must drop to 0 along with its heap, or data() would lead to elements that
    // have been moved away.
    SmallVector(SmallVector&& other) noexcept
        : mInline(std::move(other.mInline)), mHeap(std::move(other.mHeap)), mSize(other.mSize) {
        other.mHeap.clear();
        other.mSize = 0;
    }
    SmallVector& operator=(SmallVector&& other) noexcept {
        if (this != &other) {
            mInline = std::move(other.mInline);
            mHeap = std::move(other.mHeap);
            mSize = other.mSize;
            other.mHeap.clear();
            other.mSize = 0;
        }
        return *this;
    }

    std::size_t size() const { return mSize; }
    bool empty() const { return mSize == 0; }

    T* data() { return mSize > N ? mHeap.data() : mInline.data(); }
    const T* data() const { return mSize > N ? mHeap.data() : mInline.data(); }
    T* begin() { return data(); }
    T* end() { return data() + mSize; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + mSize; }

    T& operator[](std::size_t i) { return data()[i]; }
    const T& operator[](std::size_t i) const { return data()[i]; }
    T& at(std::size_t i) {
        if (i >= mSize) throw std::out_of_range("index out of range");
        return data()[i];
    }
    const T& at(std::size_t i) const {
        if (i >= mSize) throw std::out_of_range("index out of range");
        return data()[i];
    }

    void reserve(std::size_t n) {
        if (n > N) mHeap.reserve(n);
    }

    // Taking value by copy lets a caller push one of the container's own elements, even though the
    // spill below moves them.
    void push_back(T value) {
        if (mSize < N) {
            mInline[mSize] = std::move(value);
        } else {
            // The step from N to N + 1 spills: with N = 5, the sixth push moves the five inline
            // elements to the heap, then appends.
            if (mSize == N) {
                mHeap.reserve(2 * N);
                for (auto& v : mInline) {
                    mHeap.push_back(std::move(v));
                    v = T{};
                }
            }
            mHeap.push_back(std::move(value));
        }
        ++mSize;
    }

    void erase_at(std::size_t i) {
        if (i >= mSize) throw std::out_of_range("index out of range");
        if (mSize > N) {
            mHeap.erase(mHeap.begin() + static_cast<std::ptrdiff_t>(i));
            --mSize;
            // Back at N elements, data() reads the inline array again, so the survivors must
            // return there.
            if (mSize == N) {
                for (std::size_t k = 0; k < N; ++k) mInline[k] = std::move(mHeap[k]);
                mHeap.clear();
            }
        } else {
            for (std::size_t k = i; k + 1 < mSize; ++k) mInline[k] = std::move(mInline[k + 1]);
            --mSize;
            mInline[mSize] = T{};
        }
    }

    void clear() {
        // Above N the inline slots were already reset by the spill, so they need no work here.
        if (mSize <= N) {
            for (std::size_t k = 0; k < mSize; ++k) mInline[k] = T{};
        }
        mHeap.clear();
        mSize = 0;
    }

private:
    std::array<T, N> mInline{};
    std::vector<T> mHeap;
    std::size_t mSize = 0;
};
