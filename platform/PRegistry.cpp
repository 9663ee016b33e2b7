/*
 * Keeps a text file in REGEDIT4 form in memory as keys in the order they were first seen, each
 * holding its values in order, with case-insensitive indexes by lowered path and by lowered name.
 * The constructor reads and parses the file. openKey picks a current key, relative to rootKey or
 * to the key already open, and makes missing keys when asked. Reads and writes act on that key,
 * and writes mark the registry changed. closeKey rebuilds the whole text with text() and writes it
 * back in one replacement, but only when something changed.
 */
#include "platform/PRegistry.h"

#include <cerrno>
#include <charconv>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "platform/PAsciiText.h"
#include "platform/PText.h"
#include "platform/PUserFolders.h"
#include "platform/PWholeFile.h"

namespace vellomar {

namespace {

constexpr std::string_view kHeader = "REGEDIT4";
constexpr std::string_view kDwordPrefix = "dword:";

// A root not listed gives an empty prefix.
std::string_view rootName(RegistryRoot root) {
  switch (root) {
    case RegistryRoot::kClassesRoot:
      return "HKEY_CLASSES_ROOT";
    case RegistryRoot::kCurrentUser:
      return "HKEY_CURRENT_USER";
    case RegistryRoot::kLocalMachine:
      return "HKEY_LOCAL_MACHINE";
  }
  return {};
}

// Blanks around a line's pieces, the CR of a file written on Windows among them.
constexpr std::string_view kLineBlanks = " \t\r";

// Only backslash and quote are escaped: a"b\c becomes "a\"b\\c".
std::string quoted(std::string_view text) {
  std::string result = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') result += '\\';
    result += c;
  }
  result += '"';
  return result;
}

// A quoted text at the start of in, its escapes undone; in is left after the closing quote.
std::optional<std::string> unquote(std::string_view& in) {
  if (in.empty() || in.front() != '"') return std::nullopt;
  std::string result;
  for (size_t i = 1; i < in.size(); ++i) {
    if (in[i] == '\\' && i + 1 < in.size()) {
      result += in[++i];
    } else if (in[i] == '"') {
      in.remove_prefix(i + 1);
      return result;
    } else {
      result += in[i];
    }
  }
  return std::nullopt;
}

// Accepts one to eight hex digits, in either case, filling the rest of the data: "dword:0000002a"
// gives 42, while "dword:", "dword:2a;x" or nine digits give none.
std::optional<uint32_t> parseDword(std::string_view data) {
  if (!data.starts_with(kDwordPrefix)) return std::nullopt;
  data.remove_prefix(kDwordPrefix.size());
  uint32_t number = 0;
  const auto [end, error] = std::from_chars(data.data(), data.data() + data.size(), number, 16);
  if (error != std::errc() || end != data.data() + data.size() || data.empty() || data.size() > 8) {
    return std::nullopt;
  }
  return number;
}

// A line break would split the value over lines of the file, and parse reads the file back line by
// line.
void checkStorable(std::string_view text) {
  if (text.find_first_of("\r\n") != std::string_view::npos) {
    throw RegistryError("A registry value cannot hold a line break.");
  }
}

}  // namespace

std::string registryFilePath() {
  const std::string folder = userConfigFolder();
  // The path is empty when there is no user configuration folder, and closeKey and checkWritable
  // then throw.
  return folder.empty() ? std::string() : folder + "vellomar/registry.reg";
}

Registry::Registry(std::string filePath) : filePath_(std::move(filePath)) {
  const std::optional<std::string> contents = readFileContents(filePath_);
  if (contents) {
    parse(*contents);
  } else if (errno != ENOENT && errno != ENOTDIR) {
    throw RegistryError("Cannot read the registry file " + filePath_ + ": " + std::strerror(errno));
  }
}

