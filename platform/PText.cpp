/*
 * Compares, keys and converts the system's texts: bytes read as UTF-8 where they are valid and as
 * CP1252 characters elsewhere, widened to UTF-16 for ICU when needed. One Collation, built on
 * first use from the user's locale, answers every ordering call. For ASCII texts it uses a table
 * of per-character ranks read from the collator when it is built, and it uses the collator itself
 * for other texts or for locales where ASCII characters expand or contract. OEM tables, also built
 * on first use, turn DOS code page bytes into UTF-8 through ICU converters, with the page picked
 * from the locale's language and territory.
 */
#include "platform/PText.h"

#include <unicode/ucnv.h>
#include <unicode/ucol.h>
#include <unicode/uset.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace vellomar {

namespace {

// ---- Reading bytes as characters ----

// CP1252 0x80..0x9F; the five bytes it leaves undefined stand for the C1 controls of the
// same value, as the system's own converter reads them.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Bytes 0x80..0x9F are looked up in the table above; every other byte stands for the code point of
// the same value, so 0xE9 gives U+00E9.
char16_t cp1252Char(unsigned char byte) {
  return byte >= 0x80 && byte < 0xA0 ? kCp1252High[byte - 0x80] : char16_t{byte};
}

// How many bytes two texts begin with alike, found eight at a time.
size_t commonPrefixLength(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  size_t i = 0;
  // Each pass compares eight bytes as one word; memcpy reads them without any alignment demand on
  // the data. A tail shorter than eight bytes is compared byte by byte after the loop.
  for (; i + 8 <= n; i += 8) {
    uint64_t wa;
    uint64_t wb;
    std::memcpy(&wa, a.data() + i, sizeof wa);
    std::memcpy(&wb, b.data() + i, sizeof wb);
    if (wa == wb) continue;
    // The first byte in memory is the low one on a little-endian machine.
    const int bit = std::endian::native == std::endian::little ? std::countr_zero(wa ^ wb)
                                                               : std::countl_zero(wa ^ wb);
    // The xor has its lowest set bit in the first differing byte: on little-endian, with bytes 0
    // and 1 equal and byte 2 differing, the count is 16 to 23, so bit / 8 adds 2 to i.
    return i + static_cast<size_t>(bit / 8);
  }
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

// Length of the well-formed UTF-8 character at text[pos] with its code point in cp, 0 when
// none begins there.
size_t utf8CharLength(std::string_view text, size_t pos, char32_t& cp) {
  const size_t length = utf8SequenceLength(text.substr(pos));
  // A length of 0 means no well-formed character starts here. cp still gets the raw byte, and
  // callers such as toUtf16 then read that byte through cp1252Char. pos must lie inside text.
  if (length <= 1) {
    cp = static_cast<unsigned char>(text[pos]);
    return length;
  }
  // Indexed by length, these are the lead-byte bits that carry the code point: for 0xC3 0xA9, 0xC3
  // & 0x1F is 3, then (3 << 6) | 0x29 gives U+00E9.
  constexpr unsigned char kLeadBits[] = {0, 0, 0x1F, 0x0F, 0x07};
  cp = static_cast<unsigned char>(text[pos]) & kLeadBits[length];
  for (size_t i = 1; i < length; ++i) {
    cp = (cp << 6) | (static_cast<unsigned char>(text[pos + i]) & 0x3F);
  }
  return length;
}

// True for empty text and false at the first byte where no well-formed character begins; this
// decides whether compare can hand the bytes to ICU as UTF-8.
bool isValidUtf8(std::string_view text) {
  char32_t cp;
  for (size_t pos = 0; pos < text.size();) {
    const size_t length = utf8CharLength(text, pos, cp);
    if (length == 0) return false;
    pos += length;
  }
  return true;
}

void appendUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    // Code points above the BMP become a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose top
    // ten bits 0x3D give 0xD83D and whose low ten bits 0x200 give 0xDE00.
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

// out is cleared first, so the thread_local buffers in Collation can be reused on each call. A
// byte that starts no UTF-8 character becomes one CP1252 character and the walk moves on by one
// byte, so no input fails.
void toUtf16(std::string_view text, std::u16string& out) {
  out.clear();
  char32_t cp;
  for (size_t pos = 0; pos < text.size();) {
    const size_t length = utf8CharLength(text, pos, cp);
    if (length == 0) {
      out.push_back(cp1252Char(static_cast<unsigned char>(text[pos])));
      ++pos;
    } else {
      appendUtf16(out, cp);
      pos += length;
    }
  }
}

std::string toUtf8(const std::u16string& text) {
  if (text.empty()) return {};
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  const auto* source = reinterpret_cast<const UChar*>(text.data());
  const auto sourceLength = static_cast<int32_t>(text.size());
  // The first call only measures: with no buffer, ICU reports the UTF-8 length with an overflow
  // status, which must be reset before the second call fills the string.
  u_strToUTF8(nullptr, 0, &length, source, sourceLength, &status);
  std::string out(static_cast<size_t>(length), '\0');
  status = U_ZERO_ERROR;
  u_strToUTF8(out.data(), length, &length, source, sourceLength, &status);
  // Any failed conversion gives an empty string rather than partial output.
  return U_SUCCESS(status) ? out : std::string();
}

int32_t icuLength(std::string_view text) {
  // ICU lengths are int32_t, so longer texts are cut to INT32_MAX bytes instead of wrapping to a
  // negative length.
  return static_cast<int32_t>(std::min<size_t>(text.size(), INT32_MAX));
}

int sign(int value) {
  // Maps any int to -1, 0 or 1, so callers see the same three values whichever path compared the
  // texts.
  return (value > 0) - (value < 0);
}

// ---- The user's locale ----

// The POSIX locale in force for a category: LC_ALL, then the category, then LANG.
std::string userLocale(const char* category) {
  // Unset and empty variables are both skipped; with none set, the C locale is used.
  for (const char* name : {"LC_ALL", category, "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return "C";
}

struct LocaleParts {
  std::string_view language, territory, modifier;
};

// "sr_RS.UTF-8@latin" -> sr, RS, latin.
LocaleParts splitLocale(std::string_view name) {
  // The views point into name's own characters, so the caller's text must outlive the parts. The
  // modifier is cut off first and the codeset after that, so a dot inside the modifier is never
  // taken for the codeset's.
  LocaleParts parts;
  const size_t at = name.find('@');
  if (at != std::string_view::npos) {
    parts.modifier = name.substr(at + 1);
    name = name.substr(0, at);
  }
  name = name.substr(0, name.find('.'));
  const size_t underscore = name.find('_');
  parts.language = name.substr(0, underscore);
  if (underscore != std::string_view::npos) parts.territory = name.substr(underscore + 1);
  return parts;
}

// The ICU name of a POSIX locale; the root collation for "C" and "POSIX".
std::string icuLocale(std::string_view posixName) {
  const LocaleParts parts = splitLocale(posixName);
  // The codeset and modifier are dropped; an empty name makes ucol_open use ICU's root collation.
  if (parts.language.empty() || parts.language == "C" || parts.language == "POSIX") return "";
  std::string name(parts.language);
  if (!parts.territory.empty()) name += "_" + std::string(parts.territory);
  return name;
}

// ---- Collation ----

class Collation {
 public:
  // When the locale's collator cannot be opened, the root one is tried. When that fails too,
  // collator_ stays null and the ASCII fast path stays off, so key and compare fall back to
  // lowerText.
  Collation() {
    UErrorCode status = U_ZERO_ERROR;
    collator_ = ucol_open(icuLocale(userLocale("LC_COLLATE")).c_str(), &status);
    if (U_FAILURE(status)) {
      ucol_close(collator_);
      status = U_ZERO_ERROR;
      collator_ = ucol_open("", &status);
      if (U_FAILURE(status)) {
        ucol_close(collator_);
        collator_ = nullptr;
        return;
      }
    }
    // Secondary strength keeps accent differences and drops case ones; normalization on makes
    // canonically equivalent forms compare equal. The rank table is built only after both
    // settings, since it is read from this collator's own comparisons.
    ucol_setStrength(collator_, UCOL_SECONDARY);
    ucol_setAttribute(collator_, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    asciiFastPath_ = U_SUCCESS(status) && buildAsciiRanks();
  }
  ~Collation() { ucol_close(collator_); }
  Collation(const Collation&) = delete;
  Collation& operator=(const Collation&) = delete;

  bool asciiKey(std::string_view text, std::string& key) const {
    if (!asciiFastPath_ || !isAsciiText(text)) return false;
    // Written in place and cut after: a key never outgrows its text.
    key.resize(text.size());
    size_t length = 0;
    for (const char c : text) {
      const uint8_t rank = asciiRank_[static_cast<unsigned char>(c)];
      key[length] = static_cast<char>(rank);
      // A rank of 0 marks a character the collation ignores. The next kept character overwrites
      // its slot, so the key holds no zero byte.
      length += rank != 0 ? 1 : 0;
    }
    key.resize(length);
    return true;
  }

  std::optional<int> asciiCompare(std::string_view a, std::string_view b) const {
    if (!isAsciiText(a) || !isAsciiText(b)) return std::nullopt;
    return knownAsciiCompare(a, b);
  }

  // Bytes both begin with alike have the same ranks, so the ranks are compared only from the
  // first byte that differs: names in a list mostly share a long beginning.
  std::optional<int> knownAsciiCompare(std::string_view a, std::string_view b) const {
    if (!asciiFastPath_) return std::nullopt;
    // The bytes are not checked here, and ranks come from a 128-entry table, so both texts must
    // already be known to be ASCII.
    const size_t same = commonPrefixLength(a, b);
    return rankCompare(a.substr(same), b.substr(same));
  }

  bool asciiPrefix(std::string_view text, std::span<uint64_t> prefix) const {
    if (!asciiFastPath_ || !isAsciiText(text)) return false;
    std::fill(prefix.begin(), prefix.end(), 0);
    // The word is built in a register: a store per byte would wait on the one before it.
    size_t word = 0;
    uint64_t bits = 0;
    int taken = 0;
    // Stops once every word of prefix is filled; ignored characters add nothing, as in asciiKey.
    for (size_t i = 0; i < text.size() && word < prefix.size(); ++i) {
      const uint8_t rank = asciiRank_[static_cast<unsigned char>(text[i])];
      if (rank == 0) continue;
      bits = bits << 8 | rank;
      if (++taken == 8) {
        prefix[word++] = bits;
        bits = 0;
        taken = 0;
      }
    }
    // A last partial word is shifted so that its first rank sits in the top byte: ranks 10 and 11
    // give 0x0A0B000000000000, which sorts like the key they begin.
    if (taken > 0) prefix[word] = bits << (8 * (8 - taken));
    return true;
  }

  std::string key(std::string_view text) const {
    if (collator_ == nullptr) return lowerText(text);
    // One UTF-16 buffer per thread, reused across calls, so keying a long list does not allocate
    // for each text.
    thread_local std::u16string wide;
    toUtf16(text, wide);
    const auto* chars = reinterpret_cast<const UChar*>(wide.data());
    const auto length = static_cast<int32_t>(wide.size());
    // A first guess at the key's size. When ICU needs more, the loop grows the buffer to the count
    // it returned and asks again.
    std::string key(wide.size() * 3 + 16, '\0');
    for (;;) {
      const int32_t needed =
          ucol_getSortKey(collator_, chars, length, reinterpret_cast<uint8_t*>(key.data()),
                          static_cast<int32_t>(key.size()));
      // The count includes the terminating zero, which no other byte of a key is.
      if (needed <= static_cast<int32_t>(key.size())) {
        // Without the zero, the string's bytewise order is the collator's order.
        key.resize(needed > 0 ? static_cast<size_t>(needed) - 1 : 0);
        return key;
      }
      key.resize(static_cast<size_t>(needed));
    }
  }

  int compare(std::string_view a, std::string_view b) const {
    // The rank table is used only when both texts are ASCII and the locale's ranks hold.
    if (asciiFastPath_ && isAsciiText(a) && isAsciiText(b)) return compareAscii(a, b);
    // Without a collator, texts are ordered by their lower-cased bytes, which matches key's
    // fallback.
    if (collator_ == nullptr) return sign(lowerText(a).compare(lowerText(b)));
    UErrorCode status = U_ZERO_ERROR;
    // Valid UTF-8 goes to ICU as it stands; any other text is first widened, with its stray bytes
    // read as CP1252.
    if (isValidUtf8(a) && isValidUtf8(b)) {
      return ucol_strcollUTF8(collator_, a.data(), icuLength(a), b.data(), icuLength(b), &status);
    }
    thread_local std::u16string wideA, wideB;
    toUtf16(a, wideA);
    toUtf16(b, wideB);
    return ucol_strcoll(
        collator_, reinterpret_cast<const UChar*>(wideA.data()), static_cast<int32_t>(wideA.size()),
        reinterpret_cast<const UChar*>(wideB.data()), static_cast<int32_t>(wideB.size()));
  }

 private:
  // The ranks compared as they come, so that two texts that differ early cost little.
  int rankCompare(std::string_view a, std::string_view b) const {
    size_t i = 0;
    size_t k = 0;
    // Each side advances past ignored characters (rank 0) until it yields a kept rank or runs out,
    // which leaves 0. When both run out, the texts are equal; when one runs out, its 0 meets a
    // kept rank, so the shorter text sorts first.
    for (;;) {
      uint8_t ra = 0;
      while (i < a.size() && (ra = asciiRank_[static_cast<unsigned char>(a[i++])]) == 0) {
      }
      uint8_t rb = 0;
      while (k < b.size() && (rb = asciiRank_[static_cast<unsigned char>(b[k++])]) == 0) {
      }
      if (ra != rb) return ra < rb ? -1 : 1;
      if (ra == 0) return 0;
    }
  }

  // Each ASCII character gets the rank of its collation weight (0 when it is ignored), so two
  // ASCII texts compare by their ranks exactly as the collator would compare them. That holds
  // only while no ASCII character expands or contracts ("ch" in Czech, "aa" in Danish); such
  // locales go through the collator every time.
  bool buildAsciiRanks() {
    // In a locale where some ASCII text contracts or expands, texts cannot be judged one character
    // at a time, so the fast path stays off.
    if (hasAsciiContractionsOrExpansions()) return false;
    std::array<UChar, 128> chars;
    for (int c = 0; c < 128; ++c) chars[c] = static_cast<UChar>(c);
    const auto order = [&](UChar x, UChar y) { return ucol_strcoll(collator_, &x, 1, &y, 1); };
    std::array<UChar, 128> sorted = chars;
    // Sorting the 128 characters by single-character collation puts equal ones side by side, and
    // stable_sort keeps those in code order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](UChar x, UChar y) { return order(x, y) < 0; });
    const UChar empty = 0;
    uint8_t rank = 0;
    for (size_t i = 0; i < sorted.size(); ++i) {
      const UChar c = sorted[i];
      // A character equal to the empty string is ignored by the collation and gets rank 0, which
      // the readers above skip.
      if (ucol_strcoll(collator_, &c, 1, &empty, 0) == 0) {
        asciiRank_[c] = 0;
        continue;
      }
      // A new rank starts only where the collator tells a character apart from the one before it,
      // so at secondary strength "A" and "a" share one. 128 characters need at most 128 ranks,
      // which fit in uint8_t.
      if (rank == 0 || order(sorted[i - 1], c) != 0) ++rank;
      asciiRank_[c] = rank;
    }
    return true;
  }

  bool hasAsciiContractionsOrExpansions() const {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<USet, decltype(&uset_close)> contractions(uset_openEmpty(), uset_close);
    std::unique_ptr<USet, decltype(&uset_close)> expansions(uset_openEmpty(), uset_close);
    ucol_getContractionsAndExpansions(collator_, contractions.get(), expansions.get(), false,
                                      &status);
    // Any ICU failure counts as found, which keeps the fast path off.
    if (U_FAILURE(status)) return true;
    for (USet* set : {contractions.get(), expansions.get()}) {
      const int32_t items = uset_getItemCount(set);
      for (int32_t i = 0; i < items; ++i) {
        UChar32 start, end;
        std::array<UChar, 64> text;
        status = U_ZERO_ERROR;
        // An item is a range of code points when length is 0 and a string otherwise. A string
        // longer than the 64-unit buffer fails and so also counts as found.
        const int32_t length =
            uset_getItem(set, i, &start, &end, text.data(), text.size(), &status);
        if (U_FAILURE(status)) return true;
        // A range that starts below 0x80 includes an ASCII character.
        if (length == 0 && start < 0x80) return true;
        if (length > 0 &&
            std::all_of(text.begin(), text.begin() + length, [](UChar c) { return c < 0x80; })) {
          return true;
        }
      }
    }
    return false;
  }

  int compareAscii(std::string_view a, std::string_view b) const {
    size_t i = 0, j = 0;
    for (;;) {
      while (i < a.size() && asciiRank_[static_cast<unsigned char>(a[i])] == 0) ++i;
      while (j < b.size() && asciiRank_[static_cast<unsigned char>(b[j])] == 0) ++j;
      // Once either side runs out of kept characters, the side with characters left sorts after:
      // the result is -1 when only b has more, 1 when only a has, and 0 when neither has.
      if (i == a.size() || j == b.size()) return (i < a.size()) - (j < b.size());
      const int ra = asciiRank_[static_cast<unsigned char>(a[i++])];
      const int rb = asciiRank_[static_cast<unsigned char>(b[j++])];
      if (ra != rb) return ra < rb ? -1 : 1;
    }
  }

  UCollator* collator_ = nullptr;
  bool asciiFastPath_ = false;
  std::array<uint8_t, 128> asciiRank_{};
};

const Collation& collation() {
  // Built on the first call with the locale in force then; later changes to the environment do not
  // reach it. C++ runs this first construction once, even across threads.
  static const Collation instance;
  return instance;
}

// ---- OEM code pages ----

constexpr int kDefaultOemCodePage = 437;

// The characters of one DOS code page's bytes 0x80..0xFF, read once through the converter;
// the low half is ASCII in all of them.
class OemTable {
 public:
  explicit OemTable(int codePage) {
    // Every high byte starts as "?", which stays wherever the code page or a byte cannot be
    // converted.
    for (int i = 0; i < 128; ++i) high_[i] = std::string(1, '?');
    const std::string name = "ibm-" + std::to_string(codePage);
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(name.c_str(), &status);
    if (U_FAILURE(status)) return;
    for (int i = 0; i < 128; ++i) {
      // Each byte is converted alone, so a failure affects only its own entry.
      const char byte = static_cast<char>(0x80 + i);
      std::array<UChar, 4> wide;
      status = U_ZERO_ERROR;
      const int32_t length = ucnv_toUChars(converter, wide.data(), wide.size(), &byte, 1, &status);
      if (U_SUCCESS(status)) high_[i] = toUtf8(std::u16string(wide.begin(), wide.begin() + length));
    }
    ucnv_close(converter);
  }

  std::string convert(std::string_view oem) const {
    std::string out;
    out.reserve(oem.size() * 2);
    for (const char c : oem) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 0x80) {
        // Bytes below 0x80 are copied as they are; each higher byte is replaced by the UTF-8
        // string in its table entry.
        out.push_back(c);
      } else {
        out += high_[byte - 0x80];
      }
    }
    return out;
  }

 private:
  std::array<std::string, 128> high_;
};

const OemTable& oemTable(int codePage) {
  // All four tables are built together on the first call, whichever page is asked for; any code
  // page other than 850, 852 and 866 is read as 437.
  static const OemTable cp437(437), cp850(850), cp852(852), cp866(866);
  switch (codePage) {
    case 850:
      return cp850;
    case 852:
      return cp852;
    case 866:
      return cp866;
    default:
      return cp437;
  }
}

bool isOneOf(std::string_view value, std::initializer_list<std::string_view> values) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

}  // namespace

int compareText(std::string_view a, std::string_view b) {
  // compare's result goes through sign, so callers see only -1, 0 or 1.
  return sign(collation().compare(a, b));
}

std::string collationKey(std::string_view text) {
  return collation().key(text);
}

bool asciiCollationKey(std::string_view text, std::string& key) {
  return collation().asciiKey(text, key);
}

std::optional<int> compareAsciiCollation(std::string_view a, std::string_view b) {
  return collation().asciiCompare(a, b);
}

bool isAsciiText(std::string_view text) {
  // Eight bytes at a time: names are checked once per line of long lists.
  uint64_t high = 0;
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + i, sizeof word);
    high |= word;
  }
  for (; i < text.size(); ++i) high |= static_cast<unsigned char>(text[i]);
  // OR-ing all bytes keeps any high bit that was set, so one mask test answers for the whole text;
  // an empty text counts as ASCII.
  return (high & 0x8080808080808080ULL) == 0;
}

