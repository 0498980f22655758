#pragma once
// A vector of trivially copyable values that keeps its first N elements inside the object.
// Faces hold a handful of corners, texture coordinates and edge flags each: keeping them
// inline spares a million-face model millions of small heap blocks. The object is only as
// large as its inline room (at least a pointer) and one 32-bit word: a list that outgrows its
// room keeps the block's address in that room and its capacity at the head of the block.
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
  static_assert(N > 0 && alignof(T) <= 8, "SmallVector needs inline room and plain alignment");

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

  size_t size() const { return m_word & kSizeMask; }
  bool empty() const { return size() == 0; }
  size_t capacity() const { return OnHeap() ? HeapCapacity() : N; }
  T* data() { return OnHeap() ? HeapData() : InlineData(); }
  const T* data() const { return OnHeap() ? HeapData() : InlineData(); }
  T* begin() { return data(); }
  T* end() { return data() + size(); }
  const T* begin() const { return data(); }
  const T* end() const { return data() + size(); }
  T& operator[](size_t i) { return data()[i]; }
  const T& operator[](size_t i) const { return data()[i]; }
  T& front() { return data()[0]; }
  const T& front() const { return data()[0]; }
  T& back() { return data()[size() - 1]; }
  const T& back() const { return data()[size() - 1]; }

  void reserve(size_t count) {
    if (count > capacity()) Grow(count);
  }
  void clear() { SetSize(0); }
  void resize(size_t count, const T& value = T()) {
    const T copy = value;  // the value may live in this vector
    reserve(count);
    T* d = data();
    for (size_t i = size(); i < count; ++i) d[i] = copy;
    SetSize(count);
  }
  void assign(size_t count, const T& value) {
    const T copy = value;
    SetSize(0);
    resize(count, copy);
  }
  template <typename It>
  void assign(It first, It last) {
    const size_t count = static_cast<size_t>(std::distance(first, last));
    SetSize(0);
    reserve(count);
    std::copy(first, last, data());
    SetSize(count);
  }
  void push_back(const T& value) {
    const size_t n = size();
    if (n == capacity()) {
      const T copy = value;  // the value may live in this vector
      Grow(capacity() * 2);
      data()[n] = copy;
    } else {
      data()[n] = value;
    }
    SetSize(n + 1);
  }
  template <typename... Args>
  T& emplace_back(Args&&... args) {
    push_back(T(std::forward<Args>(args)...));
    return back();
  }
  void pop_back() { SetSize(size() - 1); }
  T* insert(const T* position, const T& value) {
    const size_t at = static_cast<size_t>(position - data());
    const T copy = value;
    push_back(copy);
    std::rotate(data() + at, end() - 1, end());
    return data() + at;
  }
  template <typename It>
  T* insert(const T* position, It first, It last) {
    const size_t at = static_cast<size_t>(position - data());
    const size_t count = static_cast<size_t>(std::distance(first, last));
    const size_t old = size();
    reserve(old + count);
    std::copy(first, last, data() + old);
    SetSize(old + count);
    std::rotate(data() + at, data() + old, end());
    return data() + at;
  }
  T* erase(const T* position) { return erase(position, position + 1); }
  T* erase(const T* first, const T* last) {
    T* f = data() + (first - data());
    T* l = data() + (last - data());
    std::copy(l, end(), f);
    SetSize(size() - static_cast<size_t>(l - f));
    return f;
  }

  friend bool operator==(const SmallVector& a, const SmallVector& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
  }
  friend bool operator!=(const SmallVector& a, const SmallVector& b) { return !(a == b); }
  friend bool operator==(const SmallVector& a, const std::vector<T>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
  }
  friend bool operator==(const std::vector<T>& b, const SmallVector& a) { return a == b; }
  friend bool operator!=(const SmallVector& a, const std::vector<T>& b) { return !(a == b); }
  friend bool operator!=(const std::vector<T>& b, const SmallVector& a) { return !(a == b); }

 private:
  static constexpr uint32_t kHeapBit = 0x80000000u;
  static constexpr uint32_t kSizeMask = 0x7FFFFFFFu;
  // The capacity sits at the head of a heap block, the elements after it.
  static constexpr size_t kHeadBytes = 8;
  static constexpr size_t kRoomBytes = N * sizeof(T) > sizeof(void*) ? N * sizeof(T) : sizeof(void*);

  bool OnHeap() const { return (m_word & kHeapBit) != 0; }
  void SetSize(size_t n) { m_word = (m_word & kHeapBit) | static_cast<uint32_t>(n); }
  T* InlineData() { return reinterpret_cast<T*>(m_room); }
  const T* InlineData() const { return reinterpret_cast<const T*>(m_room); }
  unsigned char* Block() const {
    unsigned char* block;
    std::memcpy(&block, m_room, sizeof block);
    return block;
  }
  T* HeapData() const { return reinterpret_cast<T*>(Block() + kHeadBytes); }
  size_t HeapCapacity() const {
    size_t capacity;
    std::memcpy(&capacity, Block(), sizeof capacity);
    return capacity;
  }
  void Grow(size_t count) {
    count = std::max(count, N * 2);
    if (count > kSizeMask) throw std::bad_alloc();
    auto* block = static_cast<unsigned char*>(std::malloc(kHeadBytes + count * sizeof(T)));
    if (!block) throw std::bad_alloc();
    std::memcpy(block, &count, sizeof count);
    const size_t n = size();
    if (n) std::memcpy(static_cast<void*>(block + kHeadBytes), data(), n * sizeof(T));
    Free();
    std::memcpy(m_room, &block, sizeof block);
    m_word = kHeapBit | static_cast<uint32_t>(n);
  }
  // Back to the inline room (the size is the caller's to set).
  void Free() {
    if (OnHeap()) std::free(Block());
    m_word &= kSizeMask;
  }
  void MoveFrom(SmallVector& other) {
    // Inline elements are copied, a heap block changes hands.
    std::memcpy(m_room, other.m_room, kRoomBytes);
    m_word = other.m_word;
    other.m_word = 0;
  }

  alignas(T) unsigned char m_room[kRoomBytes];
  uint32_t m_word = 0;  // the size; the top bit says the elements are on the heap
};
