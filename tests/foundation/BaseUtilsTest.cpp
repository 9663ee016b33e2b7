/*
 * Tests the foundation helpers: splitting, cutting and shortening paths, trimming blanks,
 * comparing prefixes, two-pass packed appending, packing and showing DOS date-times, formatting
 * sizes and digit groups, and file, folder and disk queries through the program's drive-letter
 * names. The formatting tests read process-wide settings (displayLocale(), DateOrder, KiloUnit).
 * DisplaySettings sets them for one scope and puts them back on destruction, so changes made later
 * inside a test are undone too. File tests map a temporary Linux folder to its drive name with
 * systemName and skip when no drive holds it.
 */
#include "foundation/UBaseUtils.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <tuple>

#include "platform/PDrives.h"
#include "platform/PFind.h"
#include "platform/PPaths.h"
#include "tests/support/TempFolder.h"

namespace vellomar {
namespace {

// Sets the display globals and the locale's separators for one test and puts them back.
class DisplaySettings {
 public:
  // The saved members are initialised from the globals before the body overwrites them. The
  // defaults are day-first dates (order 2) and a 1024-byte kilo.
  DisplaySettings(const DisplayLocale& locale, uint8_t dateOrder = 2, int32_t kiloUnit = 1024)
      : savedLocale_(displayLocale()), savedOrder_(DateOrder), savedKilo_(KiloUnit) {
    displayLocale() = locale;
    DateOrder = dateOrder;
    KiloUnit = kiloUnit;
  }
  // Restores everything the test may have changed since construction, including separators a test
  // set directly on displayLocale().
  ~DisplaySettings() {
    displayLocale() = savedLocale_;
    DateOrder = savedOrder_;
    KiloUnit = savedKilo_;
  }

