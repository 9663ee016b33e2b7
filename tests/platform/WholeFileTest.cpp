/*
 * Tests replaceWholeFile, readFileContents, makeFolderChain and canReplaceWholeFile. Replacing a
 * file creates any missing folders, keeps an existing file's permission bits and leaves only the
 * target in its folder. A failure returns false with errno set and leaves the old file and folders
 * as they were. The check made beforehand reports the same errno values without creating anything.
 */
#include "platform/PWholeFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "tests/support/TempFolder.h"

namespace vellomar {
namespace {

using test::contentOf;
using test::TempFolder;

TEST(WholeFile, ReplacingMakesTheFoldersKeepsThePermissionsAndLeavesNoTemporaryFile) {
  TempFolder folder("wholefile");
  const std::string file = folder.at("a/b/settings");
  ASSERT_TRUE(replaceWholeFile(file, "first"));
  EXPECT_EQ(readFileContents(file), "first");
  // Setting 0600 before the second replace shows that the new content keeps the old file's mode
  // rather than a default one.
  ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
  ASSERT_TRUE(replaceWholeFile(file, std::string(100000, 'x')));
  EXPECT_EQ(contentOf(file), std::string(100000, 'x'));
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  // Exactly one entry in a/b: no temporary file is left beside settings.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.at("a/b")),
                          std::filesystem::directory_iterator()),
            1);
}

TEST(WholeFile, AFailureLeavesTheOldFileAndTellsWhy) {
  TempFolder folder("wholefile");
  const std::string plain = folder.file("plain", "old");
  EXPECT_FALSE(replaceWholeFile(plain + "/child", "new"));
  EXPECT_EQ(errno, ENOTDIR);
  std::filesystem::create_directory(folder.at("folder"));
  EXPECT_FALSE(replaceWholeFile(folder.at("folder"), "new"));
  EXPECT_TRUE(std::filesystem::is_directory(folder.at("folder")));
  // Only plain and folder remain, so the failed calls left no temporary or child file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                          std::filesystem::directory_iterator()),
            2);
  EXPECT_EQ(readFileContents(folder.at("missing")), std::nullopt);
  EXPECT_EQ(errno, ENOENT);
  // makeFolderChain fails when a part of the path is a plain file, and accepts a trailing slash.
  EXPECT_FALSE(makeFolderChain(plain));
  EXPECT_TRUE(makeFolderChain(folder.at("x/y/z/")));
}

// The check made before work that a failed replace would leave unrecorded: it tells why, and
// leaves no file or folder behind.
TEST(WholeFile, TheCheckForReplacingTellsWhyAndMakesNothing) {
  TempFolder folder("wholefile");
  const std::string plain = folder.file("plain", "old");
  std::filesystem::create_directory(folder.at("folder"));
  struct Case {
    std::string path;
    int error;  // 0 where it can be replaced
  };
  const Case cases[] = {
      {plain, 0},
      {folder.at("new/chain/file"), 0},
      {folder.at("folder"), EISDIR},
      {plain + "/child", ENOTDIR},
      {plain + "/deeper/child", ENOTDIR},
  };
  for (const Case& c : cases) {
    errno = 0;
    // errno is cleared first, so a match shows that canReplaceWholeFile set it; 100000 is the size
    // to be written.
    EXPECT_EQ(canReplaceWholeFile(c.path, 100000), c.error == 0) << c.path;
    if (c.error != 0) {
      EXPECT_EQ(errno, c.error) << c.path;
    }
  }
  EXPECT_EQ(contentOf(plain), "old");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                          std::filesystem::directory_iterator()),
            2);
}

}  // namespace
}  // namespace vellomar
