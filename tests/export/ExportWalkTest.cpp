#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/api/UApi.h"
#include "engine/api/UApiSearch.h"
#include "export/UExport.h"
#include "export/UExportWalk.h"
#include "foundation/UExceptions.h"
#include "tests/export/ExportCatalogue.h"
#include "tests/export/ExportRun.h"
#include "tests/support/FileSizeLimit.h"

namespace vellomar {
namespace {

using testing::capturedOutput;

constexpr std::string_view kTemplate =
    "Vellomar Export Format\n"
    "<<on disk begin>>\n[<<diskname>><<crlf>>\n"
    "<<on folder begin>>\n<<pathtofolder>><<foldername>> <<filesinfolder>><<crlf>>\n"
    "<<on file>>\n<<filename>>|<<filesize>>|<<filedate>>|<<filetime>><<crlf>>\n"
    "<<on folder end>>\n-<<crlf>>\n"
    "<<on disk end>>\n]<<crlf>>\n"
    "<<on database end>>\n<<numberofdisks>> disks<<crlf>>\n";

// Each event written on the walk's own thread as it comes: the export the walk beside the
// writing must match.
class InTurnWalk : public TWalkSink {
 public:
  explicit InTurnWalk(TDBaseExport& e) : e_(e) {}

  void databaseBegin(const TDatabaseData& database) override { ExportDBaseBegin(e_, database); }
  void databaseEnd() override { ExportDBaseEnd(e_); }
  void diskBegin(const TDiskData& disk) override { ExportDiskBegin(e_, disk); }
  void diskEnd() override { ExportDiskEnd(e_); }
  void folderBegin(const TFolderData& folder) override { ExportFolderBegin(e_, folder); }
  void folderEnd() override { ExportFolderEnd(e_); }
  void file(const TOneFile& line) override { ExportAddFile(e_, line); }

 private:
  TDBaseExport& e_;
};

std::vector<testing::FileSpec> manyFiles(const char* stem, int count) {
  std::vector<testing::FileSpec> files;
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "%s%05d.txt", stem, (i * 7919) % count);
    DateTimeParts when{};
    when.year = static_cast<uint16_t>(1990 + i % 30);
    when.month = static_cast<uint16_t>(1 + i % 12);
    when.day = static_cast<uint16_t>(1 + i % 28);
    when.hour = static_cast<uint16_t>(i % 24);
    when.minute = static_cast<uint16_t>(i % 60);
    files.push_back(
        {name, static_cast<uint64_t>(i) * 977, static_cast<int32_t>(EncodeDosDateTime(when))});
  }
  return files;
}

// Two disks whose folders hold from none to more files than a batch, so that batches end
// inside a disk and between disks.
class ExportWalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::fixedDisplay();
    for (const char* disk : {"First", "Second"}) {
      TDirCollection& root = cat_.newDisk(disk);
      cat_.setFiles(root, manyFiles("root", 300));
      TDirCollection& big = testing::TestCatalogue::addFolder(root, "big");
      cat_.setFiles(big, manyFiles("big", 6000));
      cat_.setFiles(testing::TestCatalogue::addFolder(big, "inner"), manyFiles("in", 3000));
      testing::TestCatalogue::addFolder(root, "empty");
      cat_.saveDisk();
    }
    ApiSelectKey(&cat_.handle, true, 0);
    ApiSelectKey(&cat_.handle, true, 1);
    LoadExportFormatText(e_, kTemplate, &cat_.handle);
  }

  testing::TestCatalogue cat_;
  TDBaseExport e_;
};

