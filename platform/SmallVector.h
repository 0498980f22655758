#pragma once
// A vector of trivially copyable values that keeps its first N elements inside the object.
// Faces hold a handful of corners, texture coordinates and edge flags each: keeping them
// inline spares a million-face model millions of small heap blocks.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <vector>

template <typename T, size_t N>
class SmallVector {
  static_assert(std::is_trivially_copyable_v<T>, "SmallVector holds plain values only");

 public:
  using value_type = T;
  using size_type = size_t;
  using difference_type = std::ptrdiff_t;
  using reference = T&;
  using const_reference = const T&;
  using pointer = T*;
  using const_pointer = const T*;
  using iterator = T*;
  using const_iterator = const T*;

  SmallVector() = default;
  SmallVector(std::initializer_list<T> values) { assign(values.begin(), values.end()); }
  SmallVector(const std::vector<T>& values) { assign(values.begin(), values.end()); }  // NOLINT: reads like one
  explicit SmallVector(size_t count, const T& value = T()) { assign(count, value); }
  SmallVector(const SmallVector& other) { assign(other.begin(), other.end()); }
  SmallVector(SmallVector&& other) noexcept { MoveFrom(other); }
  ~SmallVector() { Free(); }

  SmallVector& operator=(const SmallVector& other) {
    if (this != &other) assign(other.begin(), other.end());
    return *this;
  }
  SmallVector& operator=(SmallVector&& other) noexcept {
    if (this != &other) {
      Free();
      MoveFrom(other);
    }
    return *this;
  }
  SmallVector& operator=(std::initializer_list<T> values) {
    assign(values.begin(), values.end());
    return *this;
  }
  SmallVector& operator=(const std::vector<T>& values) {
    assign(values.begin(), values.end());
    return *this;
  }
  // Code that wants a standard vector gets a copy.
  operator std::vector<T>() const { return std::vector<T>(begin(), end()); }  // NOLINT

  size_t size() const { return m_size; }
  bool empty() const { return m_size == 0; }
  size_t capacity() const { return m_capacity; }
  T* data() { return m_data; }
  const T* data() const { return m_data; }
  T* begin() { return m_data; }
  T* end() { return m_data + m_size; }
  const T* begin() const { return m_data; }
  const T* end() const { return m_data + m_size; }
  const T* cbegin() const { return m_data; }
  const T* cend() const { return m_data + m_size; }
  T& operator[](size_t i) { return m_data[i]; }
  const T& operator[](size_t i) const { return m_data[i]; }
  T& front() { return m_data[0]; }
  const T& front() const { return m_data[0]; }
  T& back() { return m_data[m_size - 1]; }
  const T& back() const { return m_data[m_size - 1]; }

  void reserve(size_t count) {
    if (count > m_capacity) Grow(count);
  }
  void clear() { m_size = 0; }
  void resize(size_t count, const T& value = T()) {
    reserve(count);
    for (size_t i = m_size; i < count; ++i) m_data[i] = value;
    m_size = static_cast<uint32_t>(count);
  }
  void assign(size_t count, const T& value) {
    m_size = 0;
    resize(count, value);
  }
  template <typename It>
  void assign(It first, It last) {
    const size_t count = static_cast<size_t>(std::distance(first, last));
    m_size = 0;
    reserve(count);
    std::copy(first, last, m_data);
    m_size = static_cast<uint32_t>(count);
  }
  void push_back(const T& value) {
    if (m_size == m_capacity) {
      const T copy = value;  // the value may live in this vector
      Grow(m_capacity * 2);
      m_data[m_size++] = copy;
      return;
    }
    m_data[m_size++] = value;
  }
  template <typename... Args>
  T& emplace_back(Args&&... args) {
    push_back(T(std::forward<Args>(args)...));
    return back();
  }
  void pop_back() { --m_size; }
  T* insert(const T* position, const T& value) {
    const size_t at = static_cast<size_t>(position - m_data);
    const T copy = value;
    push_back(copy);
    std::rotate(m_data + at, m_data + m_size - 1, m_data + m_size);
    return m_data + at;
  }
  template <typename It>
  T* insert(const T* position, It first, It last) {
    const size_t at = static_cast<size_t>(position - m_data);
    const size_t count = static_cast<size_t>(std::distance(first, last));
    const size_t old = m_size;
    reserve(m_size + count);
    std::copy(first, last, m_data + old);
    m_size += static_cast<uint32_t>(count);
    std::rotate(m_data + at, m_data + old, m_data + m_size);
    return m_data + at;
  }
  T* erase(const T* position) { return erase(position, position + 1); }
  T* erase(const T* first, const T* last) {
    T* f = m_data + (first - m_data);
    T* l = m_data + (last - m_data);
    std::copy(l, end(), f);
    m_size -= static_cast<uint32_t>(l - f);
    return f;
  }

  friend bool operator==(const SmallVector& a, const SmallVector& b) {
    return a.m_size == b.m_size && std::equal(a.begin(), a.end(), b.begin());
  }
  friend bool operator!=(const SmallVector& a, const SmallVector& b) { return !(a == b); }
  friend bool operator==(const SmallVector& a, const std::vector<T>& b) {
    return a.m_size == b.size() && std::equal(a.begin(), a.end(), b.begin());
  }
  friend bool operator==(const std::vector<T>& b, const SmallVector& a) { return a == b; }
  friend bool operator!=(const SmallVector& a, const std::vector<T>& b) { return !(a == b); }
  friend bool operator!=(const std::vector<T>& b, const SmallVector& a) { return !(a == b); }

 private:
  bool IsInline() const { return m_data == Inline(); }
  T* Inline() { return reinterpret_cast<T*>(m_inline); }
  const T* Inline() const { return reinterpret_cast<const T*>(m_inline); }
  void Grow(size_t count) {
    count = std::max(count, N * 2);
    T* block = static_cast<T*>(std::malloc(count * sizeof(T)));
    if (!block) throw std::bad_alloc();
    if (m_size) std::memcpy(static_cast<void*>(block), m_data, m_size * sizeof(T));
    Free();
    m_data = block;
    m_capacity = static_cast<uint32_t>(count);
  }
  void Free() {
    if (!IsInline()) std::free(m_data);
    m_data = Inline();
    m_capacity = N;
  }
  void MoveFrom(SmallVector& other) {
    if (other.IsInline()) {
      m_data = Inline();
      m_capacity = N;
      if (other.m_size) std::memcpy(static_cast<void*>(m_data), other.m_data, other.m_size * sizeof(T));
    } else {
      m_data = other.m_data;
      m_capacity = other.m_capacity;
      other.m_data = other.Inline();
      other.m_capacity = N;
    }
    m_size = other.m_size;
    other.m_size = 0;
  }

  alignas(T) unsigned char m_inline[N * sizeof(T)];
  T* m_data = Inline();
  uint32_t m_size = 0;
  uint32_t m_capacity = N;
};