void Registry::parse(std::string_view contents) {
  // Keys are added only here, so the pointer stays valid until the next one.
  Key* key = nullptr;
  std::string line;
  size_t start = 0;
  while (start < contents.size()) {
    size_t end = contents.find('\n', start);
    if (end == std::string_view::npos) end = contents.size();
    // Each physical line is trimmed before it is joined, so a continuation's leading blanks go:
    // "a\" followed by "  b" gives "ab".
    std::string_view piece = trim(contents.substr(start, end - start), kLineBlanks);
    start = end + 1;
    line += piece;
    // Data of other kinds may go on over the next lines after a trailing backslash.
    if (!line.empty() && line.back() == '\\' && line.front() != '[' &&
        line.find("=\"") == std::string::npos) {
      // Headers and lines holding =" are never continued, because a string may end in an escaped
      // backslash, as in "C:\\".
      line.pop_back();
      continue;
    }
    const std::string_view text = line;
    if (text.starts_with("[") && text.ends_with("]")) {
      const std::string_view path = text.substr(1, text.size() - 2);
      // A deletion entry ("[-...]") names nothing to keep.
      key = nullptr;
      if (!path.empty() && !path.starts_with("-")) {
        const std::optional<size_t> found = findKey(path);
        // A header seen a second time, in any case, reopens the first key, whose path keeps its
        // first spelling.
        key = &keys_[found ? *found : addKey(std::string(path))];
      }
    } else if (key != nullptr && !text.empty() && text.front() != ';') {
      std::string_view rest = text;
      std::optional<std::string> name;
      // @ names the key's default value, which is stored with an empty name.
      if (rest.starts_with("@")) {
        name = "";
        rest.remove_prefix(1);
      } else {
        name = unquote(rest);
      }
      if (name && rest.starts_with("=")) {
        rest.remove_prefix(1);
        Value value;
        value.name = *name;
        std::string_view data = rest;
        // The data is a string only when the closing quote ends it; "a"b falls through and is kept
        // as kOther.
        if (std::optional<std::string> string = unquote(data); string && data.empty()) {
          value.text = *string;
        } else if (std::optional<uint32_t> number = parseDword(rest)) {
          value.kind = Value::Kind::kInteger;
          value.number = *number;
        } else {
          // Anything else is kept exactly as written, and text() writes it back unchanged.
          value.kind = Value::Kind::kOther;
          value.text = rest;
        }
        // A later line for the same name wins, as an import of the file would have it.
        valueToWrite(*key, value.name) = value;
      }
    }
    line.clear();
  }
  // addKey and valueToWrite set changed_ while parsing; clearing it here means that reading alone
  // never rewrites the file.
  changed_ = false;
}

// Lookups go through lowerText, so "Software" and "SOFTWARE" find the same key.
std::optional<size_t> Registry::findKey(std::string_view path) const {
  const auto found = keyIndex_.find(lowerText(path));
  if (found == keyIndex_.end()) return std::nullopt;
  return found->second;
}

// Does not check for duplicates, so callers look with findKey first. A key's place in keys_ is its
// place in the written file.
size_t Registry::addKey(std::string path) {
  keyIndex_.emplace(lowerText(path), keys_.size());
  keys_.push_back(Key{std::move(path), {}, {}});
  changed_ = true;
  return keys_.size() - 1;
}

bool Registry::openKey(std::string_view key, bool canCreate) {
  std::string path;
  // A key starting with a backslash is taken from the root; any other key is taken from the open
  // key, or from the root when none is open.
  if (!key.starts_with("\\") && current_) {
    path = keys_[*current_].path;
  } else {
    path = rootName(rootKey);
  }
  if (key.starts_with("\\")) key.remove_prefix(1);
  if (key.ends_with("\\")) key.remove_suffix(1);
  // Empty keys and doubled backslashes are refused.
  if (key.empty() || key.find("\\\\") != std::string_view::npos) return false;
  // chainStart marks where the part named by key begins; everything before it is the root or a key
  // that already exists.
  const size_t chainStart = path.size();
  path += '\\';
  path += key;
  // When this lookup fails without canCreate, no key is left open.
  current_ = findKey(path);
  if (current_) return true;
  if (!canCreate) return false;
  // Each missing key of the chain is made, so the file lists every parent as well.
  for (size_t slash = path.find('\\', chainStart + 1); slash != std::string::npos;
       slash = path.find('\\', slash + 1)) {
    // For "HKEY_CURRENT_USER\Software\App", chainStart is 17, so the loop adds
    // "HKEY_CURRENT_USER\Software" if it is missing and never the root alone; the full path is
    // added afterwards.
    if (!findKey(std::string_view(path).substr(0, slash))) addKey(path.substr(0, slash));
  }
  current_ = addKey(path);
  return true;
}

void Registry::closeKey() {
  // The key is closed before the write, so even a write that throws leaves no key open.
  current_.reset();
  if (!changed_) return;
  // A failed write throws and leaves changed_ set, so the next closeKey tries the write again.
  if (filePath_.empty() || !replaceWholeFile(filePath_, text())) raiseWriteError();
  changed_ = false;
}

