/*
 * Checks TKFileStream, a buffered file stream with a read-ahead block, appends gathered in memory,
 * and an ExactReads scope that turns read-ahead off. The tests cover reading through the buffer,
 * keeping the buffer true across seeks and writes, bound checks, and failures that close the
 * stream and pick an exception family by open mode. They also cover locking between openers, the
 * modification time on close, power-cut replays of recorded writes, and error texts by status
 * code. The helper raised reduces each of the three exception families to a kind and a message so
 * that table rows can compare them.
 */
#include "foundation/UStream.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "foundation/UExceptions.h"
#include "tests/support/PowerCut.h"
#include "tests/support/TempFolder.h"

namespace vellomar {
namespace {

using Mode = int;
constexpr Mode kCreate = TKFileStream::kModeCreate;
constexpr Mode kReadWrite = TKFileStream::kModeReadWrite;
constexpr Mode kReadOnly = TKFileStream::kModeReadOnly;

// A file whose reads fail although it opens as a regular file: memory page 0 is never mapped.
const char kUnreadableFile[] = "/proc/self/mem";

// The fixture gives each test a temporary folder named "stream". file() writes content there and
// returns its path.
class StreamTest : public ::testing::Test {
 protected:
  std::string file(const std::string& name, const std::string& content) {
    return folder_.file(name, content);
  }

