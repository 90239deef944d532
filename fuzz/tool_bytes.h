#pragma once
// What the fuzz targets of the tools share: the fuzzer's bytes taken one at a time, and a
// failed property reported with the input that shows it.

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// The bytes of one input, taken from the front; 0 once they are used up.
class byte_reader {
 public:
  byte_reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  unsigned next() { return at_ < size_ ? data_[at_++] : 0; }
  bool empty() const { return at_ >= size_; }
  // The bytes not taken yet.
  std::string rest() const {
    return std::string(reinterpret_cast<const char*>(data_) + at_, size_ - at_);
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// Ends the run, with the input shown, when `problem` is not empty: libFuzzer records the input.
void require_no_problem(const std::string& problem, const std::string& input);

}  // namespace fuzz
