/*
 * Tests how search results are ordered and copied: lines of found files, and lines of disks with
 * their free space. Texts are first ranked by TextRanks into numbers that follow compareText; each
 * sort here follows a rank call. The sort functions order lines by keys of ranks, sizes and dates
 * through sortedOrder, whose result must equal a plain stable sort. Header codes map clicked
 * columns to sort keys, and a progress callback can stop a sort. The clipboard helpers turn
 * selected or focused lines into tab-separated text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "foundation/UBaseUtils.h"
#include "platform/PText.h"
#include "tests/support/FixtureNames.h"
#include "ui/common/UTextRanks.h"
#include "ui/search/UFoundEmptyLines.h"
#include "ui/search/UFoundFileLines.h"

namespace vellomar {
namespace {

// The texts of every line the tests make.
FoundLineTexts& texts() {
  // One store holds the texts of every line the helpers build, across all tests, since each
  // TOneFLine is made against it.
  static FoundLineTexts kept;
  return kept;
}

TOneFLine line(const char* disk, const char* folder, const char* name, const char* ext,
               int32_t size, uint32_t dateTime, int32_t index, uint16_t attr = 0) {
  TFoundItemView item;
  item.Name = name;
  item.Data.Ext = ext;
  item.Data.Size = size;
  // dateTime is cast from unsigned, so a date with its top bit set arrives as a negative int32_t
  // and must still sort as the latest.
  item.Data.DateTime = static_cast<int32_t>(dateTime);
  item.Data.Attr = attr;
  item.DiskName = disk;
  item.FolderPath = folder;
  return TOneFLine(item, index, texts(), nullptr);
}

// Sizes and dates from 2 GiB and 2044 on set the top bit: they must still sort as the largest.
std::vector<TOneFLine> sample() {
  // The item with index 1 has size 0xC0000000 and a top-bit date. Indexes 0 and 3 tie in size and
  // date but differ in disk.
  return {
      line("cd1", "\\docs", "b", ".txt", 300, 0x28210000u, 0),
      line("cd2", "\\", "a", ".zip", static_cast<int32_t>(0xC0000000u), 0x98210000u, 1),
      line("cd1", "\\src", "c", ".cpp", 20, 0x28220000u, 2),
      line("cd2", "\\docs", "a", ".txt", 300, 0x28210000u, 3),
  };
}

std::vector<int32_t> indexes(const std::vector<TOneFLine>& lines) {
  std::vector<int32_t> out;
  for (const TOneFLine& l : lines) out.push_back(l.Index);
  return out;
}

// 3 000 generated lines with many equal disks, folders, names, sizes and dates: the order of
// every first key, with and without reverse, and again after a second sort, pinned line by line.
TEST(FoundFileLines, OrderOfGeneratedLinesIsPinned) {
  testing::FixtureRandom random(39);
  static const char* const kDisks[] = {"CD 1", "cd 1", "Backup", "Ärchiv", "disk-2"};
  static const char* const kExtensions[] = {".txt", ".TXT", ".jpg", "", ".c"};
  std::vector<std::string> folders;
  for (int i = 0; i < 40; ++i) folders.push_back("\\" + testing::generatedName(random));
  std::vector<TOneFLine> generated;
  for (int32_t i = 0; i < 3000; ++i) {
    // About one line in 15 is a folder. Case variants of disks and extensions, 40 shared folders
    // and coarse sizes and dates make many ties.
    const uint16_t attr = random.below(15) == 0 ? kAttrFolder : 0;
    generated.push_back(line(
        kDisks[random.below(std::size(kDisks))], folders[random.below(folders.size())].c_str(),
        testing::generatedName(random).c_str(), kExtensions[random.below(std::size(kExtensions))],
        static_cast<int32_t>(random.below(8) * 700'000'000ULL),
        static_cast<uint32_t>(random.below(50)) << 26, i, attr));
  }
  rankFoundFileTexts(generated);
  const uint64_t pinned[6][2] = {{15769850977680992525ULL, 17468571614870241577ULL},
                                 {13127010426738296397ULL, 2748280847477703489ULL},
                                 {1377962531329971811ULL, 8406492259543608935ULL},
                                 {3204958904578017147ULL, 929346648655239239ULL},
                                 {5603538516947447609ULL, 11201894334846597441ULL},
                                 {14838098421055952189ULL, 17270295562334687097ULL}};
  for (uint8_t key = 0; key < 6; ++key) {
    for (const bool reverse : {false, true}) {
      std::vector<TOneFLine> lines = generated;
      TFoundFileSort sort;
      // Each run sorts by size first, then by the key under test, so ties in the second sort show
      // whether the order left by the first is kept.
      sort.choose(kFoundKeySize);
      ASSERT_TRUE(sortFoundFileLines(lines, sort, nullptr));
      sort.choose(key);
      // Choosing the key that is already first flips Reverse, so a second choose gives the wanted
      // direction.
      if (reverse != sort.Reverse) sort.choose(key);
      ASSERT_TRUE(sortFoundFileLines(lines, sort, nullptr));
      // The digest folds in each line's index in order; the pinned pair holds the plain and the
      // reversed result for each key.
      uint64_t digest = testing::fixtureDigest("");
      for (const int32_t index : indexes(lines)) {
        digest = testing::fixtureDigest(std::to_string(index) + ",", digest);
      }
      // int{key} prints the uint8_t as a number rather than as a character.
      EXPECT_EQ(digest, pinned[key][reverse]) << "key " << int{key} << (reverse ? " reversed" : "");
    }
  }
}

TEST(FoundFileLines, OrderForEachKeyAndReversed) {
  const struct {
    TFoundFileSort sort;
    std::vector<int32_t> order;
  } cases[] = {
      {{kFoundKeyNameExt, kFoundKeyDiskFolder, kFoundKeyDateTime, false}, {3, 1, 0, 2}},
      {{kFoundKeyExtName, kFoundKeyDiskFolder, kFoundKeyDateTime, false}, {2, 3, 0, 1}},
      {{kFoundKeyDateTime, kFoundKeyNameExt, kFoundKeySize, false}, {1, 2, 3, 0}},
      {{kFoundKeySize, kFoundKeyDiskFolder, kFoundKeyNameExt, false}, {1, 0, 3, 2}},
      {{kFoundKeyDiskFolder, kFoundKeyNameExt, kFoundKeySize, false}, {0, 2, 1, 3}},
      {{kFoundKeyFolderDisk, kFoundKeyNameExt, kFoundKeySize, false}, {1, 0, 3, 2}},
      {{kFoundKeyFolderDisk, kFoundKeyNameExt, kFoundKeySize, true}, {2, 3, 0, 1}},
      {{kFoundKeySize, kFoundKeyDiskFolder, kFoundKeyNameExt, true}, {2, 3, 0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << int{c.sort.SortKey1} << int{c.sort.SortKey2}
                                      << int{c.sort.SortKey3} << c.sort.Reverse);
    // Worked for size: index 1, at 3 221 225 472, comes first, then 0 and 3 at 300, tied and
    // ordered by disk cd1 before cd2, then 2 at 20. Size and date put the largest first, and
    // reversing gives the exact reverse, ties included.
    std::vector<TOneFLine> lines = sample();
    rankFoundFileTexts(lines);
    ASSERT_TRUE(sortFoundFileLines(lines, c.sort, nullptr));
    EXPECT_EQ(indexes(lines), c.order);
  }
}

TEST(FoundFileLines, EqualKeysKeepTheSearchOrderAndAStopKeepsTheOldOrder) {
  std::vector<TOneFLine> lines = {line("d", "\\", "x", "", 1, 1, 0),
                                  line("d", "\\", "x", "", 1, 1, 1),
                                  line("a", "\\", "x", "", 1, 1, 2)};
  rankFoundFileTexts(lines);
  const TFoundFileSort byName{kFoundKeyNameExt, kFoundKeySize, kFoundKeyDateTime, false};
  // Every key ties here, so the search order 0, 1, 2 stays.
  ASSERT_TRUE(sortFoundFileLines(lines, byName, nullptr));
  EXPECT_EQ(indexes(lines), (std::vector<int32_t>{0, 1, 2}));

  const TFoundFileSort byDisk{kFoundKeyDiskFolder, kFoundKeyNameExt, kFoundKeySize, false};
  int told = 0;
  // The callback gets lines done and the total, and returns whether to go on. Returning false when
  // done reaches 2 makes the sort report false and leave the old order, although disk a would come
  // first.
  EXPECT_FALSE(sortFoundFileLines(lines, byDisk, [&](int32_t done, int32_t total) {
    ++told;
    EXPECT_EQ(total, 3);
    return done < 2;
  }));
  EXPECT_EQ(told, 2);
  EXPECT_EQ(indexes(lines), (std::vector<int32_t>{0, 1, 2}));
}

// Texts are ranked once in the locale's case-insensitive order, whatever their script.
TEST(TextRanks, RanksFollowCompareTextAcrossScripts) {
  // Beside short texts, long ones that agree in their first sixteen bytes (or in all but
  // case), one that is a short one continued, and ones with other than ASCII after them.
  const std::vector<std::string> texts = {"beta",
                                          "Alpha",
                                          "\xC3\xA9t\xC3\xA9",
                                          "alpha",
                                          "zulu",
                                          "\xE9t\xE9",
                                          "Eta",
                                          "\xD0\xB0",
                                          "\\Archive\\2001\\Photos\\b",
                                          "\\archive\\2001\\photos\\A",
                                          "\\ARCHIVE\\2001\\PHOTOS\\B",
                                          "\\Archive\\2001\\Photos",
                                          "\\Archive\\2001\\Photo",
                                          "\\Archive\\2001\\Photos\\\xC3\xA9",
                                          "abcdefghijklmnop",
                                          "abcdefghijklmnopq",
                                          "Summer Holiday 0042",
                                          "summer holiday 0041"};
  TextRanks ranks;
  std::vector<uint32_t> ids;
  // With true, an equal text gets back the id it already has.
  for (const std::string& t : texts) ids.push_back(ranks.add(t, false));
  EXPECT_EQ(ranks.add("beta", true), ranks.add("beta", true)) << "a shared text is added once";
  ranks.rank();
  for (size_t a = 0; a < texts.size(); ++a) {
    for (size_t b = 0; b < texts.size(); ++b) {
      // Ranks are subtracted as 64-bit values so two uint32_t cannot wrap. The sign must match
      // compareText for every pair.
      const int64_t order = int64_t{ranks.rankOf(ids[a])} - int64_t{ranks.rankOf(ids[b])};
      EXPECT_EQ((order > 0) - (order < 0), compareText(texts[a], texts[b]))
          << texts[a] << " " << texts[b];
    }
  }
}

// Thousands of texts, so that many share their first collation bytes and are sorted among
// themselves: generated names in mixed case and script, equal texts and texts equal but for
// case, long paths alike in their first sixteen bytes or more, texts that another goes on
// past, and CP1252 bytes; once as they come and once all behind one word, so that no text
// differs from another in its first bytes. Their ranks follow a plain stable sort with the
// collator.
TEST(TextRanks, RanksOfManyTextsFollowAStableSortByCompareText) {
  for (const std::string lead : {"", "Volume "}) {
    SCOPED_TRACE(lead);
    testing::FixtureRandom random(7);
    static const char* const kHard[] = {"\\Archive\\2001\\Photos\\Summer\\",
                                        "\\archive\\2001\\photos\\summer\\",
                                        "caf\xE9 ",
                                        "Stra\xDF"
                                        "e ",
                                        "abcdefghijklmnop",
                                        ""};
    std::vector<std::string> texts;
    for (int i = 0; i < 4000; ++i) {
      std::string text = lead + kHard[random.below(std::size(kHard))];
      if (random.below(8) != 0) text += testing::generatedName(random);
      if (random.below(5) == 0) text += testing::generatedName(random);
      texts.push_back(text);
      // About one text in ten is pushed twice, so equal texts are ranked too.
      if (random.below(10) == 0) texts.push_back(text);
    }
    TextRanks ranks;
    std::vector<uint32_t> ids;
    for (const std::string& t : texts) ids.push_back(ranks.add(t, random.below(2) == 0));
    ranks.rank();
    std::vector<size_t> order(texts.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&texts](size_t a, size_t b) { return compareText(texts[a], texts[b]) < 0; });
    // Checking neighbours in the stable order suffices: equal texts must share a rank, and each
    // step to a greater text must raise it.
    for (size_t i = 1; i < order.size(); ++i) {
      const std::string& a = texts[order[i - 1]];
      const std::string& b = texts[order[i]];
      const uint32_t rankA = ranks.rankOf(ids[order[i - 1]]);
      const uint32_t rankB = ranks.rankOf(ids[order[i]]);
      if (compareText(a, b) == 0) {
        EXPECT_EQ(rankA, rankB) << a << " | " << b;
      } else {
        EXPECT_LT(rankA, rankB) << a << " | " << b;
      }
    }
  }
}

// The radix sort of line keys gives the order of a plain stable sort of them: top bits set,
// keys equal in all or only in their last part, parts the same for every line.
TEST(FoundFileLines, SortedOrderIsTheStableOrderOfTheKeys) {
  const std::vector<std::array<uint32_t, 3>> parts = {
      {5, 0xFFFFFFFFu, 7}, {5, 0x80000000u, 7}, {0, 0, 0},           {5, 0xFFFFFFFFu, 7},
      {0xFFFFFFFFu, 0, 1}, {5, 0x7FFFFFFFu, 9}, {5, 0x800u, 7},      {5, 0x7FFu, 7},
      {0x00010000u, 0, 0}, {0x0000FFFFu, 3, 3}, {5, 0xFFFFFFFFu, 6}, {0, 0, 0},
  };
  std::vector<TLineKey> keys;
  for (const auto& p : parts) {
    TLineKey key;
    key.add(p[0]);
    key.add(p[1]);
    // The constant 42 is a part that is the same for every line, which the sort must pass over
    // without disturbing the order.
    key.add(42);
    key.add(p[2]);
    keys.push_back(key);
  }
  for (const bool descending : {false, true}) {
    std::vector<int32_t> expected(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) expected[i] = static_cast<int32_t>(i);
    std::stable_sort(expected.begin(), expected.end(), [&](int32_t a, int32_t b) {
      const auto& x = keys[static_cast<size_t>(a)].Parts;
      const auto& y = keys[static_cast<size_t>(b)].Parts;
      // stable_sort with y < x keeps equal keys in input order when descending. So indexes 0 and
      // 3, equal in every part, stay 0 before 3 both ways.
      return descending ? y < x : x < y;
    });
    EXPECT_EQ(sortedOrder(keys, descending), expected) << (descending ? "descending" : "ascending");
  }
  EXPECT_EQ(sortedOrder({}, false), std::vector<int32_t>{});
}

TEST(FoundFileLines, HeaderClicksShiftTheKeys) {
  TFoundFileSort sort{1, 4, 2, false};
  // A new key goes to the front and pushes the others down, dropping the last: {1, 4, 2} becomes
  // {3, 1, 4}.
  sort.choose(static_cast<uint8_t>(foundFileHeaderCode(3, false)));
  EXPECT_EQ(sort, (TFoundFileSort{3, 1, 4, false}));
  sort.choose(static_cast<uint8_t>(foundFileHeaderCode(2, true)));
  // The first click moves its key to the front, giving {1, 3, 1}. The second, on the key now
  // first, only flips Reverse, so a key may stand twice among the three.
  sort.choose(static_cast<uint8_t>(foundFileHeaderCode(2, true)));
  EXPECT_EQ(sort, (TFoundFileSort{1, 3, 1, true})) << "the file column's right half twice";
  EXPECT_EQ(foundFileHeaderCode(2, false), kFoundKeyNameExt);
  EXPECT_EQ(foundFileHeaderCode(0, false), kFoundKeyDiskFolder);
  EXPECT_EQ(foundFileHeaderCode(1, false), kFoundKeyFolderDisk);
  EXPECT_EQ(foundFileHeaderCode(4, false), kFoundKeyDateTime);
  EXPECT_EQ(foundFileHeaderCode(5, false), -1);
}

TEST(FoundFileLines, SortingProgressStep) {
  // These points pin when progress is due: a list of 700 lines gets no call at the start, one of
  // 701 does.
  EXPECT_FALSE(sortingProgressDue(0, 700));
  EXPECT_TRUE(sortingProgressDue(0, 701));
  EXPECT_TRUE(sortingProgressDue(71, 701));
  EXPECT_FALSE(sortingProgressDue(70, 701));
  EXPECT_TRUE(sortingProgressDue(41, 2000));
}

TOneELine disk(const char* name, int32_t sizeKB, int32_t freeKB, int32_t index) {
  return TOneELine(sizeKB, freeKB, name, "", index);
}

TEST(FoundEmptyLines, OrderForEachModeAndPercentageIn64Bits) {
  // free × 100 is 3 000 000 000 here, beyond 2 147 483 647, the largest int32_t; divided by 40 000
  // 000 it gives 75.
  const std::vector<TOneELine> disks = {
      disk("beta", 40000000, 30000000, 0),  // 75 %: free x 100 passes 32 bits
      disk("alpha", 100, 10, 1),
      disk("gamma", 0, 0, 2),
      disk("alpha", 100, 50, 3),
  };
  EXPECT_EQ(disks[0].percentage(), 75);
  // A disk of size 0 shows 0% rather than dividing by zero.
  EXPECT_EQ(percentageText(disks[2]), "0%");
  const struct {
    TFoundEmptySort sort;
    std::vector<int32_t> order;
  } cases[] = {
      {{kEmptyModeDisk, false}, {3, 1, 0, 2}},    {{kEmptyModeDisk, true}, {2, 0, 1, 3}},
      {{kEmptyModeFree, false}, {0, 3, 1, 2}},    {{kEmptyModeSize, false}, {0, 1, 3, 2}},
      {{kEmptyModePercent, false}, {0, 3, 1, 2}},
  };
  // Free, size and percentage put the largest first. The two alpha lines of size 100 keep search
  // order under size, and disk reversed is the exact reverse of disk.
  for (const auto& c : cases) {
    SCOPED_TRACE(int{c.sort.Mode});
    std::vector<TOneELine> lines = disks;
    rankFoundEmptyTexts(lines);
    ASSERT_TRUE(sortFoundEmptyLines(lines, c.sort, nullptr));
    std::vector<int32_t> order;
    for (const TOneELine& l : lines) order.push_back(l.Index);
    EXPECT_EQ(order, c.order);
  }

  TFoundEmptySort sort;
  sort.choose(static_cast<uint8_t>(foundEmptyHeaderCode(0)));
  EXPECT_EQ(sort, (TFoundEmptySort{kEmptyModeDisk, true})) << "Disk in a new window reverses";
  sort.choose(static_cast<uint8_t>(foundEmptyHeaderCode(3)));
  EXPECT_EQ(sort, (TFoundEmptySort{kEmptyModePercent, false}));
  EXPECT_EQ(foundEmptyHeaderCode(4), -1);
}

TEST(FoundFileLines, SizeTextsAndClipboardLines) {
  std::vector<TOneFLine> lines = sample();
  lines.push_back(line("cd1", "\\", "docs", "", 0, 0x28210000u, 4, kAttrFolder));
  lines.push_back(line("cd3", "", "", "", 0, 0, 5));  // a found disk name
  // A folder, and a line with an empty name, show words in place of a size; sizes are grouped in
  // threes with spaces.
  EXPECT_EQ(foundSizeText(lines[4], false), "(folder)");
  EXPECT_EQ(foundSizeText(lines[5], false), "(disk)");
  EXPECT_EQ(foundSizeText(lines[1], false), "3 221 225 472") << "read unsigned";
  EXPECT_EQ(foundSizeText(lines[0], false), "300");

  // Nothing selected: the focused line alone; a line without a date-time has empty fields.
  lines[5].Flags = kFoundLineSelected;
  const std::string date = FormatDosDate(0x28210000u).str();
  const std::string time = FormatDosTime(0x28210000u, true).str();
  // Each line is disk, folder, name with extension, size text, date, time and one empty field,
  // joined by tabs and ended by CRLF. Both the focused line and the selected disk line are copied.
  EXPECT_EQ(
      foundFilesClipboardText(lines, 0, true, false),
      "cd1\t\\docs\tb.txt\t300\t" + date + "\t" + time + "\t\r\n" + "cd3\t\t\t(disk)\t\t\t\r\n");
  EXPECT_EQ(foundFilesClipboardText(lines, -1, true, false), "cd3\t\t\t(disk)\t\t\t\r\n");
}

TEST(FoundEmptyLines, ClipboardTextInBytes) {
  std::vector<TOneELine> lines = {disk("cd", 1000000, 250000, 0), disk("hd", 10, 5, 1)};
  // Sizes in KB are multiplied by 1024 as 64-bit values before formatting: 1 000 000 KB is 1 024
  // 000 000 bytes, and 250 000 of it is 25%.
  EXPECT_EQ(freeSpaceClipboardText(lines, 0), "cd\t" + FormatSize64(1000000LL * 1024).str() + "\t" +
                                                  FormatSize64(250000LL * 1024).str() +
                                                  "\t25%\r\n");
  // With no focus, only the selected hd line is copied: 10 KB and 5 KB as 10240 and 5120 bytes,
  // 50%.
  lines[1].Flags = kFoundLineSelected;
  EXPECT_EQ(freeSpaceClipboardText(lines, -1),
            "hd\t" + FormatSize64(10240).str() + "\t" + FormatSize64(5120).str() + "\t50%\r\n");
}

}  // namespace
}  // namespace vellomar
