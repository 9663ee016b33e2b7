#include "setup/DesktopEntry.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/setup/ZipTestFiles.h"
#include "tests/support/TempFolder.h"

namespace vellomar::setup {
namespace {

// The Exec line of a desktop entry as a strict launcher reads it.
struct Launch {
  std::vector<std::string> argv;  // with the file given for %f
  // The first word before field codes are expanded: the program as a launcher looks it up
  // when it loads the entry.
  std::string lookedUp;
};

constexpr std::pair<char, char> kStringEscapes[] = {
    {'s', ' '}, {'n', '\n'}, {'t', '\t'}, {'r', '\r'}, {'\\', '\\'}};

// The value of key in the entry's text with the string escapes undone; only \s, \n, \t, \r and
// \\ exist. None when the key is missing or an escape is not one of these.
std::optional<std::string> stringValue(const std::string& text, std::string_view key) {
  const std::string start = "\n" + std::string(key) + "=";
  const size_t at = text.find(start);
  if (at == std::string::npos) return std::nullopt;
  const size_t end = text.find('\n', at + start.size());
  const std::string_view raw =
      std::string_view(text).substr(at + start.size(), end - at - start.size());
  std::string value;
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '\\') {
      value += raw[i];
      continue;
    }
    if (++i == raw.size()) return std::nullopt;
    const auto* escape = std::ranges::find(kStringEscapes, raw[i], &std::pair<char, char>::first);
    if (escape == std::end(kStringEscapes)) return std::nullopt;
    value += escape->second;
  }
  return value;
}

// The Exec rules: arguments apart by spaces; a quoted argument may hold anything but a bare
// '"', '`', '$' or '\', each of which takes a backslash before it; an unquoted one none of the
// reserved characters. Field codes stand alone outside quotes; "%%" is a percent sign anywhere.
std::optional<Launch> launch(const std::string& entryText, const std::string& file) {
  const std::optional<std::string> exec = stringValue(entryText, "Exec");
  if (!exec) return std::nullopt;
  constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
  constexpr std::string_view kEscapedInQuotes = "\"`$\\";
  std::vector<std::string> words;  // unquoted, field codes not yet expanded
  std::vector<bool> quoted;
  for (size_t i = 0; i < exec->size();) {
    if ((*exec)[i] == ' ') {
      ++i;
      continue;
    }
    std::string word;
    if ((*exec)[i] == '"') {
      for (++i;; ++i) {
        if (i == exec->size()) return std::nullopt;
        const char c = (*exec)[i];
        if (c == '"') break;
        if (c == '\\') {
          if (++i == exec->size() || kEscapedInQuotes.find((*exec)[i]) == std::string::npos) {
            return std::nullopt;
          }
        } else if (kEscapedInQuotes.find(c) != std::string::npos) {
          return std::nullopt;
        }
        word += (*exec)[i];
      }
      ++i;
      if (i < exec->size() && (*exec)[i] != ' ') return std::nullopt;
      quoted.push_back(true);
    } else {
      for (; i < exec->size() && (*exec)[i] != ' '; ++i) {
        if (kReserved.find((*exec)[i]) != std::string::npos) return std::nullopt;
        word += (*exec)[i];
      }
      quoted.push_back(false);
    }
    words.push_back(word);
  }
  if (words.empty()) return std::nullopt;
  Launch result{{}, words.front()};
  for (size_t w = 0; w < words.size(); ++w) {
    if (!quoted[w] && words[w] == "%f") {
      result.argv.push_back(file);
      continue;
    }
    std::string argument;
    for (size_t i = 0; i < words[w].size(); ++i) {
      if (words[w][i] != '%') {
        argument += words[w][i];
      } else if (i + 1 < words[w].size() && words[w][i + 1] == '%') {
        argument += '%';
        ++i;
      } else {
        return std::nullopt;  // a field code inside a word, or one this entry does not use
      }
    }
    result.argv.push_back(argument);
  }
  return result;
}

// Whether a launcher finds the program it looks up: a path as it stands, a bare name on PATH.
bool programFound(const std::string& name) {
  if (name.find('/') != std::string::npos) return ::access(name.c_str(), X_OK) == 0;
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  for (size_t start = 0; start <= path.size();) {
    const size_t end = std::min(path.find(':', start), path.size());
    if (::access((path.substr(start, end - start) + "/" + name).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// Every character a folder name may hold that the Exec rules treat apart, and a few more; the
// program installed there is started, and the file opened, with exactly these names.
TEST(DesktopEntry, ExecLinesStartTheProgramUnderAnyNameItsFolderMayHave) {
  test::TempFolder folder("exec");
  const std::string names[] = {
      "plain", "with space", "quote\"d", "back`quote", "$HOME",    "back\\slash", "100%",
      "100%f", "%%",         "it's",     "a;b&c|d",    "*?~#()<>", "Čeština ž",   "trailing\\",
  };
  const std::string file = folder.at("a catalogue %f.kvd");
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string program = folder.at(name) + "/Vellomar.exe";
    std::filesystem::create_directories(folder.at(name));
    test::writeFile(program, {'#', '!'});
    std::filesystem::permissions(program, std::filesystem::perms(0755));

    DesktopEntry types("Application");
    types.setExec(program, "", "%f");
    const std::optional<Launch> opened = launch(types.text(), file);
    ASSERT_TRUE(opened) << types.text();
    EXPECT_TRUE(programFound(opened->lookedUp)) << opened->lookedUp;
    EXPECT_EQ(opened->argv.back(), file);
    EXPECT_EQ(opened->argv[opened->argv.size() - 2], program);

    DesktopEntry help("Application");
    help.setExec("xdg-open", program, "");
    const std::optional<Launch> shown = launch(help.text(), file);
    ASSERT_TRUE(shown) << help.text();
    EXPECT_EQ(shown->argv, (std::vector<std::string>{"xdg-open", program}));
  }
}

}  // namespace
}  // namespace vellomar::setup
