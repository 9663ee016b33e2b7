#pragma once

#include <algorithm>
#include <bit>
#include <concepts>
#include <cstdint>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

namespace vellomar {

// Puts items in the order of keyOf(item), an unsigned integer, items of equal keys keeping their
// order, so that a key of several parts sorts by one call a part, the least significant first.
// A radix sort, least significant digit first, with no comparison to mispredict: only the bits
// in which some keys differ are sorted by, in as few passes of at most sixteen bits as they take,
// so a key the same for every item costs one look at each. scratch is room for as many items,
// left undefined.
template <class Item, class KeyOf>
requires std::unsigned_integral<std::invoke_result_t<KeyOf, const Item&>>
void stableRadixSort(std::span<Item> items, std::span<Item> scratch, KeyOf keyOf) {
  using Key = std::invoke_result_t<KeyOf, const Item&>;
  constexpr int kMostDigitBits = 16;
  if (items.size() < 2) return;
  Key differing = 0;
  const Key first = keyOf(items.front());
  for (const Item& item : items) differing |= keyOf(item) ^ first;
  if (differing == 0) return;
  const int low = std::countr_zero(differing);
  const int high = std::bit_width(differing);
  const int passes = (high - low + kMostDigitBits - 1) / kMostDigitBits;
  const int digitBits = (high - low + passes - 1) / passes;
  const Key digitMask = static_cast<Key>((Key{1} << digitBits) - 1);
  std::vector<uint32_t> counts(size_t{1} << digitBits);
  Item* from = items.data();
  Item* to = scratch.data();
  for (int shift = low; shift < high; shift += digitBits) {
    const auto digitOf = [&keyOf, shift, digitMask](const Item& item) {
      return static_cast<size_t>((keyOf(item) >> shift) & digitMask);
    };
    std::fill(counts.begin(), counts.end(), 0u);
    for (size_t i = 0; i < items.size(); ++i) ++counts[digitOf(from[i])];
    uint32_t sum = 0;
    for (uint32_t& count : counts) sum += std::exchange(count, sum);
    for (size_t i = 0; i < items.size(); ++i) to[counts[digitOf(from[i])]++] = from[i];
    std::swap(from, to);
  }
  if (from != items.data()) std::copy(from, from + items.size(), items.data());
}

}  // namespace vellomar
