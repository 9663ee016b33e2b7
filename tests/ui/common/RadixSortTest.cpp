#include "ui/common/URadixSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <span>
#include <vector>

namespace vellomar {
namespace {

struct Item {
  uint64_t key;
  uint32_t index;
};

// The sort against the standard library's stable sort, over keys that differ in a few low bits
// (many equal keys), in one bit, in bits far apart, in an odd number of passes, in every bit and
// in none.
TEST(StableRadixSort, OrdersAsAStableSortByTheKey) {
  const struct {
    const char* what;
    uint64_t mask;
  } cases[] = {
      {"three low bits", 0x7},
      {"one bit", uint64_t{1} << 40},
      {"bits far apart", 0x8000'0000'0000'0001},
      {"three passes", 0xFFFF'FFFF'FFFF},
      {"every bit", ~uint64_t{0}},
      {"no bit", 0},
  };
  std::mt19937_64 random(7);
  for (const auto& c : cases) {
    std::vector<Item> items(5000);
    for (uint32_t i = 0; i < items.size(); ++i) items[i] = {random() & c.mask, i};
    std::vector<Item> expected = items;
    std::stable_sort(expected.begin(), expected.end(),
                     [](const Item& a, const Item& b) { return a.key < b.key; });
    std::vector<Item> scratch(items.size());
    stableRadixSort(std::span<Item>(items), std::span<Item>(scratch),
                    [](const Item& item) { return item.key; });
    EXPECT_TRUE(std::equal(items.begin(), items.end(), expected.begin(),
                           [](const Item& a, const Item& b) { return a.index == b.index; }))
        << c.what;
  }
}

}  // namespace
}  // namespace vellomar