  test::TempFolder folder_{"stream"};
  // This binds to folder_, which is declared first and so is built first. Swapping the two members
  // would bind the reference to an unbuilt object.
  const std::string& dir_ = folder_.path();
};

using test::contentOf;

// Bytes that differ at every offset of a read-ahead block, so a misplaced copy shows.
std::string pattern(size_t n) {
  // Each byte is (i*7 + i/251) & 0xFF. For example, i=1 gives 7 and i=251 gives 1758 & 255 = 222.
  // The i/251 term shifts the cycle so it never lines up with power-of-two block sizes.
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return s;
}

struct Raised {
  std::string kind;
  std::string message;
};

// Returns kind "none" when f throws nothing. Any other exception type propagates and fails the
// test.
Raised raised(const std::function<void()>& f) {
  try {
    f();
  } catch (const EKstvNormalException& e) {
    return {"normal", e.what()};
  } catch (const EKstvFatalException& e) {
    return {"fatal", e.what()};
  } catch (const EKstvDBaseStructException& e) {
    return {"damage", e.what()};
  }
  return {"none", ""};
}

// Two writes build a 300000-byte file. Reads then use piece sizes below, at and above 65536, so
// pieces cross read-ahead block edges, and after each read the position must equal the bytes
// gathered so far.
TEST_F(StreamTest, SmallReadsThroughTheBufferMatchTheFile) {
  const std::string data = pattern(300000);
  const std::string path = dir_ + "/big";
  {
    TKFileStream s;
    s.Init(path, kCreate);
    s.Write(data.data(), 100000);
    s.Write(data.data() + 100000, data.size() - 100000);
    // GetSize already counts bytes that may not have reached the file yet.
    EXPECT_EQ(s.GetSize(), data.size());
    EXPECT_TRUE(s.Modified());
  }
  // Leaving the scope destroys the stream, which must put every byte into the file.
  ASSERT_EQ(contentOf(path), data);

  TKFileStream s;
  s.Init(path, kReadOnly);
  EXPECT_EQ(s.GetSize(), data.size());
  std::string back;
  const size_t pieces[] = {1, 3, 19, 4096, 65535, 70000, 2, 65536};
  for (size_t i = 0; !s.Eof(); ++i) {
    std::string piece(pieces[i % std::size(pieces)], '\0');
    size_t got = 0;
    s.Read(piece.data(), piece.size(), got);
    back.append(piece, 0, got);
    EXPECT_EQ(s.GetPosition(), back.size());
  }
  EXPECT_EQ(back, data);
  // got starts at 7 to prove that Read sets it to 0 at the end.
  size_t got = 7;
  char byte;
  s.Read(&byte, 1, got);
  EXPECT_EQ(got, 0u) << "a read at the end gets nothing";
}

// Bytes past an exact read are left in the file: a change made there by another writer shows
// in the next read, while what the buffer already held is still served from it.
TEST_F(StreamTest, ExactReadsTakeNothingPastTheirBytes) {
  const std::string data = pattern(1000);
  const std::string path = file("f", data);
  TKFileStream s;
  s.Init(path, kReadOnly);
  char field[4];
  {
    // While exact is alive, ReadAhead() is false and reads take only the bytes asked for.
    const ExactReads exact(s);
    EXPECT_FALSE(s.ReadAhead());
    s.Seek(100);
    s.ReadExact(field, 4);
    EXPECT_EQ(std::string(field, 4), data.substr(100, 4));
    // A second writer changes bytes 104 to 107 behind the stream. Only 100 to 103 were read, so
    // the next read must see the change.
    std::fstream(path, std::ios::in | std::ios::out | std::ios::binary).seekp(104) << "WXYZ";
    s.ReadExact(field, 4);
    EXPECT_EQ(std::string(field, 4), "WXYZ");
  }
  EXPECT_TRUE(s.ReadAhead()) << "the read-ahead is back after the scope";
  s.Seek(200);
  s.ReadExact(field, 4);  // fills the buffer from 200
  std::fstream(path, std::ios::in | std::ios::out | std::ios::binary).seekp(204) << "wxyz";
  // Bytes 200 to 203 were read with read-ahead on, so the buffer already holds 204 onward from
  // before the outside change.
  const ExactReads exact(s);
  s.ReadExact(field, 4);
  EXPECT_EQ(std::string(field, 4), data.substr(204, 4)) << "held bytes come from the buffer";
}

// The buffer filled from offset 100 also covers 102 to 105. The write must update the buffer as
// well, or the read back at 100 would show the old bytes.
TEST_F(StreamTest, SeeksAndWritesKeepTheBufferTrue) {
  const std::string path = file("f", pattern(1000));
  TKFileStream s;
  s.Init(path, kReadWrite);
  char field[4];
  s.Seek(100);
  s.ReadExact(field, 4);  // fills the buffer from 100
  s.Seek(102);
  s.Write("WXYZ", 4);
  EXPECT_EQ(s.GetPosition(), 106u);
  s.Seek(100);
  s.ReadExact(field, 4);
  EXPECT_EQ(std::string(field, 4), pattern(1000).substr(100, 2) + "WX");

  s.SeekToEnd();
  s.Write("tail", 4);
  EXPECT_EQ(s.GetSize(), 1004u);
  s.Seek(1000);
  s.ReadExact(field, 4);
  EXPECT_EQ(std::string(field, 4), "tail") << "bytes appended after the buffer was filled";
  s.Done();
  std::string expected = pattern(1000) + "tail";
  expected.replace(102, 4, "WXYZ");
  EXPECT_EQ(contentOf(path), expected);
}

// On a read-only stream a write changes nothing: not the position, the size, the Modified flag or
// the file.
TEST_F(StreamTest, ReadOnlyStreamIgnoresWrites) {
  const std::string path = file("f", "abcdef");
  TKFileStream s;
  s.Init(path, kReadOnly);
  s.Seek(2);
  s.Write("XYZ", 3);
  EXPECT_EQ(s.GetPosition(), 2u);
  EXPECT_EQ(s.GetSize(), 6u);
  EXPECT_FALSE(s.Modified());
  EXPECT_EQ(s.Mode(), kReadOnly);
  s.Done();
  EXPECT_EQ(contentOf(path), "abcdef");
}

// With the check on, reading 5 bytes at offset 2 of a 6-byte file (which would end at 7) raises
// DBaseStructMessage(2). Seeking past the size raises DBaseStructMessage(1). The stream stays open
// and its position does not move. 0xFFFFFFFF must not wrap round to a valid offset.
TEST_F(StreamTest, BoundCheckRaisesDamageAndLeavesTheStreamOpen) {
  const std::string path = file("f", "abcdef");
  TKFileStream s;
  s.Init(path, kReadOnly);
  s.SetCheckBounds(true);
  s.Seek(2);
  char buffer[8];
  EXPECT_EQ(raised([&] { s.ReadExact(buffer, 5); }).message, DBaseStructMessage(2));
  EXPECT_EQ(s.Mode(), kReadOnly);
  EXPECT_EQ(s.GetPosition(), 2u);
  s.ReadExact(buffer, 4);
  EXPECT_EQ(std::string(buffer, 4), "cdef") << "exactly the remaining bytes";
  EXPECT_EQ(raised([&] { s.ReadExact(buffer, 1); }).message, DBaseStructMessage(2));

  s.Seek(6);
  EXPECT_EQ(raised([&] { s.Seek(7); }).message, DBaseStructMessage(1));
  EXPECT_EQ(raised([&] { s.Seek(0xFFFFFFFF); }).message, DBaseStructMessage(1));
  EXPECT_EQ(s.Mode(), kReadOnly);
  EXPECT_EQ(s.GetPosition(), 6u);

  s.SetCheckBounds(false);
  // Without the check, the seek to 10 succeeds and the read fails as a short read.
  s.Seek(10);
  EXPECT_EQ(raised([&] { s.ReadExact(buffer, 1); }).message, "File reading error.")
      << "past the end without the check: a short read";
}

// An open failure sets status -2 and a read failure sets -3. A read-only stream raises the normal
// family, while read/write and the unknown mode 5 raise fatal. Every row must leave the stream
// closed, at its end, with position and size 0.
TEST_F(StreamTest, FailuresCloseTheStreamAndRaiseByMode) {
  struct Case {
    const char* what;
    std::string name;
    Mode mode;
    size_t read;
    Raised expected;
    int status;
  };
  const std::string existing = file("f", "abc");
  const Case cases[] = {
      {"read fails on a read-only file",
       kUnreadableFile,
       kReadOnly,
       1,
       {"normal", "File reading error."},
       -3},
      {"short read of a read/write file",
       existing,
       kReadWrite,
       4,
       {"fatal", "File reading error."},
       -3},
      {"short read of a read-only file",
       existing,
       kReadOnly,
       4,
       {"normal", "File reading error."},
       -3},
      {"missing file read-only",
       dir_ + "/missing",
       kReadOnly,
       0,
       {"normal", "File creation or open error."},
       -2},
      {"missing file read/write",
       dir_ + "/missing",
       kReadWrite,
       0,
       {"fatal", "File creation or open error."},
       -2},
      {"folder", dir_, kReadOnly, 0, {"normal", "File creation or open error."}, -2},
      {"unknown mode", existing, 5, 0, {"fatal", "File creation or open error."}, -2},
  };
  for (const Case& c : cases) {
    TKFileStream s;
    const Raised r = raised([&] {
      s.Init(c.name, c.mode);
      std::vector<char> buffer(c.read);
      s.ReadExact(buffer.data(), buffer.size());
    });
    EXPECT_EQ(r.kind, c.expected.kind) << c.what;
    EXPECT_EQ(r.message, c.expected.message) << c.what;
    EXPECT_EQ(s.Status(), c.status) << c.what;
    EXPECT_EQ(s.Mode(), TKFileStream::kModeClosed) << c.what;
    EXPECT_TRUE(s.Eof()) << c.what;
    EXPECT_EQ(s.GetPosition(), 0u) << c.what;
    EXPECT_EQ(s.GetSize(), 0u) << c.what;
  }
}

// While one read/write stream holds the file, opening it again in any mode fails, and kCreate must
// not truncate it first. Read-only streams may share the file once the writer is gone.
TEST_F(StreamTest, SecondWriterIsRefusedWithoutTruncating) {
  const std::string path = file("db", "catalogue");
  TKFileStream holder;
  holder.Init(path, kReadWrite);
  for (Mode mode : {kCreate, kReadWrite, kReadOnly}) {
    TKFileStream second;
    const Raised r = raised([&] { second.Init(path, mode); });
    EXPECT_EQ(r.message, "File creation or open error.") << mode;
    EXPECT_EQ(contentOf(path), "catalogue") << mode;
  }
  holder.Done();
  TKFileStream reader;
  reader.Init(path, kReadOnly);
  TKFileStream secondReader;
  secondReader.Init(path, kReadOnly);
  EXPECT_EQ(secondReader.GetSize(), 9u) << "readers share";
}

TEST_F(StreamTest, ReadWriteCloseKeepsTheModificationTimeUnlessWritten) {
  struct Case {
    const char* what;
    bool write;
    bool clearModified;
    bool timeKept;
  };
  const Case cases[] = {
      {"only read", false, false, true},
      {"written, then marked unmodified", true, true, true},
      {"one byte written", true, false, false},
  };
  // The access and modification times. The modification time has 500 ns so that the check includes
  // nanoseconds.
  const timespec old[2] = {{978307200, 0}, {978307200, 500}};
  for (const Case& c : cases) {
    const std::string path = file("db", "catalogue");
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), old, 0), 0);
    {
      TKFileStream s;
      s.Init(path, kReadWrite);
      char buffer[4];
      s.ReadExact(buffer, 4);
      if (c.write) {
        const bool modified = s.Modified();
        s.Seek(0);
        s.Write(buffer, c.clearModified ? 4 : 1);
        // Restoring the flag saved before the write tells the close that nothing changed.
        if (c.clearModified) s.SetModified(modified);
      }
    }
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // old[1] is the modification-time entry that utimensat set.
    const bool kept = st.st_mtim.tv_sec == old[1].tv_sec && st.st_mtim.tv_nsec == old[1].tv_nsec;
    EXPECT_EQ(kept, c.timeKept) << c.what;
  }
}

