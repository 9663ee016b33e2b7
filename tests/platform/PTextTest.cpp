/*
 * Checks the text helpers from platform/PText.h against tables of expected results. The helpers
 * cover case-insensitive ordering by compareText, the collation keys and ASCII shortcuts that must
 * agree with it, lowering, OEM code page conversion, and splitting bytes into characters. Many
 * tables feed the same texts to both argument orders or to several functions, so any disagreement
 * between a shortcut and the general comparison shows up as a failing pair. Text that is not
 * well-formed UTF-8 is expected to be read byte by byte as CP1252. cutAt255 builds the
 * truncated-name case that several tests share.
 */
#include "platform/PText.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace vellomar {
namespace {

// 254 letters and the first byte of a two-byte character: a name cut at 255 bytes by a
// careless writer.
std::string cutAt255(char letter) {
  // The result is exactly 255 bytes, and the last byte starts a sequence that never finishes, so
  // each helper given it must fall back to reading that byte alone.
  return std::string(254, letter) + "\xC3";
}

// One row of the compareText table: what labels a failure, and expected is -1, 0 or 1 for a
// against b.
struct CompareCase {
  const char* what;
  std::string a, b;
  int expected;
};

TEST(CompareText, IgnoresCaseInEveryScript) {
  const CompareCase cases[] = {
      {"ascii, case ignored", "readme.txt", "README.TXT", 0},
      {"ascii order", "abc", "abd", -1},
      {"prefix first", "ab", "ABC", -1},
      {"letters, not bytes", "Zebra", "apple", 1},
      {"latin-1 accents, case ignored", "caf\xC3\xA9", "CAF\xC3\x89", 0},
      {"an accent is not ignored", "cafe", "caf\xC3\xA9", -1},
      {"an accented letter sorts with its letter", "caf\xC3\xA9", "cafz", -1},
      {"sharp s, case of the rest ignored",
       "Stra\xC3\x9F"
       "e",
       "STRA\xC3\x9F"
       "E",
       0},
      {"sharp s sorts as ss",
       "stra\xC3\x9F"
       "e",
       "strast", -1},
      {"greek, final sigma", "\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3", "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82",
       0},
      {"greek order", "\xCE\xB1\xCE\xBB\xCF\x86\xCE\xB1", "\xCE\x92\xCE\x97\xCE\xA4\xCE\x91", -1},
      {"cyrillic, case ignored", "\xD0\x9C\xD0\x9E\xD0\xA1\xD0\x9A\xD0\x92\xD0\x90",
       "\xD0\xBC\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0", 0},
      {"cyrillic order", "\xD0\xAF", "\xD0\xB0", 1},
      {"decomposed equals precomposed", "e\xCC\x81t\xC3\xA9", "\xC3\xA9t\xC3\xA9", 0},
      {"cp1252 bytes are characters", "caf\xE9", "CAF\xC9", 0},
      {"cp1252 equals the same name in utf-8", "\xC9t\xE9", "\xC3\xA9t\xC3\xA9", 0},
      {"cp1252 euro sign", "\x80", "\xE2\x82\xAC", 0},
      {"truncated character read as cp1252", cutAt255('a'), std::string(254, 'A') + "\xC3\x83", 0},
      {"truncated character is not the whole one", cutAt255('a'),
       std::string(254, 'a') + "\xC3\xA9", -1},
  };
  // Each row is checked in both orders, so the table also proves antisymmetry: a row expecting -1
  // must give 1 when swapped, and 0 must stay 0.
  for (const CompareCase& c : cases) {
    EXPECT_EQ(compareText(c.a, c.b), c.expected) << c.what;
    EXPECT_EQ(compareText(c.b, c.a), -c.expected) << c.what << " (swapped)";
  }
}

// Sorting and binary search break silently when the order is not a strict weak order, e.g.
// when the ASCII shortcut and the collator disagree.
TEST(CompareText, IsAStrictWeakOrderAcrossAsciiAndOtherTexts) {
  // The texts mix ones the ASCII shortcut handles with ones that need collation: punctuation,
  // digits, control bytes, precomposed and decomposed accents, CP1252 bytes, invalid UTF-8 and the
  // truncated name, so many triples cross from one path to the other.
  const std::vector<std::string> texts = {"",
                                          " ",
                                          "a",
                                          "A",
                                          "a b",
                                          "ab",
                                          "a-b",
                                          "a_b",
                                          "a.b",
                                          "a1",
                                          "a10",
                                          "a2",
                                          "\t",
                                          "a\x01"
                                          "b",
                                          "~",
                                          "{",
                                          "0",
                                          "Z",
                                          "z",
                                          "e",
                                          "\xC3\xA9",
                                          "\xE9",
                                          "\xC3\x89",
                                          "e\xCC\x81",
                                          "ss",
                                          "\xC3\x9F",
                                          "SS",
                                          "\xD0\xB0",
                                          "\xCE\xB1",
                                          "\xFF\xFE",
                                          cutAt255('z'),
                                          "zz",
                                          "\xE2\x82\xAC",
                                          "\x80"};
  // The loops make n cubed comparisons, so each added text grows the run time cubically.
  const size_t n = texts.size();
  for (size_t i = 0; i < n; ++i) {
    EXPECT_EQ(compareText(texts[i], texts[i]), 0) << i;
    for (size_t j = 0; j < n; ++j) {
      const int ij = compareText(texts[i], texts[j]);
      // ASSERT rather than EXPECT, so a broken order stops at the first bad pair instead of
      // flooding the log with every triple that follows from it.
      ASSERT_EQ(ij, -compareText(texts[j], texts[i])) << i << " " << j;
      for (size_t k = 0; k < n; ++k) {
        const int jk = compareText(texts[j], texts[k]);
        const int ik = compareText(texts[i], texts[k]);
        // Over every ordered triple, this transitivity check and the antisymmetry check above
        // cover the rules of a strict weak order: i ≤ j ≤ k gives i ≤ k, and if either step is
        // strict then i < k.
        if (ij <= 0 && jk <= 0) {
          ASSERT_LE(ik, 0) << i << " " << j << " " << k;
          if (ij < 0 || jk < 0) {
            ASSERT_LT(ik, 0) << i << " " << j << " " << k;
          }
        }
      }
    }
  }
}

// A leading non-ASCII character sends both texts through the collator; the order of what
// follows must not change.
TEST(CompareText, AsciiShortcutAgreesWithTheCollator) {
  // Every text here is ASCII, so compareText can order each pair without the collator; the set
  // includes spaces, quotes, digits, punctuation and a control byte.
  const std::vector<std::string> texts = {"",    " ",      "a b", "ab", "a-b", "a_b", "a.b", "A1",
                                          "a10", "a2",     "\t",  "~",  "{",   "0",   "9",   "Z",
                                          "z",   "x\x01y", "xy",  "@",  "'",   "\"",  "a^",  "a`"};
  // The same accented character is prefixed to both texts, so both go through the collator while
  // their order rests only on what follows; each pair must keep the result it had without the
  // prefix.
  const std::string accent = "\xC3\xA9";
  for (const std::string& a : texts) {
    for (const std::string& b : texts) {
      EXPECT_EQ(compareText(a, b), compareText(accent + a, accent + b))
          << "'" << a << "' '" << b << "'";
    }
  }
}

// The keys of a sort of many lines stand in for compareText: their byte order must be its order.
TEST(CollationKey, OrdersAsCompareText) {
  // The texts include accents in several forms, CP1252 bytes and invalid bytes, so the keys must
  // read malformed input the same way compareText does.
  const std::vector<std::string> texts = {
      "",   "a",        "A",        "a b",  "ab",       "a-b",       "a1", "a10",
      "a2", "e",        "\xC3\xA9", "\xE9", "\xC3\x89", "e\xCC\x81", "ss", "\xC3\x9F",
      "SS", "\xD0\xB0", "\xFF\xFE", "\x80", "z",        "Z"};
  // std::string::compare may return any negative or positive value, so it is reduced to -1, 0 or 1
  // before being matched against compareText.
  const auto sign = [](int v) { return (v > 0) - (v < 0); };
  for (const std::string& a : texts) {
    for (const std::string& b : texts) {
      // Keys are compared as plain bytes, so texts that compareText finds equal must get identical
      // keys, not just keys that sort next to each other.
      EXPECT_EQ(sign(collationKey(a).compare(collationKey(b))), compareText(a, b))
          << "'" << a << "' '" << b << "'";
    }
  }
}

TEST(AsciiCollationKey, OrdersAsCompareText) {
  const std::vector<std::string> texts = {
      "",   " ",  "a b", "ab", "a-b", "a_b", "a.b",         "A1",          "a10",
      "a2", "\t", "~",   "{",  "0",   "9",   "Z",           "z",           "x\x01y",
      "xy", "@",  "'",   "\"", "a^",  "a`",  "README .TXT", "readme .txt", "read me"};
  const auto sign = [](int v) { return (v > 0) - (v < 0); };
  for (const std::string& a : texts) {
    std::string keyA, keyB;
    // asciiCollationKey reports success by its return value and fills the key through the
    // reference; every text here is ASCII, so it must succeed.
    ASSERT_TRUE(asciiCollationKey(a, keyA)) << a;
    for (const std::string& b : texts) {
      ASSERT_TRUE(asciiCollationKey(b, keyB));
      EXPECT_EQ(sign(keyA.compare(keyB)), compareText(a, b)) << "'" << a << "' '" << b << "'";
    }
  }
  std::string key;
  // For non-ASCII input it returns false, leaving the caller to use compareText instead.
  EXPECT_FALSE(asciiCollationKey("caf\xC3\xA9", key)) << "not ASCII: compareText decides";
}

// Texts that begin alike for a word or more, then differ in a byte the collation ignores, in
// case only, or in the word's last or next byte.
TEST(CompareKnownAsciiCollation, OrdersAsCompareText) {
  // Lengths around eight and sixteen bytes put the first difference just before, at, or just after
  // the end of an eight-byte word, so the result must carry over from a later word or the tail.
  const std::vector<std::string> texts = {"file_00012.txt",
                                          "file_00013.txt",
                                          "file_0001.txt",
                                          "file-00012.txt",
                                          "File_00012.txt",
                                          "file_00012.tx",
                                          "file_0001",
                                          "filename",
                                          "filenamf",
                                          "file name",
                                          "filenam",
                                          "FILENAME",
                                          "",
                                          "f",
                                          "abcdefgh",
                                          "abcdefgi",
                                          "abcdefgh-",
                                          "abcdefg-h",
                                          "abcdefghabcdefgh1",
                                          "abcdefghabcdefgh-1"};
  for (const std::string& a : texts) {
    // Each text is confirmed as ASCII before compareKnownAsciiCollation is called on it.
    ASSERT_TRUE(isAsciiText(a));
    for (const std::string& b : texts) {
      const std::optional<int> order = compareKnownAsciiCollation(a, b);
      ASSERT_TRUE(order.has_value());
      EXPECT_EQ(*order, compareText(a, b)) << "'" << a << "' '" << b << "'";
      // compareAsciiCollation tests for ASCII itself and must return the same optional result.
      EXPECT_EQ(compareAsciiCollation(a, b), order) << "'" << a << "' '" << b << "'";
    }
  }
  EXPECT_FALSE(isAsciiText("abcdefgh\xC3\xA9"));
  // A non-ASCII byte after the eighth still makes compareAsciiCollation return no value, so
  // callers fall back to compareText.
  EXPECT_FALSE(compareAsciiCollation("abcdefgh\xC3\xA9", "abcdefgh").has_value());
}

TEST(AsciiCollationPrefix, IsTheKeysFirstEightBytes) {
  // The texts are shorter than, equal to and longer than eight bytes, plus one with a control byte
  // and one with spaces and capitals.
  for (const std::string text : {"", "a", "x\x01y", "abcdefgh", "abcdefghij", "README .TXT"}) {
    std::string key;
    ASSERT_TRUE(asciiCollationKey(text, key)) << text;
    // The expected prefix is the first eight key bytes, zero-padded, read big-endian: k0..k7 give
    // k0<<56 | ... | k7, so comparing prefixes as numbers compares the keys by their start.
    key.resize(8, '\0');
    uint64_t expected = 0;
    for (const char c : key) expected = expected << 8 | static_cast<uint8_t>(c);
    // It starts at 1, not 0, so a call that leaves the output untouched cannot pass for the empty
    // text's prefix of zero.
    uint64_t prefix = 1;
    ASSERT_TRUE(asciiCollationPrefix(text, prefix)) << text;
    EXPECT_EQ(prefix, expected) << text;
  }
  uint64_t prefix = 0;
  // The whole text is examined, not just its first eight bytes, so a later CP1252 byte makes the
  // prefix unavailable.
  EXPECT_FALSE(asciiCollationPrefix("abcdefgh\xE9", prefix)) << "a byte past the eighth counts";
  // Two numbers: the key's bytes eight to fifteen in the second.
  for (const std::string text : {"abc", "txta0000223_35926", "a b-c.d_e f g h i j"}) {
    std::string key;
    ASSERT_TRUE(asciiCollationKey(text, key)) << text;
    key.resize(16, '\0');
    std::array<uint64_t, 2> expected{};
    // b / 8 picks the word: key bytes 0 to 7 go to expected[0] and bytes 8 to 15 to expected[1],
    // each shifted in so the earliest byte ends up most significant.
    for (size_t b = 0; b < 16; ++b) {
      expected[b / 8] = expected[b / 8] << 8 | static_cast<uint8_t>(key[b]);
    }
    // Both words start at 1, so the call must write each of them.
    std::array<uint64_t, 2> words{1, 1};
    ASSERT_TRUE(asciiCollationPrefix(text, words)) << text;
    EXPECT_EQ(words, expected) << text;
  }
}

// compareTextThenBytes breaks compareText ties by the raw bytes, so names that differ only in case
// stay distinct and keep a fixed order.
TEST(CompareTextThenBytes, KeepsNamesThatDifferOnlyInCase) {
  // As bytes 'E' is below 'e', so the all-capital name sorts first.
  EXPECT_EQ(compareTextThenBytes("README", "Readme"), -1);
  EXPECT_EQ(compareTextThenBytes("Readme", "README"), 1);
  EXPECT_EQ(compareTextThenBytes("Readme", "Readme"), 0);
  EXPECT_EQ(compareTextThenBytes("b", "A"), 1) << "the text order comes first";
  // compareText finds these two equal; as unsigned bytes the fourth byte 0xE9 is above 0xC3, so
  // the CP1252 spelling sorts after the UTF-8 one.
  EXPECT_EQ(compareTextThenBytes("caf\xE9", "caf\xC3\xA9"), 1);
  // sameText follows compareText equality: both case and the CP1252 versus UTF-8 spelling fall
  // away.
  EXPECT_TRUE(sameText("caf\xE9", "CAF\xC3\x89"));
}

struct LowerCase {
  const char* what;
  std::string text, expected;
};

TEST(LowerText, LowersCharactersNotBytes) {
  const LowerCase cases[] = {
      {"ascii", "README.TXT", "readme.txt"},
      {"ascii bytes next to the letters, in whole words and the rest", "@AZ[`az{@AZ[`az{~",
       "@az[`az{@az[`az{~"},
      {"a non-ascii character after a whole word of ascii", "ABCDEFGH\xC3\x89", "abcdefgh\xC3\xA9"},
      {"a non-ascii character in the first word",
       "A\xC3\x89"
       "CDEFGHIJ",
       "a\xC3\xA9"
       "cdefghij"},
      {"I is i in every locale", "INI", "ini"},
      {"latin-1 accents",
       "\xC3\x89"
       "COLE",
       "\xC3\xA9"
       "cole"},
      {"capital sharp s is shorter in lower case",
       "STRA\xE1\xBA\x9E"
       "E",
       "stra\xC3\x9F"
       "e"},
      {"greek sigma folds alike wherever it stands", "\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3",
       "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x83"},
      {"cyrillic", "\xD0\x9C\xD0\x9E\xD0\xA1\xD0\x9A\xD0\x92\xD0\x90",
       "\xD0\xBC\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0"},
      {"dotted capital I is shorter in lower case", "\xC4\xB0", "i"},
      {"cp1252 bytes come out as utf-8", "\xC9T\xC9", "\xC3\xA9t\xC3\xA9"},
      {"a truncated character is a cp1252 character", cutAt255('A'),
       std::string(254, 'a') + "\xC3\xA3"},
      {"empty", "", ""},
  };
  // The output is always UTF-8, even for CP1252 input, and can be shorter or longer in bytes than
  // the input, so lowering cannot be done in place byte by byte.
  for (const LowerCase& c : cases) EXPECT_EQ(lowerText(c.text), c.expected) << c.what;
}

TEST(OemCodePage, FollowsTheLocale) {
  const std::pair<const char*, int> cases[] = {
      {"C", 437},           {"", 437},
      {"en_US.UTF-8", 437}, {"en_GB.UTF-8", 850},
      {"de_DE", 850},       {"fr_FR.UTF-8@euro", 850},
      {"pt_BR.UTF-8", 850}, {"pl_PL.UTF-8", 852},
      {"cs_CZ", 852},       {"sr_RS@latin", 852},
      {"ru_RU.UTF-8", 866}, {"uk_UA", 866},
      {"ja_JP.UTF-8", 437},
  };
  // The table pins the language part, the country part (en_US and en_GB differ) and any suffix
  // after '.' or '@'; "C", the empty name and the Japanese locale all give 437.
  for (const auto& [locale, codePage] : cases) EXPECT_EQ(oemCodePageOf(locale), codePage) << locale;
}

struct OemCase {
  int codePage;
  std::string oem, expected;
};

TEST(OemToText, ConvertsDosNamesToUtf8) {
  const OemCase cases[] = {
      {437, "README.TXT", "README.TXT"},
      {437, "\x80\x81\x82\xE1", "\xC3\x87\xC3\xBC\xC3\xA9\xC3\x9F"},
      {437, "\x9D\xC4", "\xC2\xA5\xE2\x94\x80"},
      {850, "\x9D", "\xC3\x98"},
      {852, "\xA5\x88", "\xC4\x85\xC5\x82"},
      {866, "\x8C\xAE\xE1\xAA\xA2\xA0", "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0"},
      {1234, "\x80", "\xC3\x87"},
  };
  // ASCII passes through unchanged; the unknown code page 1234 maps 0x80 to the same output as the
  // 437 row.
  for (const OemCase& c : cases) EXPECT_EQ(oemToText(c.oem, c.codePage), c.expected) << c.codePage;
}

}  // namespace
}  // namespace vellomar

