/*
 * Tests PlatformFile on files in a temporary folder: which open modes can share a file, creating
 * and emptying, positioned reads and writes, and putting back a modification time. kReplace writes
 * into a file beside the target, and only commit() puts it in the target's place; close() without
 * commit discards it. A held open of one mode decides whether a second PlatformFile on the same
 * path may open, and closing a file releases that hold.
 */
#include "platform/PFile.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vellomar {
namespace {

class PFileTest : public ::testing::Test {
 protected:
  std::string file(const std::string& name, const std::string& content) {
    return folder_.file(name, content);
  }

  test::TempFolder folder_{"pfile"};
  // Bound to folder_'s path, so it must stay declared after folder_.
  const std::string& dir_ = folder_.path();
};

using test::contentOf;

TEST_F(PFileTest, WritersExcludeEveryOtherOpen) {
  struct Case {
    FileOpenMode held;
    FileOpenMode second;
    bool opens;
  };
  // Readers share with readers; any open held for writing, creating or replacing excludes every
  // other open, and a held reader blocks every writer.
  const Case cases[] = {
      {FileOpenMode::kReadOnly, FileOpenMode::kReadOnly, true},
      {FileOpenMode::kReadOnly, FileOpenMode::kReadWrite, false},
      {FileOpenMode::kReadOnly, FileOpenMode::kCreate, false},
      {FileOpenMode::kReadWrite, FileOpenMode::kReadOnly, false},
      {FileOpenMode::kReadWrite, FileOpenMode::kReadWrite, false},
      {FileOpenMode::kReadWrite, FileOpenMode::kCreate, false},
      {FileOpenMode::kCreate, FileOpenMode::kReadOnly, false},
      {FileOpenMode::kReadOnly, FileOpenMode::kReplace, false},
      {FileOpenMode::kReadWrite, FileOpenMode::kReplace, false},
      {FileOpenMode::kReplace, FileOpenMode::kReadOnly, false},
  };
  for (const Case& c : cases) {
    // Rewritten for each case so every case starts from the same content.
    const std::string path = file("held", "keep me");
    PlatformFile held;
    ASSERT_TRUE(held.open(path, c.held));
    const std::string before = contentOf(path);
    PlatformFile second;
    EXPECT_EQ(second.open(path, c.second), c.opens)
        << static_cast<int>(c.held) << " then " << static_cast<int>(c.second);
    // A second kCreate that is refused must not have emptied the file before refusing.
    EXPECT_EQ(contentOf(path), before) << "a refused create must not empty the file";
    EXPECT_EQ(second.isOpen(), c.opens);
  }
}

TEST_F(PFileTest, LockGoesWithClose) {
  const std::string path = file("f", "x");
  PlatformFile first;
  ASSERT_TRUE(first.open(path, FileOpenMode::kReadWrite));
  // Without close releasing its hold, the kReadWrite open below would be refused by the first one.
  first.close();
  PlatformFile second;
  EXPECT_TRUE(second.open(path, FileOpenMode::kReadWrite));
}

TEST_F(PFileTest, CreateEmptiesOrMakesTheFile) {
  const std::string existing = file("old", "old content");
  const std::string fresh = dir_ + "/new";
  for (const std::string& path : {existing, fresh}) {
    PlatformFile f;
    ASSERT_TRUE(f.open(path, FileOpenMode::kCreate)) << path;
    EXPECT_EQ(f.size(), 0u) << path;
    EXPECT_TRUE(f.writeAt(0, "abc", 3));
    f.close();
    EXPECT_EQ(contentOf(path), "abc");
  }
}

// A replacement is written beside its file and takes its place only at commit, with its
// permissions, and through a link in the place of the file the link leads to; closed without a
// commit it leaves nothing behind.
TEST_F(PFileTest, ReplacementTakesThePlaceOnlyAtCommit) {
  struct Case {
    const char* what;
    std::string name;    // opened
    std::string target;  // replaced
    std::string before;  // the target's content first; none when empty
    mode_t permissions;
  };
  const std::string old = dir_ + "/old.txt";
  const std::string link = dir_ + "/link.txt";
  // A permissions value of 0 means none are set; the link is always made to old.txt, so in the
  // first case it dangles.
  const Case cases[] = {
      {"new file", dir_ + "/new.txt", dir_ + "/new.txt", "", 0},
      {"file replaced", old, old, "old content", 0640},
      {"file behind a link", link, old, "old content", 0604},
  };
  for (const bool commit : {false, true}) {
    for (const Case& c : cases) {
      // Each case starts from an emptied folder, so leftovers of one case cannot satisfy the next.
      std::filesystem::remove_all(dir_);
      std::filesystem::create_directory(dir_);
      if (!c.before.empty()) {
        file("old.txt", c.before);
        ::chmod(old.c_str(), c.permissions);
      }
      std::filesystem::create_symlink(old, link);
      PlatformFile f;
      ASSERT_TRUE(f.open(c.name, FileOpenMode::kReplace)) << c.what;
      ASSERT_TRUE(f.writeAt(0, "new", 3));
      EXPECT_EQ(contentOf(c.target), c.before) << c.what << ": not before the commit";
      if (commit) {
        EXPECT_TRUE(f.commit()) << c.what;
      } else {
        f.close();
      }
      EXPECT_EQ(contentOf(c.target), commit ? "new" : c.before) << c.what << " " << commit;
      std::vector<std::string> names;
      for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
        names.push_back(entry.path().filename().string());
      }
      std::sort(names.begin(), names.end());
      std::vector<std::string> expected{"link.txt"};
      // Besides the link, only the target may remain, and only when it existed before or was
      // committed; a left-over temporary file fails this.
      if (commit || !c.before.empty()) {
        expected.push_back(std::filesystem::path(c.target).filename().string());
      }
      EXPECT_EQ(names, expected) << c.what << " " << commit << ": nothing else left";
      // Committing through the link replaces the file it leads to while the link itself stays a
      // link.
      EXPECT_TRUE(std::filesystem::is_symlink(link)) << c.what;
      struct stat st {};
      // The 07777 mask compares permission and special bits and ignores the file type bits.
      if (commit && c.permissions != 0 && ::stat(c.target.c_str(), &st) == 0) {
        EXPECT_EQ(st.st_mode & 07777, c.permissions) << c.what;
      }
    }
  }
}