void Registry::checkWritable(size_t moreBytes) const {
  // The whole text is rewritten each time, so the room needed is the current text plus what the
  // caller intends to add.
  if (filePath_.empty() || !canReplaceWholeFile(filePath_, text().size() + moreBytes)) {
    raiseWriteError();
  }
}

void Registry::raiseWriteError() const {
  // Uses errno from the failed replacement; an empty path gets a fixed reason instead.
  const std::string reason = filePath_.empty() ? "no home folder" : std::strerror(errno);
  throw RegistryError("Cannot write the registry file " + filePath_ + ": " + reason);
}

const Registry::Value* Registry::findValue(std::string_view name) const {
  if (!current_) return nullptr;
  const Key& key = keys_[*current_];
  const auto found = key.valueIndex.find(lowerText(name));
  return found == key.valueIndex.end() ? nullptr : &key.values[found->second];
}

// Writes made without an open key throw, while reads simply give none.
Registry::Key& Registry::currentKey() {
  if (!current_) throw RegistryError("No registry key is open.");
  return keys_[*current_];
}

// Marks the registry changed even when the value written is the same as before. Through
// writeString or writeInteger, a name already found keeps its stored spelling, so writing "size"
// over "Size" leaves "Size".
Registry::Value& Registry::valueToWrite(Key& key, std::string_view name) {
  changed_ = true;
  const auto [place, added] = key.valueIndex.emplace(lowerText(name), key.values.size());
  if (!added) return key.values[place->second];
  Value& value = key.values.emplace_back();
  value.name = name;
  return value;
}

bool Registry::valueExists(std::string_view name) const {
  return findValue(name) != nullptr;
}

std::optional<std::string> Registry::readString(std::string_view name) const {
  const Value* value = findValue(name);
  // A value of another kind also gives none, as when readString meets an integer.
  if (value == nullptr || value->kind != Value::Kind::kString) return std::nullopt;
  return value->text;
}

std::optional<uint32_t> Registry::readInteger(std::string_view name) const {
  const Value* value = findValue(name);
  if (value == nullptr || value->kind != Value::Kind::kInteger) return std::nullopt;
  return value->number;
}

void Registry::writeString(std::string_view name, std::string_view text) {
  checkStorable(name);
  checkStorable(text);
  Value& value = valueToWrite(currentKey(), name);
  value.kind = Value::Kind::kString;
  value.text = text;
}

void Registry::writeInteger(std::string_view name, uint32_t number) {
  checkStorable(name);
  Value& value = valueToWrite(currentKey(), name);
  value.kind = Value::Kind::kInteger;
  value.text.clear();
  value.number = number;
}

bool Registry::deleteValue(std::string_view name) {
  if (!current_) return false;
  Key& key = keys_[*current_];
  const auto found = key.valueIndex.find(lowerText(name));
  if (found == key.valueIndex.end()) return false;
  const size_t place = found->second;
  // Erasing shifts the later values down, so their indexes are lowered below, and each deletion
  // walks the whole index.
  key.values.erase(key.values.begin() + static_cast<std::ptrdiff_t>(place));
  key.valueIndex.erase(found);
  // The values after it moved up one place.
  for (auto& [lowerName, index] : key.valueIndex) {
    if (index > place) --index;
  }
  changed_ = true;
  return true;
}

void Registry::deleteAllValues() {
  // Clearing a key that has no values marks no change.
  if (!current_ || keys_[*current_].values.empty()) return;
  keys_[*current_].values.clear();
  keys_[*current_].valueIndex.clear();
  changed_ = true;
}

std::string Registry::text() const {
  std::string out(kHeader);
  out += "\n\n";
  for (const Key& key : keys_) {
    // Paths are written unquoted, as parse reads them between brackets.
    out += '[' + key.path + "]\n";
    for (const Value& value : key.values) {
      out += value.name.empty() ? std::string("@") : quoted(value.name);
      out += '=';
      switch (value.kind) {
        case Value::Kind::kString:
          out += quoted(value.text);
          break;
        case Value::Kind::kInteger: {
          // Room for eight hex digits and the terminator: 42 is written as dword:0000002a, which
          // parseDword reads back.
          char digits[9];
          std::snprintf(digits, sizeof digits, "%08x", value.number);
          out += std::string(kDwordPrefix) + digits;
          break;
        }
        case Value::Kind::kOther:
          out += value.text;
          break;
      }
      out += '\n';
    }
    // A blank line follows each key.
    out += '\n';
  }
  return out;
}

}  // namespace vellomar
