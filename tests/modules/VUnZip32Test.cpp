/*
 * Drives the VUnZip32.dll entry points ExtractFile and ExtractToBuffer, loaded once through
 * SharedLibrary and fetched by symbol name. The ZipFolder fixture writes a few files and zips them
 * with the zip tool three ways (deflated, stored, password-protected), and localHeaders scans the
 * archives for local header offsets to pass as position hints. Tests call the two entry points
 * with right, wrong and absent hints, damaged or cut archives and bad arguments, and check the
 * result code, the bytes produced and that a failed file extraction leaves no target. Because
 * ExtractFile refuses an existing target, each call is preceded by removing it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "abi/VUnZip32Abi.h"
#include "foundation/UByteReader.h"
#include "platform/PLibrary.h"
#include "tests/modules/TestFolders.h"
#include "tests/support/ArchiveBuilders.h"
#include "tests/support/ArchiveFixtures.h"

namespace vellomar {
namespace {

namespace fs = std::filesystem;
using test::archiveFixture;
using test::Bytes;

const SharedLibrary& vunzip32() {
  // A function-local static, so the library is loaded once on first use and stays loaded for every
  // test in the process.
  static const SharedLibrary library = SharedLibrary::load(test::standInFolder() + "VUnZip32.dll");
  return library;
}

ZipExtractFileProc extractFile() {
  return reinterpret_cast<ZipExtractFileProc>(vunzip32().symbol("ExtractFile"));
}

ZipExtractToBufferProc extractToBufferProc() {
  return reinterpret_cast<ZipExtractToBufferProc>(vunzip32().symbol("ExtractToBuffer"));
}

// What extractToBuffer hands back; result is the library's return code.
struct BufferExtraction {
  int32_t result;
  std::string bytes;  // the bytes written as the count tells
};

// ExtractToBuffer into a buffer of bufferSize bytes with a guard behind it, checked to be left
// as it was; the count written is checked to lie inside the buffer, 0 on a failure.
BufferExtraction extractToBuffer(const std::string& archive, const std::string& member,
                                 int32_t bufferSize, int32_t headerOffset) {
  // Every buffer gets 64 bytes past its end filled with 0xA5 so a write past the stated size shows
  // up as a changed guard.
  constexpr size_t kGuard = 64;
  // A negative bufferSize is passed on to the library unchanged, but the local buffer is sized as
  // if it were 0, leaving only the guard.
  const size_t size = static_cast<size_t>(std::max(bufferSize, 0));
  std::string buffer(size + kGuard, '\xA5');
  // Starts at -1 so a call that never sets the count fails the range check below.
  int32_t written = -1;
  const int32_t result = extractToBufferProc()(archive.c_str(), member.c_str(), buffer.data(),
                                               bufferSize, headerOffset, &written);
  EXPECT_EQ(buffer.substr(size), std::string(kGuard, '\xA5')) << member << ": written past";
  EXPECT_TRUE(written >= 0 && static_cast<size_t>(written) <= size) << member << ": " << written;
  if (result != kZipExtracted) {
    EXPECT_EQ(written, 0) << member << ": a failure reports nothing written";
  }
  // The clamp keeps substr within the buffer even when an earlier expectation about written has
  // already failed.
  return {result, buffer.substr(0, std::clamp<size_t>(static_cast<size_t>(written), 0, size))};
}

// The local header offset of each member, by its stored name.
std::map<std::string, int32_t> localHeaders(const Bytes& zip) {
  // Scans every byte position, not just record boundaries, so each local header is found without
  // reading the central directory.
  std::map<std::string, int32_t> offsets;
  ByteReader in(zip);
  for (size_t pos = 0; pos + 30 <= zip.size(); ++pos) {
    in.seek(pos);
    // 0x04034B50 is the ZIP local file header signature; any other position is passed over.
    if (in.u32() != 0x04034B50) continue;
    // The name length sits at byte 26 of the header; the 2 bytes skipped after it are the extra
    // field length, and the name starts at byte 30.
    in.seek(pos + 26);
    const uint16_t nameLength = in.u16();
    in.skip(2);
    const std::span<const uint8_t> name = in.bytes(nameLength);
    // try_emplace keeps the first position found for a name, so a later byte run that happens to
    // look like a header inside member data cannot replace the real offset; ok() drops a name that
    // runs past the end.
    if (in.ok()) offsets.try_emplace({name.begin(), name.end()}, static_cast<int32_t>(pos));
  }
  return offsets;
}

// A folder with a few files and ZIP archives of them made by the zip tool.
class ZipFolder : public ::testing::Test {
 protected:
  // The member set gives a text of 400 lines, a short one-line file and a 70000-byte file, so
  // sizes below, around and past 65536 bytes are covered.
  void SetUp() override {
    if (!test::haveTool("zip")) GTEST_SKIP() << "zip is not installed";
    ASSERT_NE(extractFile(), nullptr);
    std::string text;
    for (int i = 0; i < 400; ++i) text += "Line " + std::to_string(i) + " of the read-me file.\r\n";
    files_ = {{"docs/Read.Me", text},
              {"FILE_ID.DIZ", "A small description\r\n"},
              {"docs/deep/er/notes.txt", std::string(70000, 'n')}};
    fs::create_directories(fs::path(folder_.path()) / "in");
    for (const auto& [name, content] : files_) {
      fs::create_directories((fs::path(folder_.path()) / "in" / name).parent_path());
      test::writeBytes(folder_, "in/" + name, test::textBytes(content));
    }
    // Run from inside "in" with "." so the stored names are relative paths with "/" such as
    // docs/Read.Me, matching the keys of files_.
    ASSERT_TRUE(test::runIn(fs::path(folder_.path()) / "in", "zip -q -r -9 ../deflated.zip ."));
    ASSERT_TRUE(test::runIn(fs::path(folder_.path()) / "in", "zip -q -r -0 ../stored.zip ."));
    ASSERT_TRUE(
        test::runIn(fs::path(folder_.path()) / "in", "zip -q -r -P secret ../encrypted.zip ."));
  }

  // The target does not exist when a test starts; tests remove it before each extraction because
  // ExtractFile refuses to write over an existing file.
  std::string target() const { return folder_.at("target.tmp"); }

  test::TempFolder folder_;
  std::map<std::string, std::string> files_;
};

// Members are requested with "\\" separators, while the archives store "/".
std::string backslashes(std::string name) {
  for (char& c : name) c = c == '/' ? '\\' : c;
  return name;
}

TEST_F(ZipFolder, ExtractsStoredAndDeflatedMembersFromTheirHeadersOrByName) {
  for (const std::string archive : {"deflated.zip", "stored.zip"}) {
    const std::string path = folder_.at(archive);
    const std::map<std::string, int32_t> offsets = localHeaders(test::fileBytes(path));
    for (const auto& [name, content] : files_) {
      ASSERT_TRUE(offsets.contains(name)) << name;
      struct Request {
        const char* what;
        std::string member;
        int32_t offset;
      };
      // An offset of 0x7FFFFFF0 lies past the end of every archive here, so the member can only be
      // found by name. For the wrong-header request, a member at 0 gets the first map entry's
      // offset plus 1, which is no header start; any other member gets 0, another member's header.
      const Request requests[] = {
          {"at its header", backslashes(name), offsets.at(name)},
          {"as stored, with \"/\"", name, offsets.at(name)},
          {"in other case, found by name", backslashes(name), 0x7FFFFFF0},
          {"another member's header, found by name", backslashes(name),
           offsets.at(name) == 0 ? offsets.begin()->second + 1 : 0},
          {"no header known", "\\" + backslashes(name), -1},
      };
      for (const Request& r : requests) {
        // Removed before each request, because an existing target makes the call fail.
        fs::remove(target());
        EXPECT_EQ(extractFile()(path.c_str(), r.member.c_str(), target().c_str(), 100000, r.offset),
                  kZipExtracted)
            << archive << " " << name << ": " << r.what;
        EXPECT_EQ(test::contentOf(target()), content) << archive << " " << name << ": " << r.what;
      }
    }
  }
}

TEST_F(ZipFolder, ExtractsTheStartOfStoredAndDeflatedMembersIntoABuffer) {
  ASSERT_NE(extractToBufferProc(), nullptr);
  for (const std::string archive : {"deflated.zip", "stored.zip"}) {
    const std::string path = folder_.at(archive);
    const std::map<std::string, int32_t> offsets = localHeaders(test::fileBytes(path));
    for (const auto& [name, content] : files_) {
      const int32_t offset = offsets.at(name);
      // At its header, found by name past a wrong offset, or with no header known.
      for (const int32_t at : {offset, offset == 0 ? offset + 1 : 0, -1}) {
        // Nothing, a byte, less than the shortest, past a block of the library, whole.
        for (const int32_t size : {0, 1, 15, 65536 + 7, 100000}) {
          const BufferExtraction got = extractToBuffer(path, backslashes(name), size, at);
          EXPECT_EQ(got.result, kZipExtracted)
              << archive << " " << name << " " << at << " " << size;
          EXPECT_EQ(got.bytes, content.substr(0, static_cast<size_t>(size)))
              << archive << " " << name << " " << at << " " << size;
        }
      }
    }
  }
}

// Both entry points read the member alike and answer a failure alike; the file extraction
// leaves no target behind.
TEST_F(ZipFolder, FailuresAnswerWithAnErrorAndLeaveNoTarget) {
  const std::string deflated = folder_.at("deflated.zip");
  Bytes damaged = test::fileBytes(deflated);
  const int32_t readMe = localHeaders(damaged).at("docs/Read.Me");
  // Flips bytes 100 to 399 counted from the Read.Me local header, corrupting its deflated data
  // while the header before it stays readable.
  for (size_t i = 100; i < 400; ++i) damaged[static_cast<size_t>(readMe) + i] ^= 0x5A;
  const std::string damagedPath = test::writeBytes(folder_, "damaged.zip", damaged);
  // Cut inside the data of the member, the central directory lost.
  Bytes cutBytes = test::fileBytes(folder_.at("stored.zip"));
  const int32_t storedReadMe = localHeaders(cutBytes).at("docs/Read.Me");
  // Keeps 500 bytes from the stored Read.Me header on, so the member's data ends early and the
  // central directory after it is gone.
  cutBytes.resize(static_cast<size_t>(storedReadMe) + 500);
  const std::string cut = test::writeBytes(folder_, "cut.zip", cutBytes);
  const std::string notZip =
      test::writeBytes(folder_, "text.zip", test::textBytes("not an archive"));
  struct Case {
    const char* what;
    std::string archive;
    std::string member;
    int32_t offset;
    int32_t result;
  };
  // The encrypted case passes readMe, an offset taken from deflated.zip, so in encrypted.zip the
  // member has to be found by name before it is rejected.
  const Case cases[] = {
      {"a missing archive", folder_.at("missing.zip"), "FILE_ID.DIZ", 0, kZipCannotOpenArchive},
      {"a folder", folder_.path(), "FILE_ID.DIZ", 0, kZipCannotOpenArchive},
      {"not an archive", notZip, "FILE_ID.DIZ", 0, kZipCannotOpenArchive},
      {"a missing member", deflated, "docs\\Missing.txt", readMe, kZipNoSuchMember},
      {"a folder member", deflated, "docs", readMe, kZipNoSuchMember},
      {"damaged deflate data", damagedPath, "docs\\Read.Me", readMe, kZipBadData},
      {"data cut short", cut, "docs\\Read.Me", storedReadMe, kZipBadData},
      {"an encrypted member", folder_.at("encrypted.zip"), "FILE_ID.DIZ", readMe, kZipUnsupported},
      {"an old method", archiveFixture("Zip.shrink.zip"), "TECT.TXT", 0, kZipUnsupported},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(extractToBuffer(c.archive, c.member, 100000, c.offset).result, c.result) << c.what;
    EXPECT_EQ(
        extractFile()(c.archive.c_str(), c.member.c_str(), target().c_str(), 100000, c.offset),
        c.result)
        << c.what;
    // The same target path serves every case, so each failing call must also not leave a partly
    // written file behind.
    EXPECT_FALSE(fs::exists(target())) << c.what;
  }
  EXPECT_EQ(extractFile()(nullptr, "a", target().c_str(), 1, 0), kZipBadArgument);
  EXPECT_EQ(extractFile()(deflated.c_str(), nullptr, target().c_str(), 1, 0), kZipBadArgument);
  EXPECT_EQ(extractFile()(deflated.c_str(), "FILE_ID.DIZ", nullptr, 1, 0), kZipBadArgument);
  // An empty target name is refused like a null one.
  EXPECT_EQ(extractFile()(deflated.c_str(), "FILE_ID.DIZ", "", 1, 0), kZipBadArgument);
  EXPECT_EQ(extractFile()(deflated.c_str(), "FILE_ID.DIZ", target().c_str(), -1, 0),
            kZipBadArgument);
  EXPECT_FALSE(fs::exists(target()));
  // The bytes a cut member still holds come out when no more are asked for.
  EXPECT_EQ(extractToBuffer(cut, "docs\\Read.Me", 400, storedReadMe).bytes,
            files_.at("docs/Read.Me").substr(0, 400));

  // Passes header offset 0 for every call, so these cases differ only in the argument under test.
  const auto call = [](const char* archive, const char* member, char* buffer, int32_t size,
                       int32_t* written) {
    return extractToBufferProc()(archive, member, buffer, size, 0, written);
  };
  // Zeroed so the check after the bad-argument calls can see whether any byte was written into it.
  char buffer[8] = {};
  int32_t written = -1;
  EXPECT_EQ(call(nullptr, "FILE_ID.DIZ", buffer, 8, &written), kZipBadArgument);
  EXPECT_EQ(written, 0);
  EXPECT_EQ(call(deflated.c_str(), nullptr, buffer, 8, &written), kZipBadArgument);
  EXPECT_EQ(call(deflated.c_str(), "FILE_ID.DIZ", buffer, 8, nullptr), kZipBadArgument);
  EXPECT_EQ(call(deflated.c_str(), "FILE_ID.DIZ", nullptr, 8, &written), kZipBadArgument);
  // INT32_MIN is included because negating or widening it is where a size check can go wrong.
  for (const int32_t negative : {-1, INT32_MIN}) {
    EXPECT_EQ(call(deflated.c_str(), "FILE_ID.DIZ", buffer, negative, &written), kZipBadArgument);
  }
  EXPECT_EQ(std::string(buffer, 8), std::string(8, '\0')) << "nothing written on a bad argument";
  // No room at all still finds the member.
  written = -1;
  // A null buffer with size 0 is accepted and still looks the member up, which the missing-member
  // call after it shows by failing.
  EXPECT_EQ(call(deflated.c_str(), "FILE_ID.DIZ", nullptr, 0, &written), kZipExtracted);
  EXPECT_EQ(written, 0);
  EXPECT_EQ(call(deflated.c_str(), "docs\\Missing.txt", nullptr, 0, &written), kZipNoSuchMember);
}

// An archive cut anywhere gives each member whole or an error, never bytes it does not hold.
TEST_F(ZipFolder, ABufferFromAnArchiveCutAnywhereHoldsOnlyTheMember) {
  for (const std::string archive : {"deflated.zip", "stored.zip"}) {
    const Bytes whole = test::fileBytes(folder_.at(archive));
    const std::map<std::string, int32_t> offsets = localHeaders(whole);
    // stored.zip is far larger than deflated.zip, so it is cut every 211 bytes while the deflated
    // one is cut every 7.
    const size_t step = archive == "stored.zip" ? 211 : 7;
    for (size_t length = 0; length < whole.size(); length += step) {
      // Each length is written over the same cut.zip, which relies on the library reading the file
      // the path names at each call.
      const std::string path =
          test::writeBytes(folder_, "cut.zip", Bytes(whole.begin(), whole.begin() + length));
      for (const auto& [name, content] : files_) {
        for (const int32_t at : {offsets.at(name), -1}) {
          // Names are passed as stored, with "/"; the hint is either the member's own header or
          // -1.
          const BufferExtraction got = extractToBuffer(path, name, 100000, at);
          if (got.result == kZipExtracted) {
            EXPECT_EQ(got.bytes, content) << archive << " cut at " << length << ": " << name;
          }
        }
      }
    }
  }
}

// The catalogue lists a member without its empty, "." and ".." parts; it is found by that
// name.
TEST(VUnZip32, FindsAMemberStoredWithDotPartsByItsListedName) {
  ASSERT_NE(extractFile(), nullptr);
  test::TempFolder folder;
  const std::string path = test::writeBytes(
      folder, "dots.zip", test::buildZip({{}, {{"./docs//../notes.txt", 12}, {"../up.txt", 5}}}));
  const std::string target = folder.at("target.tmp");
  // The first name carries a leading "\\" and still matches the stored name without its empty, "."
  // and ".." parts.
  for (const auto& [member, size] : {std::pair{"\\docs\\notes.txt", 12}, std::pair{"up.txt", 5}}) {
    fs::remove(target);
    EXPECT_EQ(extractFile()(path.c_str(), member, target.c_str(), 100, -1), kZipExtracted)
        << member;
    EXPECT_EQ(test::contentOf(target), std::string(static_cast<size_t>(size), '\0')) << member;
  }
}

// The library keeps the last archive open between calls; what the path names at each call is
// what it reads, whether the file was rewritten in place, replaced or removed since.
TEST(VUnZip32, ReadsTheArchiveThePathNamesAtEachCall) {
  ASSERT_NE(extractFile(), nullptr);
  test::TempFolder folder;
  // Each step writes a different member size, so the size of the extracted file shows which
  // archive was read.
  const auto zipOf = [](uint32_t size) { return test::buildZip({{}, {{"notes.txt", size}}}); };
  const std::string path = folder.at("disk.zip");
  struct Step {
    const char* what;
    std::function<void()> change;
    int32_t result;
    uint32_t size;
  };
  const Step steps[] = {
      {"first read", [&] { test::writeBytes(folder, "disk.zip", zipOf(12)); }, kZipExtracted, 12},
      {"rewritten in place", [&] { test::writeBytes(folder, "disk.zip", zipOf(7)); }, kZipExtracted,
       7},
      {"replaced by another file",
       [&] { fs::rename(test::writeBytes(folder, "other.zip", zipOf(3)), path); }, kZipExtracted,
       3},
      {"removed", [&] { fs::remove(path); }, kZipCannotOpenArchive, 0},
      {"made again", [&] { test::writeBytes(folder, "disk.zip", zipOf(5)); }, kZipExtracted, 5},
  };
  const std::string target = folder.at("target.tmp");
  for (const Step& step : steps) {
    step.change();
    fs::remove(target);
    EXPECT_EQ(extractFile()(path.c_str(), "notes.txt", target.c_str(), 100, 0), step.result)
        << step.what;
    // On a failed open no target may appear; on success it must exist.
    EXPECT_EQ(fs::exists(target), step.result == kZipExtracted) << step.what;
    if (step.result == kZipExtracted) {
      EXPECT_EQ(test::contentOf(target), std::string(step.size, '\0')) << step.what;
    }
  }
}

TEST_F(ZipFolder, ReadsAMemberFromItsHeaderWhenTheCentralDirectoryIsLost) {
  Bytes zip = test::fileBytes(folder_.at("deflated.zip"));
  const int32_t offset = localHeaders(zip).at("FILE_ID.DIZ");
  // Keeps only 200 bytes past the FILE_ID.DIZ header, which drops the central directory, so only
  // the given header offset can lead to the member.
  zip.resize(static_cast<size_t>(offset) + 200);
  const std::string cut = test::writeBytes(folder_, "cut.zip", zip);
  // The lower-case name still matches the header's FILE_ID.DIZ.
  ASSERT_EQ(extractFile()(cut.c_str(), "file_id.diz", target().c_str(), 1000, offset),
            kZipExtracted);
  EXPECT_EQ(test::contentOf(target()), files_.at("FILE_ID.DIZ"));
}

TEST_F(ZipFolder, WritesAtMostMaxBytes) {
  const std::string path = folder_.at("deflated.zip");
  const int32_t offset = localHeaders(test::fileBytes(path)).at("docs/Read.Me");
  // 0 still creates the target, empty; 65536 + 7 reaches past the first 65536 bytes of output.
  for (const int32_t maxBytes : {0, 1, 100, 65536 + 7}) {
    fs::remove(target());
    ASSERT_EQ(extractFile()(path.c_str(), "docs\\Read.Me", target().c_str(), maxBytes, offset),
              kZipExtracted);
    EXPECT_EQ(test::contentOf(target()),
              files_.at("docs/Read.Me").substr(0, static_cast<size_t>(maxBytes)));
  }
}

TEST_F(ZipFolder, NeverWritesThroughAnExistingFileOrLink) {
  const std::string deflated = folder_.at("deflated.zip");
  const std::string victim = test::writeBytes(folder_, "victim.txt", test::textBytes("keep"));
  // target() is made a symbolic link to victim, so writing through the link would change victim.
  fs::create_symlink(victim, target());
  EXPECT_EQ(extractFile()(deflated.c_str(), "FILE_ID.DIZ", target().c_str(), 100, -1),
            kZipCannotWrite);
  EXPECT_EQ(extractFile()(deflated.c_str(), "FILE_ID.DIZ", victim.c_str(), 100, -1),
            kZipCannotWrite);
  // Both refusals must leave the file the link points to untouched.
  EXPECT_EQ(test::contentOf(victim), "keep");
}

TEST(VUnZip32, OldCompressionMethodsAnswerUnsupported) {
  ASSERT_NE(extractFile(), nullptr);
  test::TempFolder folder;
  const std::string target = folder.at("target.tmp");
  struct Case {
    const char* archive;
    const char* member;
    int32_t offset;
  };
  const Case cases[] = {
      {"Zip.shrink.zip", "TECT.TXT", 0},
      {"Zip.reduce1.zip", "TEST.EXE", 5429},
      {"Zip.reduce4.zip", "TEST.EXE", 5429},
      {"Zip.implode.zip", "EXE\\TEST.EXE", 0},
  };
  // Each fixture holds a member packed with an old method; the call must refuse it and create no
  // target.
  for (const Case& c : cases) {
    EXPECT_EQ(extractFile()(archiveFixture(c.archive).c_str(), c.member, target.c_str(), 100000,
                            c.offset),
              kZipUnsupported)
        << c.archive;
    EXPECT_FALSE(fs::exists(target)) << c.archive;
  }
  // The stored member beside them comes out whole.
  ASSERT_EQ(extractFile()(archiveFixture("Zip.shrink.zip").c_str(), "TEST.JPG", target.c_str(),
                          100000, 30605),
            kZipExtracted);
  EXPECT_EQ(fs::file_size(target), 40372u);
}

}  // namespace
}  // namespace vellomar