TEST_F(PFileTest, RefusesWhatCannotBeOpened) {
  const std::string fifo = dir_ + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A missing file cannot be read or updated, a folder is not a file, and a FIFO would block.
  const std::pair<std::string, FileOpenMode> cases[] = {
      {dir_ + "/missing", FileOpenMode::kReadOnly},
      {dir_ + "/missing", FileOpenMode::kReadWrite},
      {dir_, FileOpenMode::kReadOnly},
      {fifo, FileOpenMode::kReadOnly},  // would block without a writer
  };
  for (const auto& [path, mode] : cases) {
    PlatformFile f;
    EXPECT_FALSE(f.open(path, mode)) << path;
    EXPECT_FALSE(f.isOpen());
  }
}

TEST_F(PFileTest, PositionedReadsAndWrites) {
  const std::string path = file("f", "0123456789");
  PlatformFile f;
  ASSERT_TRUE(f.open(path, FileOpenMode::kReadWrite));
  char buffer[16] = {};
  // Asked for 16 bytes at offset 7 of a 10-byte file, only "789" exists, so 3 comes back.
  EXPECT_EQ(f.readAt(7, buffer, sizeof buffer), 3) << "short only at the end";
  EXPECT_EQ(std::string(buffer, 3), "789");
  EXPECT_EQ(f.readAt(10, buffer, 4), 0);
  // Writing at 12 past the end at 10 grows the file to 14 and leaves bytes 10 and 11 as zeros,
  // which the read at 9 shows.
  EXPECT_TRUE(f.writeAt(12, "ab", 2));
  EXPECT_EQ(f.size(), 14u);
  EXPECT_EQ(f.readAt(9, buffer, 5), 5);
  EXPECT_EQ(std::string(buffer, 5), std::string("9\0\0ab", 5));
  EXPECT_TRUE(f.flush());
}

TEST_F(PFileTest, ModificationTimeCanBePutBack) {
  const std::string path = file("f", "x");
  PlatformFile f;
  ASSERT_TRUE(f.open(path, FileOpenMode::kReadWrite));
  const FileTime old{978307200, 123456789};
  ASSERT_TRUE(f.setModificationTime(old));
  // The write moves the modification time forward again, so the time is set a second time before
  // close.
  ASSERT_TRUE(f.writeAt(0, "y", 1));
  EXPECT_NE(f.modificationTime()->seconds, old.seconds);
  ASSERT_TRUE(f.setModificationTime(old));
  f.close();
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // Both seconds and nanoseconds must come back as set.
  EXPECT_EQ(st.st_mtim.tv_sec, old.seconds);
  EXPECT_EQ(st.st_mtim.tv_nsec, old.nanoseconds);
}

}  // namespace
}  // namespace vellomar