std::optional<int> compareKnownAsciiCollation(std::string_view a, std::string_view b) {
  return collation().knownAsciiCompare(a, b);
}

bool asciiCollationPrefix(std::string_view text, std::span<uint64_t> prefix) {
  return collation().asciiPrefix(text, prefix);
}

int compareTextThenBytes(std::string_view a, std::string_view b) {
  // Texts equal in collation, such as "README" and "Readme", are ordered by their bytes: "E"
  // (0x45) comes before "e" (0x65), so "README" sorts first.
  const int order = compareText(a, b);
  return order != 0 ? order : sign(a.compare(b));
}

std::string textAsUtf8(std::string_view text) {
  // ASCII is tested first as the quicker check, and either way the bytes come back untouched.
  // Otherwise a lone byte such as 0xE9 becomes U+00E9, two bytes in UTF-8.
  if (isAsciiText(text) || isValidUtf8(text)) return std::string(text);
  std::u16string wide;
  toUtf16(text, wide);
  return toUtf8(wide);
}

std::string lowerText(std::string_view text) {
  if (isAsciiText(text)) {
    std::string out(text.size(), '\0');
    // lowerAsciiInto's result is not needed here, since the text was just found to be ASCII.
    lowerAsciiInto(text, out.data());
    return out;
  }
  // Character by character, without context: a name and a mask typed in capitals must fold
  // alike wherever a letter stands (a contextual final sigma would not).
  std::u16string wide;
  toUtf16(text, wide);
  std::u16string lower;
  lower.reserve(wide.size());
  for (size_t i = 0; i < wide.size();) {
    UChar32 c;
    // U16_NEXT reads a surrogate pair as one code point, so letters outside the BMP are lowered
    // too and written back as a pair.
    U16_NEXT(wide.data(), i, wide.size(), c);
    c = u_tolower(c);
    if (U_IS_BMP(c)) {
      lower.push_back(static_cast<char16_t>(c));
    } else {
      lower.push_back(static_cast<char16_t>(U16_LEAD(c)));
      lower.push_back(static_cast<char16_t>(U16_TRAIL(c)));
    }
  }
  return toUtf8(lower);
}

