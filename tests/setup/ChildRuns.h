#pragma once

#include <cstddef>
#include <functional>
#include <iostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace vellomar::test {

// Runs of the code under test in a child process, for what the test process itself cannot
// undergo: being killed, or being an ordinary user while the tests run as root.

struct KilledRun {
  bool killed = false;  // rather than running to its end
  int exitCode = -1;
};

// Runs body in a child process that is killed (SIGKILL) as it is about to make its rename
// number killBefore (counting from 0), so exactly killBefore renames took place: the C
// library's rename, as this test program links it, stands in for the system's and counts them
// in the child only. body's result becomes the exit code of a child that was not killed.
KilledRun runKilledAtRename(const std::function<int()>& body, size_t killBefore);

// Runs body as an ordinary user, whose permissions are heeded: in this process when it is one;
// as root, in a child that becomes the user "nobody" after the files under each of paths were
// made its own. 0 when body answered true.
int runAsOrdinaryUser(const std::function<bool()>& body, const std::vector<std::string>& paths);

// Writes a value, or each value of a list, to the error output.
template <class T>
void printInChild(const T& value) {
  if constexpr (std::is_convertible_v<T, std::string_view> || std::is_arithmetic_v<T>) {
    std::cerr << "  [" << value << "]\n";
  } else {
    for (const auto& each : value) std::cerr << "  [" << each << "]\n";
  }
}

// A check for a body run in a child, whose test assertions the test would not see: false, and
// both values written to the error output, when they differ.
template <class T>
bool expectInChild(const T& actual, const T& expected) {
  if (actual == expected) return true;
  std::cerr << "actual:\n";
  printInChild(actual);
  std::cerr << "expected:\n";
  printInChild(expected);
  return false;
}

}  // namespace vellomar::test