// Appends wait in the stream: every read, write elsewhere, flush and close must see them in
// order, and pieces past one buffer must not be reordered.
TEST_F(StreamTest, GatheredAppendsReachReadsAndTheFileInOrder) {
  const std::string path = dir_ + "/new";
  const std::string big = pattern(200 * 1024);
  TKFileStream s;
  s.Init(path, kCreate);
  // 205 writes of up to 1000 bytes gather 204800 bytes, which is more than one buffer.
  for (size_t at = 0; at < big.size(); at += 1000) {
    s.Write(big.data() + at, std::min<size_t>(1000, big.size() - at));
  }
  EXPECT_EQ(s.GetSize(), big.size());
  s.Seek(150 * 1024);
  char field[6];
  s.ReadExact(field, 6);
  EXPECT_EQ(std::string(field, 6), big.substr(150 * 1024, 6)) << "a read of gathered bytes";
  s.SeekToEnd();
  s.Write("tail", 4);
  s.Seek(10);
  s.Write("MID", 3);  // a write inside the file goes after the gathered tail
  s.SeekToEnd();
  s.Write("end", 3);
  s.Seek(big.size());
  s.ReadExact(field, 6);
  // This read spans "tail" and the first two bytes of "end", both gathered after the seek to 10.
  EXPECT_EQ(std::string(field, 6), "tailen") << "a read beside the read-ahead block";
  s.Done();
  std::string expected = big + "tailend";
  expected.replace(10, 3, "MID");
  EXPECT_EQ(contentOf(path), expected);
}

