/*
 * Drives Registry, which keeps a registry in a REGEDIT4 text file. Each test sets rootKey, opens a
 * key path with openKey (creating it only when asked), reads or writes named string and integer
 * values, and calls closeKey, which is where the tests expect the file to be written. The expected
 * contents fix the format: a header, one section per key and per parent, values in the order
 * written, escaped quotes and backslashes, and "@" for the unnamed value. Other tests cover
 * case-insensitive names, files written by other programs, repeated sections and failures raised
 * as RegistryError.
 */
#include "platform/PRegistry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "tests/support/EnvironmentVariable.h"
#include "tests/support/TempFolder.h"

namespace vellomar {
namespace {

using test::contentOf;
using test::TempFolder;

TEST(Registry, ValuesWrittenAreReadBackFromTheFileInRegedit4Form) {
  TempFolder folder("registry");
  const std::string file = folder.at("deep/er/registry.reg");
  {
    Registry registry(file);
    registry.rootKey = RegistryRoot::kLocalMachine;
    ASSERT_TRUE(registry.openKey("\\Software\\Halvik\\Vellomar", true));
    registry.writeInteger("VersionMinor", 15);
    registry.writeString("Path", "/home/a \"b\"\\c/Vellomar/");
    registry.writeString("Name", "Složka");
    registry.writeString("", "default");
    registry.closeKey();
  }
  // Each parent of the opened key gets its own empty section, values keep the order they were
  // written in, 15 becomes eight hex digits, and quotes and backslashes in the string gain a
  // backslash.
  EXPECT_EQ(contentOf(file),
            "REGEDIT4\n\n"
            "[HKEY_LOCAL_MACHINE\\Software]\n\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Halvik]\n\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Halvik\\Vellomar]\n"
            "\"VersionMinor\"=dword:0000000f\n"
            "\"Path\"=\"/home/a \\\"b\\\"\\\\c/Vellomar/\"\n"
            "\"Name\"=\"Složka\"\n"
            "@=\"default\"\n\n");

  // A fresh Registry on the same file must rebuild every value from the text alone.
  Registry again(file);
  again.rootKey = RegistryRoot::kLocalMachine;
  ASSERT_TRUE(again.openKey("\\Software\\Halvik\\Vellomar", false));
  EXPECT_EQ(again.readInteger("VersionMinor"), 15u);
  EXPECT_EQ(again.readString("Path"), "/home/a \"b\"\\c/Vellomar/");
  EXPECT_EQ(again.readString("Name"), "Složka");
  EXPECT_EQ(again.readString(""), "default");
  // A value of the other kind is not there for the reader that asks.
  EXPECT_EQ(again.readString("VersionMinor"), std::nullopt);
  EXPECT_EQ(again.readInteger("Path"), std::nullopt);
}

TEST(Registry, KeyAndValueNamesIgnoreCase) {
  TempFolder folder("registry");
  Registry registry(folder.at("registry.reg"));
  registry.rootKey = RegistryRoot::kClassesRoot;
  ASSERT_TRUE(registry.openKey("\\Vellomar.Database", true));
  registry.writeString("", "Vellomar database");
  // Opening with other casing and without creating finds the key just made, so the writes below go
  // to it rather than to a second key.
  ASSERT_TRUE(registry.openKey("\\VELLOMAR.database", false));
  registry.writeString("", "replaced");
  registry.writeString("Path", "a");
  // PATH replaces Path instead of adding a second value, so after one deleteValue only the default
  // value remains in the text.
  registry.writeString("PATH", "b");
  EXPECT_EQ(registry.readString("path"), "b");
  EXPECT_TRUE(registry.deleteValue("pAtH"));
  EXPECT_FALSE(registry.valueExists("Path"));
  // The section keeps the spelling given when the key was first made.
  EXPECT_EQ(registry.text(),
            "REGEDIT4\n\n[HKEY_CLASSES_ROOT\\Vellomar.Database]\n@=\"replaced\"\n\n");
}

TEST(Registry, OpenFollowsPathsAbsoluteOrRelativeAndMakesKeysOnlyWhenAsked) {
  TempFolder folder("registry");
  Registry registry(folder.at("registry.reg"));
  registry.rootKey = RegistryRoot::kClassesRoot;
  struct Case {
    const char* key;
    bool canCreate;
    bool opened;
  };
  // A path that starts with a backslash begins at the root; any other path is relative to the key
  // opened last, so "shell" then "open" builds Type\shell\open. An empty part, an empty path or a
  // lone backslash fails, but a trailing backslash is allowed.
  const Case cases[] = {
      {"\\Type\\shell", false, false},
      {"\\Type", true, true},
      {"shell", true, true},
      {"open", true, true},
      {"\\Type\\shell\\open", false, true},
      {"\\a\\\\b", true, false},
      {"", true, false},
      {"\\", true, false},
      {"\\Type\\", false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(registry.openKey(c.key, c.canCreate), c.opened) << c.key;
  }
  registry.rootKey = RegistryRoot::kCurrentUser;
  EXPECT_FALSE(registry.openKey("\\Type", false)) << "each root has its own keys";
  // Only keys opened with canCreate appear; the failed attempts left nothing behind.
  EXPECT_EQ(registry.text(),
            "REGEDIT4\n\n"
            "[HKEY_CLASSES_ROOT\\Type]\n\n"
            "[HKEY_CLASSES_ROOT\\Type\\shell]\n\n"
            "[HKEY_CLASSES_ROOT\\Type\\shell\\open]\n\n");
}

TEST(Registry, AFileFromElsewhereIsReadAndWhatItCannotTellIsKeptAsItStands) {
  TempFolder folder("registry");
  // A file as another program might write it: CRLF line ends, a comment, hex continued over two
  // lines, a value given twice, a string missing its closing quote, and a section starting with
  // '-' whose values are dropped.
  const std::string file = folder.file("registry.reg",
                                       "REGEDIT4\r\n\r\n"
                                       "; a comment\r\n"
                                       "[HKEY_CURRENT_USER\\Software\\Other]\r\n"
                                       "\"Binary\"=hex:01,02,\\\r\n"
                                       "  03,04\r\n"
                                       "\"Count\"=dword:0000002A\r\n"
                                       "\"Count\"=dword:0000002b\r\n"
                                       "\"Broken\"=\"no end\r\n"
                                       "[-HKEY_CURRENT_USER\\Software\\Gone]\r\n"
                                       "\"Ignored\"=\"x\"\r\n");
  Registry registry(file);
  ASSERT_TRUE(registry.openKey("\\Software\\Other", false));
  EXPECT_EQ(registry.readInteger("Count"), 0x2Bu) << "the later line wins";
  EXPECT_FALSE(registry.valueExists("Ignored"));
  registry.writeString("Added", "y");
  registry.closeKey();
  // On writing, line ends become LF, the hex joins onto one line, the repeated value keeps only
  // its later line with its hex as written, the unclosed string line stays as it was, and the
  // comment and the '-' section are gone.
  EXPECT_EQ(contentOf(file),
            "REGEDIT4\n\n"
            "[HKEY_CURRENT_USER\\Software\\Other]\n"
            "\"Binary\"=hex:01,02,03,04\n"
            "\"Count\"=dword:0000002b\n"
            "\"Broken\"=\"no end\n"
            "\"Added\"=\"y\"\n\n");
}

// A key named twice in the file is one key, and values stay found by name, in any case, as
// others before them go.
TEST(Registry, KeysNamedTwiceAreOneAndValuesAreFoundAfterOthersGo) {
  TempFolder folder("registry");
  // The key appears twice, the second time in other casing; on writing, both sections merge into
  // the first, keeping its spelling.
  const std::string file = folder.file("registry.reg",
                                       "REGEDIT4\n\n"
                                       "[HKEY_CURRENT_USER\\Key]\n\"A\"=\"1\"\n\"B\"=\"2\"\n\n"
                                       "[HKEY_CURRENT_USER\\Other]\n\"A\"=\"other\"\n\n"
                                       "[hkey_current_user\\KEY]\n\"C\"=\"3\"\n\"D\"=\"4\"\n");
  Registry registry(file);
  ASSERT_TRUE(registry.openKey("\\Key", false));
  EXPECT_TRUE(registry.deleteValue("b"));
  // A second delete of the same name returns false, so deleteValue reports whether anything was
  // removed.
  EXPECT_FALSE(registry.deleteValue("B"));
  const std::pair<const char*, std::optional<std::string>> values[] = {
      {"a", "1"}, {"B", std::nullopt}, {"c", "3"}, {"D", "4"}};
  for (const auto& [name, value] : values) EXPECT_EQ(registry.readString(name), value) << name;
  // A value written anew goes to the end of the merged section, while a changed one keeps its
  // place.
  registry.writeString("b", "again");
  registry.writeString("D", "changed");
  registry.closeKey();
  EXPECT_EQ(contentOf(file),
            "REGEDIT4\n\n"
            "[HKEY_CURRENT_USER\\Key]\n\"A\"=\"1\"\n\"C\"=\"3\"\n\"D\"=\"changed\"\n"
            "\"b\"=\"again\"\n\n"
            "[HKEY_CURRENT_USER\\Other]\n\"A\"=\"other\"\n\n");
}

TEST(Registry, FailuresToReadOrWriteTheFileAreErrorsNeverSilent) {
  TempFolder folder("registry");
  // A plain file stands where a folder is needed, so the registry file can never be written.
  const std::string blocker = folder.file("plain", "x");
  {
    Registry registry(blocker + "/registry.reg");
    ASSERT_TRUE(registry.openKey("\\Key", true));
    registry.writeString("Value", "x");
    // The failure surfaces from closeKey, when the file is written, not from writeString.
    EXPECT_THROW(registry.closeKey(), RegistryError);
  }
  std::filesystem::create_directory(folder.at("folder.reg"));
  // A directory at the file's path makes the constructor throw while reading it.
  EXPECT_THROW(Registry(folder.at("folder.reg")), RegistryError);

  Registry registry(folder.at("registry.reg"));
  EXPECT_THROW(registry.writeString("Value", "x"), RegistryError) << "no key is open";
  ASSERT_TRUE(registry.openKey("\\Key", true));
  // A line break cannot be written into a value that must fit on one line.
  EXPECT_THROW(registry.writeString("Value", "two\nlines"), RegistryError);
}

TEST(Registry, NothingChangedWritesNothing) {
  TempFolder folder("registry");
  Registry registry(folder.at("registry.reg"));
  EXPECT_FALSE(registry.openKey("\\Key", false));
  registry.closeKey();
  // Nothing was opened or written, so closeKey creates no file.
  EXPECT_FALSE(std::filesystem::exists(folder.at("registry.reg")));
}

TEST(Registry, TheFileLivesInTheUsersConfigFolder) {
  const test::EnvironmentVariable config("XDG_CONFIG_HOME", "/cfg");
  // With XDG_CONFIG_HOME set, vellomar/registry.reg is appended to it; the unset object below
  // clears it, so HOME/.config is used instead.
  EXPECT_EQ(registryFilePath(), "/cfg/vellomar/registry.reg");
  const test::EnvironmentVariable unset("XDG_CONFIG_HOME", nullptr);
  const test::EnvironmentVariable home("HOME", "/home/user");
  EXPECT_EQ(registryFilePath(), "/home/user/.config/vellomar/registry.reg");
}

}  // namespace
}  // namespace vellomar