namespace vellomar {
namespace {

TEST(HasLowerCase, TellsNamesEntirelyInCapitals) {
  const std::pair<const char*, bool> cases[] = {
      {"README.TXT", false},
      {"Readme.txt", true},
      {"1999", false},
      {"\xC3\x89"
       "COLE",
       false},  // ÉCOLE
      {"\xC3\xA9"
       "cole",
       true},                                       // école
      {"\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3", false},  // ΟΔΟΣ
      {"\xE6\x97\xA5\xE6\x9C\xAC.TXT", false},      // caseless script, capital extension
      {"\xE6\x97\xA5\xE6\x9C\xAC.txt", true},
      {"CAF\xC9", false},  // CP1252 É
      {"caf\xE9", true},   // CP1252 é
  };
  // A name counts as all capitals when nothing in it is lower case: digits and a caseless script
  // count as neither, and CP1252 bytes are judged as the characters they stand for.
  for (const auto& [text, expected] : cases) EXPECT_EQ(hasLowerCase(text), expected) << text;
}

}  // namespace
}  // namespace vellomar

namespace vellomar {
namespace {

TEST(TextAsUtf8, Cp1252BytesBecomeTheirCharacters) {
  const std::pair<const char*, const char*> cases[] = {
      {"plain.txt", "plain.txt"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},              // valid UTF-8 stays
      {"caf\xE9", "caf\xC3\xA9"},                  // CP1252 e acute
      {"\x80 \xC3\xA9", "\xE2\x82\xAC \xC3\xA9"},  // a bad byte beside a good character
  };
  // Valid UTF-8 stays as it is; each byte outside a well-formed sequence becomes the UTF-8 of its
  // CP1252 character, so good and bad parts can sit side by side.
  for (const auto& [text, expected] : cases) EXPECT_EQ(textAsUtf8(text), expected) << text;
}

}  // namespace
}  // namespace vellomar