// A file size limit makes the gathered bytes fail only once they are written out: that must
// raise the write error by the latest in Flush, never pass for a success.
TEST_F(StreamTest, AGatheredWriteThatFailsRaisesWhereItIsWrittenOut) {
  struct Case {
    const char* what;
    std::function<void(TKFileStream&)> writeOut;
  };
  const Case cases[] = {
      {"flush", [](TKFileStream& s) { s.Flush(); }},
      {"read",
       [](TKFileStream& s) {
         char byte;
         s.Seek(0);
         s.ReadExact(&byte, 1);
       }},
      {"write inside the file",
       [](TKFileStream& s) {
         s.Seek(0);
         s.Write("x", 1);
       }},
  };
  // The 100-byte file size limit lets 200 gathered bytes be accepted and fail only when written
  // out. SIGXFSZ is ignored so the write returns an error instead of ending the process, and both
  // settings are restored after the loop.
  struct rlimit saved {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit limit = saved;
  limit.rlim_cur = 100;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  for (const Case& c : cases) {
    TKFileStream s;
    s.Init(dir_ + "/limited", kCreate);
    // None of these writes raises, which shows the bytes are held in the stream rather than
    // written out.
    for (int i = 0; i < 20; ++i) s.Write("0123456789", 10);
    const Raised r = raised([&] { c.writeOut(s); });
    EXPECT_EQ(r.kind, "fatal") << c.what;
    EXPECT_EQ(r.message, "File writing error.") << c.what;
    EXPECT_EQ(s.Status(), -4) << c.what;
    EXPECT_EQ(s.Mode(), TKFileStream::kModeClosed) << c.what;
  }
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldHandler);
}

