// An array that grows in fixed chunks: appending never moves the elements
// already there, so growing to millions of elements never copies them all at
// once (a std::vector doubling at five million records copies and first
// touches tens of megabytes in one go, a pause the user sees).
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace zorvel {

template <typename T>
class ChunkedArray {
 public:
  static constexpr std::size_t kChunkBits = 16;
  static constexpr std::size_t kChunkSize = std::size_t{1} << kChunkBits;

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  const T& operator[](std::size_t i) const {
    return chunks_[i >> kChunkBits][i & (kChunkSize - 1)];
  }
  T& operator[](std::size_t i) { return chunks_[i >> kChunkBits][i & (kChunkSize - 1)]; }
  const T& back() const { return (*this)[size_ - 1]; }

  void push_back(const T& value) {
    if ((size_ & (kChunkSize - 1)) == 0 && (size_ >> kChunkBits) == chunks_.size()) {
      chunks_.push_back(std::make_unique_for_overwrite<T[]>(kChunkSize));
    }
    (*this)[size_] = value;
    ++size_;
  }

  // Appends the elements [first, last) of `other`.
  void Append(const ChunkedArray& other, std::size_t first, std::size_t last) {
    for (std::size_t i = first; i < last; ++i) push_back(other[i]);
  }

  // Removes every element and frees the chunks.
  void clear() {
    chunks_ = std::vector<std::unique_ptr<T[]>>();
    size_ = 0;
  }

 private:
  std::vector<std::unique_ptr<T[]>> chunks_;
  std::size_t size_ = 0;
};

}  // namespace zorvel
