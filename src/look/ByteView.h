#pragma once
// A bounds-checked view of bytes: every read of the loader goes through one, so an offset or
// size taken from an image can never reach outside the input or the mapped block.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <type_traits>

namespace zorvik::look {

class ByteView {
 public:
  ByteView() = default;
  ByteView(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  const std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }

  // True when [offset, offset + length) lies inside the view; no overflow for any input.
  bool Holds(std::uint64_t offset, std::uint64_t length) const {
    return offset <= size_ && length <= size_ - offset;
  }

  // The object stored at offset, or nothing when it does not fit.
  template <class T>
  std::optional<T> Read(std::uint64_t offset) const {
    static_assert(std::is_trivially_copyable_v<T>);
    if (!Holds(offset, sizeof(T))) return std::nullopt;
    T value;
    std::memcpy(&value, data_ + offset, sizeof(T));
    return value;
  }

  // The zero-terminated text at offset, or nothing when no terminator precedes the end.
  std::optional<std::string_view> CString(std::uint64_t offset) const {
    if (offset >= size_) return std::nullopt;
    const void* end = std::memchr(data_ + offset, 0, size_ - offset);
    if (end == nullptr) return std::nullopt;
    auto length =
        static_cast<std::size_t>(static_cast<const std::uint8_t*>(end) - (data_ + offset));
    return std::string_view(reinterpret_cast<const char*>(data_ + offset), length);
  }

  // True when the zero-terminated text at offset is exactly text; reads no further than that.
  bool CStringEquals(std::uint64_t offset, std::string_view text) const {
    if (!Holds(offset, text.size() + 1ull)) return false;
    return std::memcmp(data_ + offset, text.data(), text.size()) == 0 &&
           data_[offset + text.size()] == 0;
  }

  // The offset of the last zero byte; a text starting at or before it is terminated.
  std::optional<std::uint64_t> LastZero() const {
    for (std::size_t i = size_; i > 0; --i) {
      if (data_[i - 1] == 0) return i - 1;
    }
    return std::nullopt;
  }

 private:
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

// The same checks for a block we may write to.
class MutableByteView : public ByteView {
 public:
  MutableByteView() = default;
  MutableByteView(std::uint8_t* data, std::size_t size) : ByteView(data, size), mutable_(data) {}

  template <class T>
  bool Write(std::uint64_t offset, const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    if (!Holds(offset, sizeof(T))) return false;
    std::memcpy(mutable_ + offset, &value, sizeof(T));
    return true;
  }

  std::uint8_t* mutableData() const { return mutable_; }

 private:
  std::uint8_t* mutable_ = nullptr;
};

}  // namespace zorvik::look
