/*
 * Tests that scanning a temporary folder as a disk stores a description taken from each file's
 * content, carries descriptions over on a rescan, and stops the scan when a filter module fails to
 * load. The fixture creates and opens a fresh database in SetUp. scan() builds a tree from the
 * folder, optionally against a previous tree. descsOf() loads the root's file list and reads each
 * stored description back from the database, so each test checks what a real scan wrote.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/UDBase.h"
#include "engine/UDescriptions.h"
#include "engine/UEngineMain.h"
#include "engine/UFileLists.h"
#include "foundation/UExceptions.h"
#include "platform/PPaths.h"
#include "tests/engine/DescImportFixtures.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WordFixtures.h"

namespace vellomar {
namespace {

using test::CallbackRecorder;
using test::TempFolder;

struct StoredDesc {
  int32_t Offset = 0;
  uint16_t Attr = 0;
  std::string Text;
};

// A folder scanned as a disk into a database, as often as a test asks.
class ScanDescriptions : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::optional<std::string> system = toSystemPath(disk.path());
    // Without a drive-based path the scan cannot run, so the test is skipped rather than failed.
    if (!system) GTEST_SKIP() << "no drive holds the temporary folder";
    path = *system;
    ASSERT_TRUE(CreateDBaseFile(db, dbFolder.at("scan.kvd")));
    OpenDBaseFile(db, dbFolder.at("scan.kvd"), false);
    db.LocalOptions.SimulateDiskInfo = false;
  }

  // Passing the tree of an earlier scan lets the scan reuse its file list and descriptions. EXPECT
  // rather than ASSERT lets the tree be returned even when the scan reports failure.
  std::unique_ptr<TTreeStruct> scan(TTreeStruct* previous = nullptr) {
    auto tree = TreeStructInit(db, false);
    EXPECT_TRUE(ScanDiskToTree(*tree, previous, db.LocalOptions, path, "Disk", ""));
    return tree;
  }

  // The descriptions of the root's files by name.
  std::map<std::string, StoredDesc> descsOf(TTreeStruct& tree) {
    // The file list is loaded for the current folder, so it is pointed at the root first.
    tree.CurDir = tree.Root.get();
    LoadFileCol(tree, 2);
    std::map<std::string, StoredDesc> descs;
    for (const TOneFile* line : tree.FileCol->Items()) {
      // The key joins name and extension so it equals the file's full name, e.g. "ReadMe" and
      // ".TXT" give "ReadMe.TXT".
      StoredDesc& desc = descs[line->Name.str() + std::string(line->Data.Ext.view())];
      desc.Offset = line->Data.DescOffset;
      desc.Attr = line->Data.Attr;
      // An offset of 0 means the file has no description, so nothing is read and Text stays empty.
      if (desc.Offset != 0) {
        EXPECT_TRUE(ReadFullDesc(db, desc.Offset, desc.Text));
      }
    }
    return descs;
  }

  TempFolder disk{"descdisk"};
  TempFolder dbFolder{"descdb"};
  std::string path;
  TDBase db;
};

std::string asText(const std::vector<uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// Pads with NULs, then cuts to the given length, so the field is always exactly that long:
// ("Song", 30) gives "Song" followed by 26 NULs.
std::string id3v1Field(const std::string& text, size_t length) {
  return (text + std::string(length, '\0')).substr(0, length);
}

// Each case pairs a file's content with the text expected from the default table; the
// 600-character HTML paragraph comes back cut to 500 characters, and a name matching no mask gets
// no description at all.
TEST_F(ScanDescriptions, TheDefaultSettingsStoreTheTextOfEveryKindOfFile) {
  const std::string mp3 = std::string("\xFF\xFB\x90\x00") + std::string(400, '\x55') + "TAG" +
                          id3v1Field("Song", 30) + id3v1Field("Band", 30) +
                          id3v1Field("Album", 30) + "1999" + id3v1Field("Nice", 30) + "\x11";
  struct Case {
    const char* name;
    std::string content;
    std::string text;
  };
  const Case cases[] = {
      {"ReadMe.TXT", "Plain\ttext\r\n", "Plain text\r\n"},
      {"page.html", "<html><title>Report</title><body><p>Hello</p></body></html>",
       "Report\r\n\r\nHello"},
      {"long.htm", "<p>" + std::string(600, 'w') + "</p>", std::string(500, 'w')},
      {"note.rtf", R"({\rtf1\ansi Hello {\b bold}\b0  world\par Next})",
       "Hello bold world\r\nNext"},
      {"song.mp3", mp3,
       "Title: Song\r\nArtist: Band\r\nAlbum: Album\r\nYear: 1999\r\nComment: Nice"},
      {"letter.doc", asText(test::word97Document({{"Hello world\rSecond paragraph\r"}})),
       "Hello world\r\nSecond paragraph"},
      {"memo.wri", asText(test::writeDocument("First line\r\nLast line\r\n")),
       "First line\r\nLast line"},
      {"other.bin", "no mask", ""},
  };
  for (const Case& c : cases) disk.file(c.name, c.content);
  const std::map<std::string, StoredDesc> descs = descsOf(*scan());
  for (const Case& c : cases) {
    ASSERT_TRUE(descs.contains(c.name)) << c.name;
    EXPECT_EQ(descs.at(c.name).Text, c.text) << c.name;
  }
  // Only a file with no description keeps an offset of 0.
  EXPECT_EQ(descs.at("other.bin").Offset, 0);
}

TEST_F(ScanDescriptions, ARescanCarriesDescriptionsOverUnlessAlwaysRecreated) {
  disk.file("a.txt", "imported text");
  disk.file("b.txt", "imported too");
  const std::unique_ptr<TTreeStruct> first = scan();
  const std::map<std::string, StoredDesc> before = descsOf(*first);
  // The second item of the list, which the test then expects to be b.txt, gets a description
  // written by the user.
  int32_t entry = first->FileCol->ItemAt(1)->EntryOffset;
  ASSERT_TRUE(WriteDesc(db, entry, "written by the user"));

  // The stream size is taken before the rescan so that any description or file list written by it
  // would show up as growth.
  const uint32_t size = db.Stream.GetSize();
  const std::unique_ptr<TTreeStruct> second = scan(first.get());
  EXPECT_EQ(db.Stream.GetSize(), size) << "no new description, the file list shared";
  std::map<std::string, StoredDesc> after = descsOf(*second);
  EXPECT_EQ(after["a.txt"].Offset, before.at("a.txt").Offset);
  EXPECT_EQ(after["b.txt"].Text, "written by the user");

  // With recreation forced, a.txt is imported again at a new offset, while b.txt keeps the user's
  // text and the user-description attribute.
  db.LocalOptions.AlwaysCreateDesc = true;
  after = descsOf(*scan(second.get()));
  EXPECT_NE(after["a.txt"].Offset, before.at("a.txt").Offset) << "imported again";
  EXPECT_EQ(after["a.txt"].Text, "imported text");
  EXPECT_EQ(after["b.txt"].Text, "written by the user");
  EXPECT_EQ(after["b.txt"].Attr & kAttrUserDesc, kAttrUserDesc);
}

TEST_F(ScanDescriptions, AModuleThatCannotBeLoadedEndsTheScanAfterReleasingTheOthers) {
  test::ProgramFolderAt folder(test::filterDoubleFolder());
  // The table holds mask, number and module triples separated by bars; the second module is the
  // one expected to be missing.
  db.LocalOptions.DescFileTable = "*.a|500|fewer|*.b|500|absent|*.c|500|refuse|";
  disk.file("x.a", "text");
  CallbackRecorder recorder;
  auto tree = TreeStructInit(db, false);
  // The scan is expected to throw, so reaching the next line is itself a failure.
  try {
    ScanDiskToTree(*tree, nullptr, db.LocalOptions, path, "Disk", "");
    ADD_FAILURE() << "the scan went on";
  } catch (const EKstvNormalException& e) {
    EXPECT_STREQ(e.what(), "The library absent.k32 cannot be open.");
  }
  // The recorder shows the module loaded before the failure was released, and every module handle
  // is left null.
  const std::vector<std::string>& messages = CallbackRecorder::messages();
  EXPECT_NE(std::find(messages.begin(), messages.end(), "Releasing library fewer.k32"),
            messages.end());
  for (const TFilterModule* module : tree->FilterModules.Items()) {
    EXPECT_EQ(module->Handle, nullptr) << module->Name.str();
  }
  ASSERT_NE(tree->Root, nullptr);
  // The root exists but holds no files, since the scan stopped before the file pass.
  EXPECT_EQ(tree->Root->Count(), 0);
}

}  // namespace
}  // namespace vellomar