TEST_F(ExportWalkTest, WritesWhatTheEventsInTurnWrite) {
  const std::string inTurn = capturedOutput(e_, [&] {
    InTurnWalk walk(e_);
    ApiWalkDisks(&cat_.handle, 2, 2, walk);
  });
  const int32_t filesInTurn = e_.FilesWritten.get();
  LoadExportFormatText(e_, kTemplate, &cat_.handle);
  const std::string beside = testing::walkExport(e_, &cat_.handle, 2);
  // Each disk: the root's files and two folders, the big folder's files and one folder, the
  // inner folder's files.
  EXPECT_EQ(filesInTurn, 2 * (302 + 6001 + 3000));
  EXPECT_EQ(e_.FilesWritten.get(), filesInTurn);
  EXPECT_EQ(e_.BytesWritten.get(), beside.size());
  ASSERT_EQ(beside.size(), inTurn.size());
  EXPECT_TRUE(beside == inTurn);
  EXPECT_TRUE(beside.ends_with("]\r\n2 disks\r\n"));
}

// A write that fails while the walk goes on stops the walk with the output's error, and
// nothing waits for ever.
TEST_F(ExportWalkTest, AFailedWriteIsRaisedFromTheWalk) {
  vellomar::test::TempFolder folder{"export"};
  OpenExportOutput(e_, folder.at("out.txt"));
  {
    const vellomar::test::FileSizeLimit limit(128 * 1024);
    TExportWalk walk(e_, nullptr);
    EXPECT_THROW(ApiWalkDisks(&cat_.handle, 2, 2, walk), EKstvFatalException);
  }
  EXPECT_LT(e_.FilesWritten.get(), 2 * 9303);
}

// An export that fails, in the walk or in its last write at the close, leaves the file it was to
// replace as it was, or none, and nothing of its own: on a full disk no part of an export stays.
TEST_F(ExportWalkTest, AFailedExportLeavesTheFileItWasToReplace) {
  for (const bool earlierFile : {false, true}) {
    for (const bool failsAtClose : {false, true}) {
      vellomar::test::TempFolder folder{"export"};
      const std::string out = folder.at("out.txt");
      if (earlierFile) folder.file("out.txt", "earlier export");
      LoadExportFormatText(e_, kTemplate, &cat_.handle);
      OpenExportOutput(e_, out);
      {
        // The end alone is gathered until the close; the walk writes past the limit at once.
        const vellomar::test::FileSizeLimit limit(failsAtClose ? 4 : 128 * 1024);
        try {
          if (failsAtClose) {
            ExportDBaseEnd(e_);
          } else {
            TExportWalk walk(e_, nullptr);
            ApiWalkDisks(&cat_.handle, 2, 2, walk);
          }
          CloseExportOutput(e_);
          ADD_FAILURE() << "the export should fail";
        } catch (const EKstvFatalException& failure) {
          EXPECT_STREQ(failure.what(), "File writing error.");
          AbandonExportOutput(e_);
        }
      }
      std::vector<std::string> names;
      for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        names.push_back(entry.path().filename().string());
      }
      const std::string what = std::to_string(earlierFile) + std::to_string(failsAtClose);
      EXPECT_EQ(names,
                earlierFile ? std::vector<std::string>{"out.txt"} : std::vector<std::string>{})
          << what;
      if (earlierFile) {
        EXPECT_TRUE(vellomar::test::contentOf(out) == "earlier export") << what;
      }
    }
  }
}

// A walk stopped from its progress still writes the folders it handed over, then the end.
TEST_F(ExportWalkTest, AStoppedWalkWritesWhatItWalked) {
  int calls = 0;
  const std::string out = capturedOutput(e_, [&] {
    TExportWalk walk(e_, [&calls](bool& abort) {
      if (++calls == 50) abort = true;
    });
    ApiWalkDisks(&cat_.handle, 2, 2, walk);
  });
  EXPECT_GE(calls, 50);
  EXPECT_GT(e_.FilesWritten.get(), 4000);
  EXPECT_LT(e_.FilesWritten.get(), 9303);
  EXPECT_TRUE(out.ends_with("]\r\n2 disks\r\n"));
}

}  // namespace
}  // namespace vellomar