namespace vellomar {
namespace {

// The one rule by which every library reads a character: a well-formed UTF-8 sequence, else one
// byte; each bound of the ranges that keep out overlong forms, surrogates and code points past
// U+10FFFF.
TEST(Utf8SequenceLength, TakesWellFormedSequencesOnly) {
  // Each row gives the length utf8SequenceLength must find at the start of the text, where 0 means
  // no well-formed sequence starts there.
  const std::pair<std::string, size_t> cases[] = {
      {"", 0},
      {"a", 1},
      {std::string(1, '\0'), 1},
      {"\xC3\xA9", 2},
      {"\xC2\x80", 2},
      {"\xC1\xBF", 0},  // overlong two-byte form
      {"\xE0\xA0\x80", 3},
      {"\xE0\x80\x80", 0},  // overlong three-byte form
      {"\xED\x9F\xBF", 3},
      {"\xED\xA0\x80", 0},  // a surrogate
      {"\xE2\x82\xAC", 3},
      {"\xE2\x82", 0},   // cut short
      {"\xE2\x82(", 0},  // a third byte that continues nothing
      {"\xF0\x90\x80\x80", 4},
      {"\xF0\x8F\xBF\xBF", 0},  // overlong four-byte form
      {"\xF4\x8F\xBF\xBF", 4},
      {"\xF4\x90\x80\x80", 0},  // past U+10FFFF
      {"\xF5\x80\x80\x80", 0},
      {"\x80", 0},  // a stray continuation byte
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(utf8SequenceLength(text), expected) << testing::PrintToString(text);
    // textCharLength never gives 0 on non-empty text: with no well-formed sequence it takes one
    // byte, and the appended 'z' turns the empty case into a length of 1.
    EXPECT_EQ(textCharLength(text + "z"), expected == 0 ? 1 : expected)
        << testing::PrintToString(text);
  }
}

TEST(NextTextCharStart, StepsOverTheRestOfACharacterOnly) {
  const std::string text = "a\xE2\x82\xAC\xE0\x80\x80z";  // a, the euro sign, three CP1252 bytes
  const size_t expected[] = {0, 1, 4, 4, 4, 5, 6, 7, 8};
  // A position already at a character start comes back unchanged; 2 and 3, inside the euro sign at
  // 1 to 3, move to 4; the overlong bytes at 4 to 6 are each a character, so they stay; the end
  // position 8 stays 8.
  for (size_t pos = 0; pos < std::size(expected); ++pos) {
    EXPECT_EQ(nextTextCharStart(text, pos), expected[pos]) << pos;
  }
}

}  // namespace
}  // namespace vellomar
