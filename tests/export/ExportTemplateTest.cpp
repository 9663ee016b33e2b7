/*
 * Tests export templates: the loader (LoadExportFormat and LoadExportFormatText) parses header
 * keywords and sections into a TDBaseExport. ExpandExportSection and FilterExportValue are then
 * exercised directly, or whole runs go through the Export* event calls or the engine walk, with
 * the output captured. They cover template size limits under a capped address space, delimiters,
 * one-pass substitution, character filters, escapes, columns, and the order and format of file
 * values. Some tests change the global FormatOptions, DateOrder or display locale, and each such
 * test resets them at its end.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/api/UApi.h"
#include "engine/api/UApiGlobals.h"
#include "export/UExport.h"
#include "tests/export/ExportCatalogue.h"
#include "tests/export/ExportRun.h"
#include "tests/support/ChildAnswer.h"
#include "tests/support/Sanitizers.h"
#include "tests/support/TempFolder.h"

namespace vellomar {
namespace {

using testing::capturedOutput;
using testing::walkExport;

// The marker line that makes a template valid.
constexpr std::string_view kHeader = "Vellomar Export Format\r\n";

// What body answers in a child process given room bytes of address space beyond what it holds
// already: a run that would take more fails there, not here.
std::string inLimitedMemory(size_t room, const std::function<std::string()>& body) {
  return vellomar::test::childAnswer([&] {
    // The first figure in statm is the process's current total size in pages.
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0;
    statm >> pages;
    // The cap is the current size plus room, so only the memory the body takes afterwards counts
    // against it.
    const rlimit limit{pages * static_cast<size_t>(::sysconf(_SC_PAGESIZE)) + room, RLIM_INFINITY};
    // Without the cap the test would prove nothing, so the answer changes and the comparison
    // fails.
    if (::setrlimit(RLIMIT_AS, &limit) != 0) return std::string("no limit");
    try {
      return body();
    } catch (const std::exception& failure) {
      // An allocation failure under the cap comes back as text rather than ending the child
      // process.
      return std::string("raised: ") + failure.what();
    }
  });
}

// A template stays in memory through a run: one of millions of lines is refused unread, with a
// message that says why, and one at the size limit runs in little memory, though each of its
// file sections writes many times as much as the room given.
TEST(ExportTemplate, AHugeTemplateIsRefusedAndOneAtTheLimitRunsInLittleMemory) {
#ifdef VELLOMAR_ASAN
  // The sanitizer's reserved address space would already exceed the cap set in the child.
  GTEST_SKIP() << "the address sanitizer reserves far more address space than any limit here";
#endif
  testing::fixedDisplay();
  vellomar::test::TempFolder folder{"templates"};
  const std::string line = "<<filename>>\n";
  const std::string head = "Vellomar Export Format\n<<on file>>\n";
  {
    std::ofstream huge(folder.at("huge.vefd"), std::ios::binary);
    huge << head;
    // 3,000,000 lines of 17 bytes each, about 51 million bytes, which the message reports as 48.6
    // MB.
    for (int i = 0; i < 3'000'000; ++i) huge << "<td>" << line;
  }
  std::string atLimit = head;
  while (atLimit.size() + line.size() <= kMaxExportTemplateSize) atLimit += line;
  folder.file("limit.vefd", atLimit);
  const size_t lines = (atLimit.size() - head.size()) / line.size();
  // Each line writes the longest name there is.
  TOneFile entry;
  entry.Name = ShortString(std::string(ShortString::kMaxLength, 'n'));
  entry.Data.Ext = ExtensionString(".txt");
  // Each line writes the full name plus ".txt".
  const size_t nameLength = ShortString::kMaxLength + 4;
  // 96 MiB of room, less than the output of the run, which is lines × nameLength bytes.
  const std::string answer = inLimitedMemory(size_t{96} << 20, [&] {
    TDBaseExport e;
    std::string refusal = "loaded";
    try {
      LoadExportFormat(e, folder.at("huge.vefd"), nullptr);
    } catch (const EKstvNormalException& failure) {
      refusal = failure.what();
    }
    // The huge template was refused, and e still loads the one at the limit.
    LoadExportFormat(e, folder.at("limit.vefd"), nullptr);
    OpenExportOutput(e, folder.at("out.txt"));
    ExportFoundFile(e, TDiskData{}, TFolderData{}, entry);
    CloseExportOutput(e);
    return refusal + "|" + std::to_string(std::filesystem::file_size(folder.at("out.txt")));
  });
  EXPECT_EQ(answer,
            "This export template is too large (48.6 MB); a template can hold at most 4.00 MB.|" +
                std::to_string(lines * nameLength));
}

// A section that writes many blocks goes out whole and in order, escaped or not.
TEST(ExportTemplate, ASectionOfManyBlocksGoesOutWhole) {
  testing::fixedDisplay();
  struct Case {
    const char* escape;
    const char* name;
    const char* written;  // by each line of the section
  };
  const Case cases[] = {
      {"", "a,b<c", "a,b<c|"},
      {"escape html", "a,b<c", "a,b&lt;c|"},
      {"escape csv", "a,b<c", "\"a,b<c\"|"},
  };
  // 40000 lines make a section output far larger than one write block.
  constexpr int kLines = 40000;
  for (const Case& c : cases) {
    std::string text = std::string(kHeader) + c.escape + "\n<<on file>>\n";
    for (int i = 0; i < kLines; ++i) text += "<<filename>>|\n";
    TDBaseExport e;
    LoadExportFormatText(e, text, nullptr);
    TOneFile entry;
    entry.Name = c.name;
    const std::string out =
        capturedOutput(e, [&] { ExportFoundFile(e, TDiskData{}, TFolderData{}, entry); });
    std::string expected;
    for (int i = 0; i < kLines; ++i) expected += c.written;
    // Compared with == so that a failure prints sizes instead of megabytes of text.
    EXPECT_TRUE(out == expected) << c.escape << ": " << out.size() << " bytes";
    // BytesWritten must count exactly the bytes that went out.
    EXPECT_EQ(e.BytesWritten.get(), expected.size()) << c.escape;
  }
}

TEST(ExportTemplate, HeaderKeywordsCommentsAndSections) {
  TDBaseExport e;
  LoadExportFormatText(e,
                       "// A comment line: vellomar export format is not read here\n"
                       "  VELLOMAR Export Format 5  \r\n"
                       "MaxDescLines = 2\n"
                       "maxdescsize: 40\r"
                       "FileColumns=3 // three columns\n"
                       "DefaultExt = HTM\n"
                       "FileFilter = Pages (*.htm)|*.htm\n"
                       "ExcludeChars = #%\n"
                       "ExcludeChars = $\n"
                       "ReplaceChar = x\n"
                       "ReplaceChar = ab\n"
                       "<<ON FILE>>\n"
                       "first   \n"
                       "  second\n"
                       "third // not output\n"
                       "<<on disk end>> // a marker with a comment is text\n"
                       "<<on folder end>>\n"
                       "// skipped\n"
                       "end",
                       nullptr);
  EXPECT_TRUE(e.Valid);
  EXPECT_EQ(e.MaxDescLines, 2);
  EXPECT_EQ(e.MaxDescSize, 40);
  EXPECT_EQ(e.FileColumns, 3);
  EXPECT_EQ(e.DefaultExt, "HTM");
  EXPECT_EQ(e.FileFilter, "Pages (*.htm)|*.htm");
  EXPECT_EQ(e.ExcludeChars, "#%$");
  // Two ReplaceChar lines give two rules joined by one space.
  EXPECT_EQ(e.ReplaceChars, "x ab");
  // Lines of a section join without a break; a marker with a comment is text of the section.
  EXPECT_EQ(e.Sections[kSecFile - 1], "first  secondthird <<on disk end>> ");
  EXPECT_EQ(e.Sections[kSecDiskEnd - 1], "");
  EXPECT_EQ(e.Sections[kSecFolderEnd - 1], "end");
}

TEST(ExportTemplate, Validity) {
  const struct {
    const char* text;
    bool valid;
  } cases[] = {
      {"", false},
      {"A template\nwithout its marker\n", false},
      {"first line\nthis is a vellomar export format file\n", true},
      {"// vellomar export format\n", false},
      {"Header\n<<on file>>\nVellomar Export Format\n", false},
  };
  for (const auto& c : cases) {
    TDBaseExport e;
    LoadExportFormatText(e, c.text, nullptr);
    EXPECT_EQ(e.Valid, c.valid) << c.text;
  }
  TDBaseExport e;
  // 29 bytes with a NUL after "Header", so the marker that follows is never seen.
  LoadExportFormatText(e, std::string_view("Header\0Vellomar Export Format", 29), nullptr);
  EXPECT_FALSE(e.Valid) << "the text ends at its first NUL";
}

TEST(ExportTemplate, NumbersThatAreNoNumbersFallBack) {
  TDBaseExport e;
  LoadExportFormatText(e, "maxdesclines = some\nmaxdescsize = 1e3\nfilecolumns = many\n", nullptr);
  // Text that is not a whole number leaves the defaults, 0 for the description limits and 1 for
  // FileColumns.
  EXPECT_EQ(e.MaxDescLines, 0);
  EXPECT_EQ(e.MaxDescSize, 0);
  EXPECT_EQ(e.FileColumns, 1);
}

TEST(ExportTemplate, MarkersFollowTheDelimitersInForce) {
  TDBaseExport e;
  LoadExportFormatText(e,
                       "Vellomar Export Format\n"
                       "IdentifierBegin = [\n"
                       "IdentifierEnd = ]\n"
                       "<<on database begin>>\n"
                       "[On File]\n"
                       "[FileName]<<filename>>[crlf]\n",
                       nullptr);
  EXPECT_EQ(e.IdentifierBegin, "[");
  EXPECT_EQ(e.IdentifierEnd, "]");
  // The old-style marker came before any section under the new delimiters, so the database-begin
  // section stays empty.
  EXPECT_EQ(e.Sections[kSecDatabaseBegin - 1], "");
  e.setValue(kVarFileName, "x.txt");
  // [FileName] is replaced and [crlf] becomes CR LF, while <<filename>> is now plain text.
  EXPECT_EQ(ExpandExportSection(e, kSecFile), "x.txt<<filename>>\r\n");
}

TEST(ExportTemplate, SubstitutionIsOnePassOverTheSection) {
  TDBaseExport e;
  LoadExportFormatText(e,
                       "Vellomar Export Format\n"
                       "<<on file>>\n"
                       "<<databasename>>|<<FileName>>|<<Tab>>|<<crlf>><<unknown>><<space\n",
                       nullptr);
  // Values that look like identifiers stay as they are, before or after their variable.
  e.setValue(kVarDatabaseName, "<<filename>>");
  e.setValue(kVarFileName, "a<<crlf>>b<<databasename>>");
  EXPECT_EQ(ExpandExportSection(e, kSecFile),
            "<<filename>>|a<<crlf>>b<<databasename>>|\t|\r\n<<unknown>><<space");
}

TEST(ExportTemplate, AnEmptyClosingTextTakesTheLongestName) {
  TDBaseExport e;
  LoadExportFormatText(e, "IdentifierEnd =\n<<on file\n<<files <<filesinfolder <<file\n", nullptr);
  e.setValue(kVarFiles, "F");
  e.setValue(kVarFilesInFolder, "FIF");
  EXPECT_EQ(ExpandExportSection(e, kSecFile), "F FIF <<file");
}

TEST(ExportTemplate, CharacterFilter) {
  TDBaseExport e;
  LoadExportFormatText(e,
                       "excludechars = #\n"
                       "replacechar = ab\n"
                       "replacechar = bc\n"
                       "replacechar = x\n"
                       "replacechar = <‹\n"
                       "replacechar = é\n",
                       nullptr);
  // Every character gives one character out. The excluded '#' becomes a space, 'a' ends as 'c'
  // through the rules ab and bc, '<' becomes '‹', and x and é, rules with no target, become
  // spaces.
  EXPECT_EQ(FilterExportValue(e, "a#b<x>é"), "c c‹ > ");
  TDBaseExport none;
  // A default export has no rules, so the value passes through unchanged.
  EXPECT_EQ(FilterExportValue(none, "a#b"), "a#b");
}

TEST(ExportTemplate, ConstantVariablesInCharacterLists) {
  TDBaseExport e;
  LoadExportFormatText(e,
                       "ExcludeChars = <<tab>><<CRLF>>\n"
                       "IdentifierBegin = [\nIdentifierEnd = ]\n"
                       "ReplaceChar = [space]_\n",
                       nullptr);
  // Tab, CR and LF are excluded, which turns them into spaces, and [space]_ then turns every space
  // into '_'. The literal <<tab>> is not expanded in values.
  EXPECT_EQ(FilterExportValue(e, "a\tb\r\nc d<<tab>>"), "a_b__c_d<<tab>>");
}

// Bytes that form no UTF-8 character are read as CP1252, in values and in the template's text.
TEST(ExportTemplate, ValuesAndTemplateTextAreUtf8) {
  TDBaseExport e;
  LoadExportFormatText(e, "<<on file>>\n\x80 <<filename>>\n", nullptr);
  // 0xE9 alone is no UTF-8 character and is read as CP1252 é, while the two-byte é passes as it
  // is.
  e.setValue(kVarFileName, FilterExportValue(e, "caf\xe9 \xc3\xa9"));
  // The template's lone 0x80 becomes €, as CP1252 reads it.
  EXPECT_EQ(ExpandExportSection(e, kSecFile), "\u20ac caf\u00e9 \u00e9");
}

// Each escape over the same section; the constant variables stay template text.
TEST(ExportTemplate, EscapedValues) {
  const struct {
    const char* header;
    const char* expected;
  } cases[] = {
      {"", "<b>;a\"b;<<x;\r\n|c&d\t"},
      {"Escape = html", "&lt;b&gt;;a&quot;b;&lt;&lt;x;\r\n|c&amp;d\t"},
      {"escape HTML", "&lt;b&gt;;a&quot;b;&lt;&lt;x;\r\n|c&amp;d\t"},
      {"Escape = csv ;", "<b>;\"a\"\"b;<<x;\r\n\"|c&d\t"},
      {"escape: csv", "<b>;\"a\"\"b;<<x;\r\n\"|c&d\t"},
      {"Escape = csv &", "<b>;\"a\"\"b;<<x;\r\n\"|\"c&d\"\t"},
      {"Escape = text", "<b>;a\"b;<<x;\r\n|c&d\t"},
  };
  for (const auto& c : cases) {
    TDBaseExport e;
    LoadExportFormatText(e,
                         std::string(c.header) +
                             "\n<<on file>>\n<<filename>>;<<diskname>><<foldername>>|"
                             "<<shortdesc>><<tab>>\n",
                         nullptr);
    e.setValue(kVarFileName, "<b>");
    e.setValue(kVarDiskName, "a\"b;<<x;");
    e.setValue(kVarFolderName, "\r\n");
    e.setValue(kVarShortDesc, "c&d");
    EXPECT_EQ(ExpandExportSection(e, kSecFile), c.expected) << c.header;
  }
}

// The sections of a folder's files in columns, each written as a letter.
std::string columnsOf(int32_t fileColumns, int files) {
  TDBaseExport e;
  LoadExportFormatText(e,
                       "FileColumns = " + std::to_string(fileColumns) +
                           "\n<<on folder begin>>\n{\n<<on first column begin>>\nF\n"
                           "<<on each column begin>>\n(\n<<on file>>\n<<filename>>\n"
                           "<<on each column end>>\n)\n<<on last column end>>\nL\n"
                           "<<on folder end>>\n}\n",
                       nullptr);
  return capturedOutput(e, [&] {
    ExportFolderBegin(e, TFolderData{});
    for (int i = 0; i < files; ++i) {
      TOneFile file;
      file.Name = ShortString(std::string(1, static_cast<char>('a' + i)));
      ExportAddFile(e, file);
    }
    ExportFolderEnd(e);
  });
}

TEST(ExportTemplate, FilesInColumns) {
  testing::fixedDisplay();
  const struct {
    int32_t columns;
    int files;
    const char* written;
  } cases[] = {
      {3, 7, "{F(abc)(def)(g)L}"},
      {1, 3, "{F(abc)L}"},
      {0, 3, "{F(abc)L}"},
      {-5, 2, "{F(ab)L}"},
      {2147483647, 3, "{F(a)(b)(c)L}"},
      {4, 0, "{}"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(columnsOf(c.columns, c.files), c.written) << c.columns << " columns";
  }
}

// A folder's lines carry its own values, also where a line is longer than a whole output block.
TEST(ExportTemplate, FileLinesTakeTheirFoldersValues) {
  // Each line is longer than an output block and must still carry its own folder's name.
  const std::string wide(100000, 'x');
  TDBaseExport e;
  LoadExportFormatText(e, "<<on file>>\n<<foldername>>:<<filename>>|" + wide + "<<crlf>>\n",
                       nullptr);
  const std::string out = capturedOutput(e, [&] {
    for (const auto& [folder, files] : {std::pair{"A", "ab"}, std::pair{"B", "c"}}) {
      TFolderData data;
      data.Name = folder;
      ExportFolderBegin(e, data);
      for (const char* name = files; *name != '\0'; ++name) {
        TOneFile file;
        file.Name = ShortString(std::string(1, *name));
        ExportAddFile(e, file);
      }
      ExportFolderEnd(e);
    }
  });
  EXPECT_EQ(out, "A:a|" + wide + "\r\nA:b|" + wide + "\r\nB:c|" + wide + "\r\n");
}

TEST(ExportTemplate, ValuesLiveFromTheirBeginEventAndConstantsStay) {
  testing::fixedDisplay();
  TDBaseExport e;
  LoadExportFormatText(e,
                       "<<on database begin>>\n[<<diskname>><<tab>><<space>>]\n"
                       "<<on disk begin>>\n<<diskname>>:<<diskfreepercent>>:<<disksizekb>>;\n"
                       "<<on database end>>\n<<databasename>>/<<diskname>><<crlf>>\n",
                       nullptr);
  const std::string out = capturedOutput(e, [&] {
    ExportDBaseBegin(e, {"data.kvd", "/x/", 2});
    TDiskData big;
    big.DiskName = "Big";
    // 30,000,000 KB shows as 28.6 GB, and 12,345,678 free is 41% of it.
    big.SizeKB = 30000000;
    big.FreeKB = 12345678;
    ExportDiskBegin(e, big);
    TDiskData empty;
    empty.DiskName = "Empty";
    ExportDiskBegin(e, empty);
    // The database end still sees the last disk, "Empty".
    ExportDBaseEnd(e);
  });
  EXPECT_EQ(out, "[\t ]Big:41%:28.6 GB;Empty:0%:0;data.kvd/Empty\r\n");
}

// Every variable over the fixture catalogue, through the engine's walk.
TEST(ExportTemplate, EveryVariableFromTheWalk) {
  testing::fixedDisplay();
  testing::ExportCatalogue fixture;
  std::string line;
  // One line holding every variable, separated by '|'.
  for (std::string_view name : kExportVariableNames) {
    if (!line.empty()) line += "|";
    line += "<<" + std::string(name) + ">>";
  }
  const std::string text = std::string(kHeader) + "MaxDescLines = 2\n<<on file>>\n" + line +
                           "<<crlf>>\n<<on database end>>\n" + line + "\n";
  // The walk starts at the docs folder of disk Alpha, with scope 4.
  ASSERT_TRUE(ApiGoToDiskByName(fixture.handle(), "Alpha"));
  ASSERT_TRUE(ApiGoToPath(fixture.handle(), "\\docs"));
  const std::string out = walkExport(text, fixture.handle(), 4);
  const std::string prefix = "catalogue.kvd|" + fixture.folder() +
                             "|2|Alpha|28.6 GB|11.8 GB|41%|1|7|0|0|0|701.0 MB|D:\\|ALPHA_VOL|"
                             "701.0 MB|0|3/14/25 10:20|\\|docs|1.02 MB|2|0|1.02 MB|2|0|";
  const std::string constants = "|\r\n|\t| ";
  const std::string c = prefix + "c.pdf|1 048 576|3/14/25|10:20||" + constants;
  // The description cut to two lines; the short one on one line; the end sees the last file.
  EXPECT_EQ(out, prefix + "b.doc|20 480|3/14/25|10:20|line one line two line three|line one\r\n" +
                     "line two" + constants + "\r\n" + c + "\r\n" + c);
}

// A folder's files go out in the file list's order, by any criterion and in either direction;
// names that compare equal come in one order, the same in both directions, and a folder with a
// name outside ASCII sorts alike.
TEST(ExportTemplate, FilesGoOutInTheFileListOrder) {
  testing::fixedDisplay();
  testing::TestCatalogue cat;
  TDirCollection& root = cat.newDisk("Sorted");
  std::vector<testing::FileSpec> files = {{"b.txt", 1, 0},      {"Readme.txt", 2, 0},
                                          {"README.txt", 3, 0}, {"a.doc", 4, 0},
                                          {"c.txt", 5, 0},      {"readme.txt", 6, 0}};
  cat.setFiles(root, files);
  // The subfolder also holds é.txt, to check sorting of a name outside ASCII.
  files.push_back({"\xc3\xa9.txt", 7, 0});
  cat.setFiles(testing::TestCatalogue::addFolder(root, "other"), files);
  cat.saveDisk();
  ASSERT_TRUE(ApiGoToDiskByName(&cat.handle, "Sorted"));
  const std::string text = std::string(kHeader) + "<<on file>>\n<<filename>><<space>>\n";
  struct Case {
    uint8_t criterion;
    bool reverse;
    std::string root;
    std::string other;
  };
  const Case cases[] = {
      {0, false, "other a.doc b.txt c.txt readme.txt README.txt Readme.txt ",
       "a.doc b.txt c.txt \xc3\xa9.txt readme.txt README.txt Readme.txt "},
      {0, true, "other readme.txt README.txt Readme.txt c.txt b.txt a.doc ",
       "readme.txt README.txt Readme.txt \xc3\xa9.txt c.txt b.txt a.doc "},
      {1, false, "other a.doc b.txt c.txt readme.txt README.txt Readme.txt ",
       "a.doc b.txt c.txt \xc3\xa9.txt readme.txt README.txt Readme.txt "},
      {3, false, "other readme.txt c.txt a.doc README.txt Readme.txt b.txt ",
       "\xc3\xa9.txt readme.txt c.txt a.doc README.txt Readme.txt b.txt "},
  };
  for (const Case& c : cases) {
    // Global options read by the walk, reset after the loop.
    FormatOptions.SortCrit = c.criterion;
    FormatOptions.Reverse = c.reverse;
    EXPECT_EQ(walkExport(text, &cat.handle, 1), c.root + c.other)
        << int{c.criterion} << " " << c.reverse;
  }
  FormatOptions = TFormatOptions{};
}

TEST(ExportTemplate, SizesFrom2GiBOnAreNotNegative) {
  testing::fixedDisplay();
  testing::TestCatalogue cat;
  cat.setFiles(cat.newDisk("Big"), {{"huge.iso", 3'000'000'000ULL, 0}});
  cat.saveDisk();
  ASSERT_TRUE(ApiGoToDiskByName(&cat.handle, "Big"));
  const std::string text = std::string(kHeader) + "<<on file>>\n<<filesize>>\n";
  // 3,000,000,000 bytes is above INT32_MAX, and in KB mode it shows as 2.79 GB (3e9 / 2^30).
  FormatOptions.SizeInKB = false;
  EXPECT_EQ(walkExport(text, &cat.handle, 1), "3 000 000 000");
  FormatOptions.SizeInKB = true;
  EXPECT_EQ(walkExport(text, &cat.handle, 1), "2.79 GB");
}

// Dates and times are worked out once for a run: a template loaded once and exported again
// after the display options changed writes them as they are now, and files of one day or one
// minute share the texts without mixing them up.
TEST(ExportTemplate, DatesAndTimesFollowTheDisplayOptionsOfEachRun) {
  testing::fixedDisplay();
  testing::TestCatalogue cat;
  const auto at = [](uint16_t day, uint16_t hour, uint16_t minute) {
    // All three times are in May 2024: two on the 6th and one on the 7th, two of them at 9:05.
    return static_cast<int32_t>(EncodeDosDateTime({2024, 5, day, hour, minute, 8}));
  };
  cat.setFiles(cat.newDisk("Days"),
               {{"a", 1, at(6, 9, 5)}, {"b", 1, at(6, 17, 45)}, {"c", 1, at(7, 9, 5)}});
  cat.saveDisk();
  ASSERT_TRUE(ApiGoToDiskByName(&cat.handle, "Days"));
  TDBaseExport e;
  LoadExportFormatText(
      e, std::string(kHeader) + "<<on file>>\n<<filedate>> <<filetime>><<space>>\n", &cat.handle);
  EXPECT_EQ(walkExport(e, &cat.handle, 1), "5/6/24 9:05 5/6/24 17:45 5/7/24 9:05 ");
  // A day-first order and a '.' time separator must change the second run's output.
  DateOrder = 2;
  displayLocale().timeSeparator = ".";
  EXPECT_EQ(walkExport(e, &cat.handle, 1), "6/5/24 9.05 6/5/24 17.45 7/5/24 9.05 ");
  // Puts back the display options for the tests that follow.
  testing::fixedDisplay();
}

}  // namespace
}  // namespace vellomar