bool hasLowerCase(std::string_view text) {
  if (isAsciiText(text)) {
    // For ASCII, only a to z change when upper-cased.
    return std::any_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; });
  }
  std::u16string wide;
  toUtf16(text, wide);
  for (size_t i = 0; i < wide.size();) {
    UChar32 c;
    U16_NEXT(wide.data(), i, wide.size(), c);
    // One changed character is enough; digits and caseless letters map to themselves and never
    // count.
    if (u_toupper(c) != c) return true;
  }
  return false;
}

int oemCodePageOf(std::string_view localeName) {
  // The codeset is ignored; only language, territory and modifier decide the page.
  const LocaleParts parts = splitLocale(localeName);
  const std::string_view language = parts.language;
  // English counts as Western European only in GB and IE; every other English territory falls to
  // 437.
  if (isOneOf(language, {"de", "fr", "es", "it", "nl", "pt", "da", "sv", "nb", "nn", "no", "fi",
                         "is", "ca", "eu", "gl", "ga", "lb", "fo"}) ||
      (language == "en" && isOneOf(parts.territory, {"GB", "IE"}))) {
    return 850;
  }
  // Serbian with the latin modifier is tested here, before the Cyrillic list below, so
  // "sr_RS@latin" gives 852 and "sr_RS" gives 866.
  if (isOneOf(language, {"cs", "sk", "pl", "hu", "sl", "hr", "ro", "sq", "bs"}) ||
      (language == "sr" && parts.modifier == "latin")) {
    return 852;
  }
  if (isOneOf(language, {"ru", "uk", "be", "bg", "mk", "sr"})) return 866;
  return kDefaultOemCodePage;
}

int oemCodePage() {
  // Read from the environment once, on the first call, like the collation.
  static const int codePage = oemCodePageOf(userLocale("LC_CTYPE"));
  return codePage;
}

std::string oemToText(std::string_view oem, int codePage) {
  return oemTable(codePage).convert(oem);
}

}  // namespace vellomar
