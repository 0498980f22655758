/*
 * Keeps one C-heap byte block, released only through free, so its memory comes from malloc, calloc
 * or an adopted block. An empty block holds a null pointer and size 0. Copies go through the
 * pointer-range assign, and moves take the pointer and leave the source empty.
 */
#include "image/PixelBlock.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace {

uint8_t* Allocate(size_t size) {
  // malloc(0) may return null, which would read as a failure here, so at least one byte is asked
  // for.
  void* block = std::malloc(size > 0 ? size : 1);
  if (!block) throw std::bad_alloc();
  return static_cast<uint8_t*>(block);
}

}  // namespace

PixelBlock::PixelBlock(size_t size, uint8_t fill) { assign(size, fill); }

PixelBlock::PixelBlock(std::initializer_list<uint8_t> bytes) { assign(bytes.begin(), bytes.end()); }

PixelBlock::PixelBlock(const std::vector<uint8_t>& bytes) { assign(bytes.data(), bytes.data() + bytes.size()); }

PixelBlock::PixelBlock(const PixelBlock& other) { assign(other.data(), other.data() + other.size()); }

PixelBlock::PixelBlock(PixelBlock&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)) {}

PixelBlock& PixelBlock::operator=(const PixelBlock& other) {
  if (this != &other) assign(other.data(), other.data() + other.size());
  return *this;
}

PixelBlock& PixelBlock::operator=(PixelBlock&& other) noexcept {
  if (this != &other) {
    // The old block is freed before the other's is taken; the self-check keeps a self-move from
    // freeing the block it would keep.
    clear();
    m_data = std::exchange(other.m_data, nullptr);
    m_size = std::exchange(other.m_size, 0);
  }
  return *this;
}

PixelBlock::~PixelBlock() { std::free(m_data); }

PixelBlock PixelBlock::Adopt(void* block, size_t size) {
  PixelBlock adopted;
  if (!block || size == 0) {
    std::free(block);
    return adopted;
  }
  adopted.m_data = static_cast<uint8_t*>(block);
  adopted.m_size = size;
  return adopted;
}

void PixelBlock::clear() {
  std::free(m_data);
  m_data = nullptr;
  m_size = 0;
}

void PixelBlock::assign(size_t size, uint8_t fill) {
  clear();
  if (size == 0) return;
  if (fill == 0) {
    // Fresh zeroed pages cost nothing until they are written.
    void* block = std::calloc(size, 1);
    if (!block) throw std::bad_alloc();
    m_data = static_cast<uint8_t*>(block);
  } else {
    m_data = Allocate(size);
    std::memset(m_data, fill, size);
  }
  m_size = size;
}

void PixelBlock::assign(const uint8_t* first, const uint8_t* last) {
  const size_t size = static_cast<size_t>(last - first);
  // The new block is made before the old one goes, so that a copy from inside it stays valid.
  uint8_t* block = size > 0 ? Allocate(size) : nullptr;
  if (size > 0) std::memcpy(block, first, size);
  clear();
  m_data = block;
  m_size = size;
}

void PixelBlock::shrink(size_t size) {
  // Only the size drops and the allocation stays whole: a 100-byte block shrunk to 40 still holds
  // 100 bytes until clear or destruction.
  if (size < m_size) m_size = size;
  if (m_size == 0) clear();
}

bool operator==(const PixelBlock& a, const PixelBlock& b) {
  // Two empty blocks compare equal without memcmp, since both pointers are null.
  return a.m_size == b.m_size && (a.m_size == 0 || std::memcmp(a.m_data, b.m_data, a.m_size) == 0);
}