// A stand-in beneath the stream records its writes and syncs as they reach the file; the power
// cuts replayed from them keep what was synced and leave each sector of a later write old or new,
// those before a cut new and the rest old or the other way round.
TEST_F(StreamTest, PowerCutsCutTheWritesAfterTheLastSyncAtSectorBoundaries) {
  const std::string before(1024, 'o');
  const std::string path = file("cut.bin", before);
  std::vector<testing::RecordedWrite> writes;
  {
    const testing::WriteRecorder recorder;
    TKFileStream stream;
    stream.Init(path, kReadWrite);
    stream.Seek(400);
    stream.Write(std::string(200, 'a').data(), 200);
    stream.Flush();
    stream.Seek(1000);
    stream.Write(std::string(600, 'b').data(), 600);
    stream.Done();
    writes = recorder.writes();
  }
  EXPECT_EQ(contentOf(path), std::string(400, 'o') + std::string(200, 'a') + std::string(400, 'o') +
                                 std::string(600, 'b'));
  // Grows the content with zero bytes where a later sector lands without the earlier ones. For
  // example, writing 1536 to 1599 leaves 1024 to 1535 as zeros.
  const auto with = [](std::string content, size_t offset, size_t n, char c) {
    if (content.size() < offset + n) content.resize(offset + n, '\0');
    std::fill_n(content.begin() + static_cast<ptrdiff_t>(offset), n, c);
    return content;
  };
  // A write crossing a 512-byte sector edge can land per sector. The synced 400 to 600 run gives
  // 112 bytes (400 to 511) or 88 bytes (512 to 599) alone. The later 1000 to 1600 run spans three
  // sectors and yields 24, 536 or 600 new bytes as a prefix, or 576 or 64 as a suffix.
  const std::string synced = with(before, 400, 200, 'a');
  const std::vector<std::string> expected = {
      before,
      // The synced write, from 400 to 600, in the sectors before and after 512.
      with(before, 400, 112, 'a'),
      synced,
      with(before, 512, 88, 'a'),
      // The write after the sync, from 1000 to 1600, in three sectors.
      with(synced, 1000, 24, 'b'),
      with(synced, 1000, 536, 'b'),
      with(synced, 1000, 600, 'b'),
      with(synced, 1024, 576, 'b'),
      with(synced, 1536, 64, 'b'),
  };
  std::vector<std::string> cuts;
  testing::forEachPowerCut(before, writes, path,
                           [&](const testing::PowerCut& cut) { cuts.push_back(cut.Content); });
  EXPECT_EQ(cuts, expected);
  // Replaying against another path must leave the starting content every time, because only writes
  // to path count.
  testing::forEachPowerCut(before, writes, path + ".other",
                           [&](const testing::PowerCut& cut) { EXPECT_EQ(cut.Content, before); });
}

// After Done, a second Done, the size and position queries, writes, seeks and flushes do nothing.
// ReadExact still raises fatal.
TEST_F(StreamTest, ClosedStreamIsQuiet) {
  const std::string path = file("f", "abc");
  TKFileStream s;
  s.Init(path, kReadWrite);
  s.Seek(2);
  s.Done();
  s.Done();
  EXPECT_EQ(s.GetPosition(), 0u);
  EXPECT_EQ(s.GetSize(), 0u);
  EXPECT_TRUE(s.Eof());
  s.Write("x", 1);
  s.Seek(1);
  s.SeekToEnd();
  s.Flush();
  EXPECT_EQ(contentOf(path), "abc");
  char byte;
  EXPECT_EQ(raised([&] { s.ReadExact(&byte, 1); }).kind, "fatal");

  s.Init(path, kReadWrite);
  s.Init(path, kReadWrite);  // a stream opened again lets go of its file first
  EXPECT_EQ(s.GetSize(), 3u);
}

// Codes -1 to -5 have fixed texts, and any other code gives "File error: " followed by the number.
// Error sets Status even on a stream that was never opened.
TEST(StreamError, TextByCode) {
  const std::pair<int, const char*> cases[] = {
      {-1, "File access error."},  {-2, "File creation or open error."},
      {-3, "File reading error."}, {-4, "File writing error."},
      {-5, "File seeking error."}, {5, "File error: 5"},
      {-112, "File error: -112"},
  };
  for (const auto& [code, text] : cases) {
    TKFileStream s;
    EXPECT_EQ(raised([&] { s.Error(code); }).message, text) << code;
    EXPECT_EQ(s.Status(), code);
  }
}

}  // namespace
}  // namespace vellomar
