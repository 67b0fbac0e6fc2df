#pragma once

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

// A growable array of plain values on malloc and realloc. Long lists grow by far more than a
// vector's doubling copies cheaply: the C library moves a large block's pages rather than its
// bytes, and hands back what a shrink frees without copying the rest. Elements made by grow()
// are left for the caller to write.
template <class T>
class PlainBuffer {
    static_assert(std::is_trivially_copyable_v<T>, "PlainBuffer holds plain values only");

public:
    PlainBuffer() = default;
    PlainBuffer(const PlainBuffer& o) { assign(o); }
    PlainBuffer(PlainBuffer&& o) noexcept { swap(o); }
    PlainBuffer& operator=(const PlainBuffer& o)
    {
        if (this != &o) {
            m_size = 0;
            assign(o);
        }
        return *this;
    }
    PlainBuffer& operator=(PlainBuffer&& o) noexcept
    {
        PlainBuffer gone(std::move(o));
        swap(gone);
        return *this;
    }
    ~PlainBuffer() { std::free(m_data); }

    size_t size() const { return m_size; }
    size_t capacity() const { return m_capacity; }
    bool empty() const { return m_size == 0; }
    T* data() { return m_data; }
    const T* data() const { return m_data; }
    T& operator[](size_t i) { return m_data[i]; }
    const T& operator[](size_t i) const { return m_data[i]; }

    // `n` more elements at the end, not yet written.
    void grow(size_t n)
    {
        if (m_size + n > m_capacity)
            reserve(std::max(m_size + n, m_capacity + m_capacity / 2 + 64));
        m_size += n;
    }
    // Back to `n` elements (n <= size()).
    void truncate(size_t n) { m_size = n; }
    // The same size, the elements from `from` on set to zero bits.
    void zeroFrom(size_t from) { std::memset(static_cast<void*>(m_data + from), 0, (m_size - from) * sizeof(T)); }
    void reserve(size_t n)
    {
        if (n <= m_capacity)
            return;
        place(n);
    }
    void erase(size_t from, size_t to)
    {
        std::memmove(static_cast<void*>(m_data + from), m_data + to, (m_size - to) * sizeof(T));
        m_size -= to - from;
    }
    void clear() { m_size = 0; }
    void shrinkToFit()
    {
        if (m_size < m_capacity)
            place(m_size);
    }

private:
    void assign(const PlainBuffer& o)
    {
        reserve(o.m_size);
        if (o.m_size)
            std::memcpy(static_cast<void*>(m_data), o.m_data, o.m_size * sizeof(T));
        m_size = o.m_size;
    }
    void place(size_t n)
    {
        if (n == 0) {
            std::free(m_data);
            m_data = nullptr;
            m_capacity = 0;
            return;
        }
        void* p = std::realloc(m_data, n * sizeof(T));
        if (!p)
            throw std::bad_alloc();
        m_data = static_cast<T*>(p);
        m_capacity = n;
    }
    void swap(PlainBuffer& o) noexcept
    {
        std::swap(m_data, o.m_data);
        std::swap(m_size, o.m_size);
        std::swap(m_capacity, o.m_capacity);
    }

    T* m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
};
