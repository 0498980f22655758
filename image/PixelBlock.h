#pragma once
// A picture's pixel bytes, in one block of the C heap. Unlike a vector it can take over a block
// that a decoder plug-in made with malloc, so a decoded picture is adopted without a copy (a
// copy of an 8192 x 8192 picture is another 192 MiB at the moment of the hand-over).
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

class PixelBlock {
 public:
  using value_type = uint8_t;

  PixelBlock() = default;
  // `size` bytes of `fill`; throws std::bad_alloc when the memory is not there.
  PixelBlock(size_t size, uint8_t fill);
  PixelBlock(std::initializer_list<uint8_t> bytes);
  explicit PixelBlock(const std::vector<uint8_t>& bytes);
  PixelBlock(const PixelBlock& other);
  PixelBlock(PixelBlock&& other) noexcept;
  PixelBlock& operator=(const PixelBlock& other);
  PixelBlock& operator=(PixelBlock&& other) noexcept;
  ~PixelBlock();

  // Takes over a block made with malloc (it is freed with free); null or 0 bytes gives an
  // empty block and frees what was given.
  static PixelBlock Adopt(void* block, size_t size);

  uint8_t* data() { return m_data; }
  const uint8_t* data() const { return m_data; }
  size_t size() const { return m_size; }
  bool empty() const { return m_size == 0; }
  uint8_t& operator[](size_t i) { return m_data[i]; }

  void clear();
  // As the vector's: `size` bytes of `fill`, or a copy of [first, last). Throw std::bad_alloc.
  void assign(size_t size, uint8_t fill);
  void assign(const uint8_t* first, const uint8_t* last);
  // Keeps the first `size` bytes (never grows).
  void shrink(size_t size);

  friend bool operator==(const PixelBlock& a, const PixelBlock& b);

 private:
  uint8_t* m_data = nullptr;
  size_t m_size = 0;
};