 private:
  DisplayLocale savedLocale_;
  uint8_t savedOrder_;
  int32_t savedKilo_;
};

// The fields, as the tests below use them, are: date separator, time separator, thousands
// separator, decimal separator and the date format used by order 3.
DisplayLocale english() {
  return {"/", ":", ",", ".", "%m/%d/%y"};
}

DisplayLocale german() {
  return {".", ":", ".", ",", "%d.%m.%Y"};
}

// The expected folder, name and extension for one path.
struct SplitCase {
  const char* path;
  const char* dir;
  const char* name;
  const char* ext;
};

// A dot in a folder name never starts an extension. Only a short extension is split off, so
// ".HTML" stays part of the name. A trailing lone dot becomes the extension ".".
TEST(SplitFileName, SplitsFolderNameAndShortExtension) {
  const SplitCase cases[] = {
      {"C:\\DATA\\FILE.TXT", "C:\\DATA\\", "FILE", ".TXT"},
      {"C:\\DATA\\PAGE.HTML", "C:\\DATA\\", "PAGE.HTML", ""},
      {"README", "", "README", ""},
      {"A:README.TXT", "A:", "README", ".TXT"},
      {"C:\\OLD.DIR\\FILE", "C:\\OLD.DIR\\", "FILE", ""},
      {"C:\\X.Y\\Z.TAR.GZ", "C:\\X.Y\\", "Z.TAR", ".GZ"},
      {"\\name.", "\\", "name", "."},
      {"C:\\Fotos\\Z\xC3\xBCrich.jpg", "C:\\Fotos\\", "Z\xC3\xBCrich", ".jpg"},
  };
  for (const SplitCase& c : cases) {
    // Every output starts as "junk", so each case also shows that empty results overwrite what the
    // strings held.
    ShortString dir("junk"), name("junk"), ext("junk");
    SplitFileName(c.path, dir, name, ext);
    EXPECT_EQ(dir.str(), c.dir) << c.path;
    EXPECT_EQ(name.str(), c.name) << c.path;
    EXPECT_EQ(ext.str(), c.ext) << c.path;
  }
}

// The last backslash itself is dropped, even at a drive root ("C:\" gives "C:"). A path with no
// backslash gives an empty text.
TEST(ExtractDirShort, TextBeforeTheLastBackslash) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\A\\B", "C:\\A"}, {"C:\\", "C:"}, {"\\A", ""}, {"A", ""}, {"", ""}};
  for (const auto& [path, dir] : cases) EXPECT_EQ(ExtractDirShort(path).str(), dir) << path;
}

// Capacity counts bytes. The marker is three bytes: a 301-byte path cut to 255 keeps the marker
// plus 252 'n'. With capacity 8, "\bb\cc" plus the marker would need 9, so only "\cc" follows it.
// At capacity 5 even the last name does not fit, so it is cut from inside ("c\"). Below the
// marker's own length the result is empty.
TEST(CutPathToTail, KeepsTheLastNamesThatFitBehindAMarker) {
  const std::string e = "\xC3\xA9";  // two bytes
  const std::string marker(kCutPathMarker);
  const std::string longName(300, 'n');
  struct Case {
    std::string path;
    int capacity;
    std::string cut;
  };
  const Case cases[] = {
      {"\\a\\b", 255, "\\a\\b"},
      {"\\aaaa\\bb\\cc", 11, "\\aaaa\\bb\\cc"},
      {"\\aaaa\\bb\\cc", 10, marker + "\\bb\\cc"},
      {"\\aaaa\\bb\\cc", 9, marker + "\\bb\\cc"},
      {"\\aaaa\\bb\\cc", 8, marker + "\\cc"},
      {"\\aaaa\\bb\\cc\\", 9, marker + "\\cc\\"},
      {"\\aaaa\\bb\\" + e + e + e, 8, marker + e + e},  // never from inside a character
      {"\\aaaa\\bb\\cc\\", 5, marker + "c\\"},
      {"\\" + longName, 255, marker + std::string(252, 'n')},
      {"\\aaaa", 2, ""},
  };
  for (const Case& c : cases) {
    const ShortString cut = CutPathToTail(c.path, c.capacity);
    EXPECT_EQ(cut.str(), c.cut) << c.path << " " << c.capacity;
    EXPECT_LE(cut.length(), c.capacity);
    // The result counts as cut exactly when it differs from the input and is not empty.
    EXPECT_EQ(IsCutPath(cut.view()), c.cut != c.path && !c.cut.empty()) << c.path;
  }
}

// Each step replaces the leftmost remaining folder with "...". For capacity 24, dropping "Alpha\"
// (6) and adding "...\" (4) gives 23 characters. Once only the drive and file name remain it
// stops, even above the limit, as the cases for 15 and 5 show.
TEST(ShortenPath, ElidesFoldersFromTheLeftUntilItFits) {
  const std::string path = "C:\\Alpha\\Beta\\Gamma\\f.txt";  // 25 characters
  const std::pair<int, const char*> cases[] = {
      {25, "C:\\Alpha\\Beta\\Gamma\\f.txt"},
      {24, "C:\\...\\Beta\\Gamma\\f.txt"},
      {20, "C:\\...\\Gamma\\f.txt"},
      {15, "C:\\...\\f.txt"},
      {5, "C:\\...\\f.txt"},
  };
  for (const auto& [maxLength, expected] : cases) {
    EXPECT_EQ(ShortenPath(ShortString(path), maxLength).str(), expected) << maxLength;
  }
  EXPECT_EQ(ShortenPath("no-backslash-at-all.txt", 5).str(), "no-backslash-at-all.txt");
}

// Only spaces count as blanks, so tabs survive both functions. RemoveDoubleSpaces also trims the
// ends and folds each run of spaces into one.
TEST(TrimSpaces, RemovesOnlyBlanks) {
  const std::pair<const char*, const char*> trim[] = {
      {"  a  b  ", "a  b"}, {"\ta\t", "\ta\t"}, {"   ", ""}, {"x", "x"}};
  for (const auto& [text, expected] : trim) EXPECT_EQ(TrimSpaces(text).str(), expected) << text;
  const std::pair<const char*, const char*> single[] = {
      {"  a   b  c ", "a b c"}, {"a\t\tb", "a\t\tb"}, {"    ", ""}};
  for (const auto& [text, expected] : single) {
    EXPECT_EQ(RemoveDoubleSpaces(text).str(), expected) << text;
  }
}

// With n of 0 or 1 nothing is compared. The terminator takes part, so "ab" and "abc" differ within
// 200 characters. Two empty strings match even at n = 65535.
TEST(SamePrefix, ComparesTheFirstNMinusOneCharactersOnly) {
  struct Case {
    const char *a, *b;
    uint16_t n;
    bool expected;
  };
  const Case cases[] = {
      {"abc", "xyz", 0, true},    {"abc", "xyz", 1, true}, {"abcd", "abXd", 3, true},
      {"abcd", "abXd", 4, false}, {"ab", "ab", 200, true}, {"ab", "abc", 200, false},
      {"", "x", 2, false},        {"", "", 65535, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SamePrefix(c.a, c.b, c.n), c.expected) << c.a << " " << c.b << " " << c.n;
  }
}

// Counting and copying share the same pieces. The first pass only adds lengths (6+2+6+2 = 16),
// with a null cursor. The second pass copies and moves the cursor to the buffer's end.
TEST(AppendPacked, CountsThenFillsTheSameText) {
  const ShortString parts[] = {"disk 1", "\r\n", "disk 2", "\r\n"};
  size_t total = 0;
  char* none = nullptr;
  for (const ShortString& s : parts) AppendPacked(true, s, none, total);
  ASSERT_EQ(total, 16u);
  std::string buffer(total, '\0');
  char* cursor = buffer.data();
  size_t filled = 0;
  for (const ShortString& s : parts) AppendPacked(false, s, cursor, filled);
  EXPECT_EQ(buffer, "disk 1\r\ndisk 2\r\n");
  EXPECT_EQ(cursor, buffer.data() + total);
  EXPECT_EQ(filled, total);
}

// The counter is process-wide, so the test compares against its first reading instead of assuming
// it starts at 1.
TEST(NextCounter, CountsUp) {
  const int32_t first = NextCounter();
  EXPECT_GE(first, 1);
  EXPECT_EQ(NextCounter(), first + 1);
}

// The year minus 1980 sits in bits 25 and up, then the month at 21, day at 16, hour at 11 and
// minute at 5, with seconds halved in the low five bits (56 s gives 28). Years before 1980 clamp
// to 1980-01-01 00:00. Years past 2107 clamp to the value of 2107-12-31 23:59:59. The month is
// kept to four bits, so 16 leaves 0 instead of carrying into the year.
TEST(EncodeDosDateTime, PacksFieldsAndClampsTheYear) {
  struct Case {
    DateTimeParts parts;
    uint32_t expected;
  };
  const Case cases[] = {
      {{2003, 3, 14, 12, 34, 56},
       (23u << 25) | (3u << 21) | (14u << 16) | (12u << 11) | (34u << 5) | 28u},
      {{1980, 1, 1, 0, 0, 1}, 0x00210000},
      {{1970, 1, 1, 0, 0, 0}, 0x00210000},
      {{2107, 12, 31, 23, 59, 59}, 0xFF9FBF7D},
      {{2200, 6, 1, 0, 0, 0}, 0xFF9FBF7D},
      {{2000, 15, 1, 0, 0, 0}, (20u << 25) | (15u << 21) | (1u << 16)},
      {{2000, 16, 1, 0, 0, 0}, (20u << 25) | (1u << 16)},
  };
  for (const Case& c : cases) EXPECT_EQ(EncodeDosDateTime(c.parts), c.expected) << c.parts.year;
}

TEST(DosDateTimeOf, IsLocalTimeWithinTheDosRange) {
  // Copied first, because a later setenv may overwrite the string getenv returned.
  const char* savedTz = std::getenv("TZ");
  const std::string saved = savedTz != nullptr ? savedTz : "";
  setenv("TZ", "UTC", 1);
  // tzset makes the new TZ take effect before the conversions. TZ is restored or unset at the end
  // so later tests keep the old zone.
  tzset();
  EXPECT_EQ(dosDateTimeOf(0), 0x00210000u) << "1970 must not wrap";
  EXPECT_EQ(dosDateTimeOf(-86400), 0x00210000u);
  EXPECT_EQ(dosDateTimeOf(1047645296), EncodeDosDateTime({2003, 3, 14, 12, 34, 56}));
  EXPECT_EQ(dosDateTimeOf(4354819200), 0xFF9FBF7Du) << "2108 stays at the last DOS moment";
  setenv("TZ", "EST5", 1);
  tzset();
  EXPECT_EQ(dosDateTimeOf(1047645296), EncodeDosDateTime({2003, 3, 14, 7, 34, 56}));
  if (savedTz != nullptr) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

// Seconds are stored halved, so 8 s round-trips exactly. All bits set means hour 31, minute 63 and
// 62 seconds, and that shows as empty. The separator is copied whole, whatever its length.
TEST(FormatDosTime, HoursUnpaddedMinutesAndSecondsTwoDigits) {
  const DisplaySettings settings(english());
  const uint32_t nine = EncodeDosDateTime({2003, 3, 14, 9, 5, 8});
  EXPECT_EQ(FormatDosTime(0, false).str(), "0:00");
  EXPECT_EQ(FormatDosTime(nine, false).str(), "9:05");
  EXPECT_EQ(FormatDosTime(nine, true).str(), "9:05:08");
  displayLocale().timeSeparator = ".";
  EXPECT_EQ(FormatDosTime(nine, true).str(), "9.05.08");
  EXPECT_EQ(FormatDosTime(0xFFFFFFFF, true).str(), "") << "31:63:62 is no time";
  EXPECT_EQ(FormatDosTime(EncodeDosDateTime({2003, 3, 14, 23, 59, 58}), true).str(), "23.59.58");
  // Separators of several bytes, one longer than the room kept for them beside the digits.
  displayLocale().timeSeparator = " h ";
  EXPECT_EQ(FormatDosTime(nine, true).str(), "9 h 05 h 08");
  displayLocale().timeSeparator = "<separator>";
  EXPECT_EQ(FormatDosTime(nine, true).str(), "9<separator>05<separator>08");
}

// Order 0 shows month/day/year, 1 year/month/day and 2 day/month/year, unpadded and with a
// two-digit year and the locale's date separator. Order 3 uses the locale format, which pads
// ("03/14/03", "14.03.2003"). February 30 and a zero value form no date and show nothing.
TEST(FormatDosDate, FollowsDateOrder) {
  const DisplaySettings settings(english());
  const uint32_t pi = EncodeDosDateTime({2003, 3, 14, 0, 0, 0});
  const uint32_t y2k = EncodeDosDateTime({2000, 1, 2, 0, 0, 0});
  const uint32_t february30 = EncodeDosDateTime({2003, 2, 30, 0, 0, 0});
  struct Case {
    uint8_t order;
    uint32_t dt;
    const char* expected;
  };
  const Case cases[] = {
      {0, pi, "3/14/03"},
      {1, pi, "03/3/14"},
      {2, pi, "14/3/03"},
      {0, y2k, "1/2/00"},
      {3, pi, "03/14/03"},
      // Fields that form no calendar date show nothing in every order.
      {3, february30, ""},
      {3, 0, ""},
      {0, 0xFFFFFFFF, ""},
      {1, 0xFFFFFFFF, ""},
      {2, 0xFFFFFFFF, ""},
      {2, february30, ""},
  };
  for (const Case& c : cases) {
    DateOrder = c.order;
    EXPECT_EQ(FormatDosDate(c.dt).str(), c.expected) << int(c.order) << " " << c.dt;
  }
  displayLocale() = german();
  DateOrder = 3;
  EXPECT_EQ(FormatDosDate(pi).str(), "14.03.2003");
  DateOrder = 2;
  EXPECT_EQ(FormatDosDate(pi).str(), "14.3.03");
}

// In these cases, a month before the day gives 0 and a year followed by the month gives 1.
// Anything else gives 2, including "%Y-%d-%m" and "%x", which has no explicit fields.
TEST(DateOrderOf, ReadsTheOrderOfTheLocaleFormat) {
  const std::pair<const char*, uint8_t> cases[] = {
      {"%m/%d/%y", 0}, {"%b %e, %Y", 0}, {"%Y-%m-%d", 1}, {"%y/%m/%d", 1},
      {"%d.%m.%Y", 2}, {"%d/%m/%y", 2},  {"%Y-%d-%m", 2}, {"%x", 2},
  };
  for (const auto& [format, order] : cases) EXPECT_EQ(dateOrderOf(format), order) << format;
}

struct SizeCase {
  int64_t bytes;
  const char* expected;
};

// A size up to KiloUnit bytes stays in bytes, so 1024 is still "1,024 B". Values below 10 units
// get two decimals and larger ones get one (10240 gives "10.0 kB"). GB is the last unit, and
// 1048575 rounds up to "1,024.0 kB" without moving to MB. Zero is a bare "0", and five bytes get a
// leading blank that -5 does not.
TEST(FormatSize64, StepsThroughUnitsWithTheLocaleSeparators) {
  const DisplaySettings settings(english());
  const SizeCase cases[] = {
      {0, "0"},
      {5, " 5 B"},
      {1000, "1,000 B"},
      {1024, "1,024 B"},
      {1152, "1.13 kB"},
      {1536, "1.50 kB"},
      {10240, "10.0 kB"},
      {1048575, "1,024.0 kB"},
      {1572864, "1.50 MB"},
      {5368709120, "5.00 GB"},
      {2000000000000, "1,862.6 GB"},
      {-5, "-5 B"},
  };
  for (const SizeCase& c : cases) EXPECT_EQ(FormatSize64(c.bytes).str(), c.expected) << c.bytes;
  KiloUnit = 1000;
  EXPECT_EQ(FormatSize64(1024).str(), "1.02 kB");
  EXPECT_EQ(FormatSize64(5000000000).str(), "5.00 GB");
  KiloUnit = 1024;
  displayLocale() = german();
  EXPECT_EQ(FormatSize64(1536).str(), "1,50 kB");
  EXPECT_EQ(FormatSize64(1234567890123).str(), "1.149,8 GB");
}

// Every 64-bit value shows its own digits, the lowest too (it has no positive counterpart), and
// a unit's last decimal is rounded from the exact value, ties half away from zero.
TEST(FormatSize64, ShowsEverySixtyFourBitValueExactly) {
  // -(2^53)-1 is odd beyond 2^53, so these digits survive only with exact integer arithmetic.
  // INT64_MAX / 1024^3 is just under 8589934592 and rounds up. 1005 / 1000 is an exact tie and
  // rounds away to 1.01.
  const std::tuple<int32_t, int64_t, const char*> cases[] = {
      {1024, INT64_MIN, "-9,223,372,036,854,775,808 B"},
      {1024, INT64_MIN + 1, "-9,223,372,036,854,775,807 B"},
      {1024, -(int64_t{1} << 53) - 1, "-9,007,199,254,740,993 B"},
      {1024, -1024, "-1,024 B"},
      {1024, INT64_MAX, "8,589,934,592.0 GB"},
      {1000, INT64_MIN, "-9,223,372,036,854,775,808 B"},
      {1000, INT64_MAX, "9,223,372,036.9 GB"},
      {1000, 1005, "1.01 kB"},
      {1000, 1005000000, "1.01 GB"},
  };
  for (const auto& [kiloUnit, bytes, expected] : cases) {
    // Inside the loop so each case gets its own KiloUnit and the globals are restored after it.
    const DisplaySettings settings(english(), 2, kiloUnit);
    EXPECT_EQ(FormatSize64(bytes).str(), expected) << kiloUnit << " " << bytes;
  }
}

// Without the flag it shows bytes grouped by blanks. With it, it shows kB or MB only, using the
// locale's separators.
TEST(FormatSizeShort, BlankGroupedBytesOrKilobytesAndMegabytes) {
  const DisplaySettings settings(english(), 2, 1000);
  EXPECT_EQ(FormatSizeShort(1234567, false).str(), "1 234 567");
  EXPECT_EQ(FormatSizeShort(5000, true).str(), "5.00 kB");
  EXPECT_EQ(FormatSizeShort(999499, true).str(), "999.5 kB");
  EXPECT_EQ(FormatSizeShort(2000000000, true).str(), "2,000.0 MB") << "there is no GB step";
  EXPECT_EQ(FormatSizeShort(-1234, false).str(), "-1 234");
}

// In kB of 1024 a size is an exact binary fraction: rounded half away from zero at every step,
// with the unit's and the decimals' edges where the rounding carries.
TEST(FormatSizeShort, RoundsBinaryUnitsHalfAwayFromZero) {
  // 128/1024 is 0.125, a tie that rounds to 0.13. 10239/1024 is 9.999, so it keeps two decimals
  // before rounding to 10.00. 10747904/1048576 is 10.25, and 102.5 tenths round to 10.3. INT32_MAX
  // stays in MB as 2,048.0.
  const DisplaySettings settings(english(), 2, 1024);
  const std::pair<int32_t, const char*> cases[] = {
      {0, "0.00 kB"},
      {5, "0.00 kB"},
      {128, "0.13 kB"},  // 12.5 hundredths
      {1029, "1.00 kB"},
      {1030, "1.01 kB"},
      {10234, "9.99 kB"},
      {10239, "10.00 kB"},  // decided by the unrounded value
      {10240, "10.0 kB"},
      {1048575, "1,024.0 kB"},
      {1048576, "1.00 MB"},
      {10747904, "10.3 MB"},  // 102.5 tenths
      {INT32_MAX, "2,048.0 MB"},
  };
  for (const auto& [bytes, expected] : cases) {
    EXPECT_EQ(FormatSizeShort(bytes, true).str(), expected) << bytes;
  }
  EXPECT_EQ(FormatSizeShort(-2048, true).str(), "-2.00 kB");
}

// INT32_MIN has no positive int32 counterpart, yet all its digits are shown.
TEST(FormatThousands, GroupsDigitsThenPutsTheSign) {
  const std::pair<int32_t, const char*> cases[] = {
      {0, "0"},
      {999, "999"},
      {1000, "1 000"},
      {1234567890, "1 234 567 890"},
      {-123, "-123"},
      {-1234, "-1 234"},
      {INT32_MIN, "-2 147 483 648"},
  };
  for (const auto& [n, expected] : cases) EXPECT_EQ(FormatThousands(n).str(), expected) << n;
}

// The appending forms keep what the text holds; a padded size is padded after it.
TEST(AppendFormatted, WritesAfterTheTextAlreadyThere) {
  // German separators apply to the date and the size decimals. AppendSize64(5) brings its own
  // leading blank, hence two spaces. The int64 overload groups a value above INT32_MAX.
  const DisplaySettings settings(german(), 2);
  const uint32_t pi = EncodeDosDateTime({2003, 3, 14, 9, 5, 8});
  std::string text = "at ";
  AppendDosDate(text, pi);
  text += ' ';
  AppendDosTime(text, pi, true);
  text += ", ";
  AppendSize64(text, 5);
  text += ", ";
  AppendSizeShort(text, 1536, true);
  text += ", ";
  AppendThousands(text, int64_t{3'000'000'000});
  EXPECT_EQ(text, "at 14.3.03 9:05:08,  5 B, 1,50 kB, 3 000 000 000");
}

// A temporary folder as the program names it ("C:\tmp\vellomar-..."); empty when no drive
// holds it.
ShortString systemName(const std::string& linuxPath) {
  // toSystemPath gives nothing when no drive letter maps the folder, and then the name is empty.
  const std::optional<std::string> path = toSystemPath(linuxPath);
  return path ? ShortString(*path) : ShortString();
}

// FileExistsShort is true only for files. A bare name without a drive is not looked up relative to
// any folder. DirectoryExistsShort accepts a trailing backslash.
TEST(FileExistsShort, TellsFilesFromFolders) {
  const test::TempFolder temp;
  const std::string dir = systemName(temp.path()).str();
  if (dir.empty()) GTEST_SKIP() << "no drive holds the temporary folder";
  temp.file("f.txt", "x");
  EXPECT_TRUE(FileExistsShort(ShortString(dir + "\\f.txt")));
  EXPECT_FALSE(FileExistsShort(ShortString(dir)));
  EXPECT_FALSE(FileExistsShort(ShortString(dir + "\\missing.txt")));
  EXPECT_FALSE(FileExistsShort("f.txt")) << "a name without a drive is not looked for";
  EXPECT_TRUE(DirectoryExistsShort(ShortString(dir)));
  EXPECT_TRUE(DirectoryExistsShort(ShortString(dir + "\\")));
  EXPECT_FALSE(DirectoryExistsShort(ShortString(dir + "\\f.txt")));
  EXPECT_FALSE(DirectoryExistsShort(ShortString(dir + "\\missing")));
}

TEST(DirectoryExistsShort, DriveRootIsTrueWithoutLooking) {
  char absent = 0;
  // Looks from Z down to D for a letter absent from the process drive table. The root of that
  // drive still counts as existing, but a folder on it does not.
  for (char letter = 'Z'; letter > 'C' && absent == 0; --letter) {
    if (processDriveTable().find(letter) == nullptr) absent = letter;
  }
  ASSERT_NE(absent, 0);
  EXPECT_TRUE(DirectoryExistsShort(ShortString(std::string(1, absent) + ":\\")));
  EXPECT_FALSE(DirectoryExistsShort(ShortString(std::string(1, absent) + ":\\x")));
}

// Each check must leave existing content intact: a probe file is removed afterwards, and an
// existing file keeps its bytes. The read-only case runs only as a non-root user, because root
// ignores the permission bits.
TEST(CanCreateFile, NeverTruncatesNorDeletesAnExistingFile) {
  const test::TempFolder temp;
  const std::string dir = systemName(temp.path()).str();
  if (dir.empty()) GTEST_SKIP() << "no drive holds the temporary folder";
  EXPECT_TRUE(CanCreateFile(ShortString(dir + "\\new.ini")));
  EXPECT_FALSE(std::filesystem::exists(temp.at("new.ini"))) << "the test file is removed";

  const std::string settings = temp.file("settings.ini", "[Main]\nKey=1\n");
  EXPECT_TRUE(CanCreateFile(ShortString(dir + "\\settings.ini")));
  EXPECT_EQ(test::contentOf(settings), "[Main]\nKey=1\n");

  EXPECT_FALSE(CanCreateFile(ShortString(dir))) << "a folder";
  EXPECT_FALSE(CanCreateFile(ShortString(dir + "\\missing\\x.ini")));
  if (geteuid() != 0) {
    chmod(settings.c_str(), 0444);
    EXPECT_FALSE(CanCreateFile(ShortString(dir + "\\settings.ini")));
    EXPECT_EQ(test::contentOf(settings), "[Main]\nKey=1\n");
  }
}

TEST(GetProgramDir, IsTheFolderOfTheRunningProgram) {
  const ShortString dir = GetProgramDir();
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(dir.view().back(), '\\');
  // The returned folder ends in a backslash, so the test binary's name is appended directly.
  EXPECT_TRUE(FileExistsShort(ShortString(dir.str() + "foundation_tests")));
}

// Drive 3 is C:, mapped to the root file system. The sector fields are always 0 here. The OR of
// the four outputs is 0 only when each is 0, which is what drives 0, 27 and -1 must give.
TEST(GetDiskSpaceKB, GivesKilobytesOrFourZeros) {
  int32_t total = -1, free = -1, bytesPerSector = -1, sectorsPerCluster = -1;
  GetDiskSpaceKB(3, total, free, bytesPerSector, sectorsPerCluster);
  EXPECT_GT(total, 0) << "C: is the root file system";
  EXPECT_LE(free, total);
  EXPECT_EQ(bytesPerSector, 0);
  EXPECT_EQ(sectorsPerCluster, 0);
  for (const int drive : {0, 27, -1}) {
    GetDiskSpaceKB(drive, total, free, bytesPerSector, sectorsPerCluster);
    EXPECT_EQ(total | free | bytesPerSector | sectorsPerCluster, 0) << drive;
  }
}

// Bytes are divided by 1024 and rounded half to even: 512 (0.5) gives 0, 1536 (1.5) gives 2 and
// 2560 (2.5) gives 2. Two TiB less one KiB is exactly INT32_MAX KiB, and anything larger saturates
// there.
TEST(DiskKB, RoundsHalfToEvenAndSaturates) {
  const std::pair<uint64_t, int32_t> cases[] = {
      {0, 0},
      {511, 0},
      {512, 0},
      {513, 1},
      {1536, 2},
      {2560, 2},
      {2048ull * 1024 * 1024 * 1024 - 1024, INT32_MAX},
      {2048ull * 1024 * 1024 * 1024, INT32_MAX},
      {UINT64_MAX, INT32_MAX},
  };
  for (const auto& [bytes, kb] : cases) EXPECT_EQ(diskKB(bytes), kb) << bytes;
}

}  // namespace
}  // namespace vellomar
