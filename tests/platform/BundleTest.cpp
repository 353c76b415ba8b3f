/*
 * Tests Bundle against folders written under Runtime::bundlePath(). infoDictionary reads
 * Info.plist in XML or binary form. It gives an empty object when the file is missing,
 * unparseable, or has a root that is not a dictionary. It rereads the file on each call, so a
 * Bundle made earlier sees later writes. pathForResource finds files by name, type and optional
 * subfolder. It refuses any name, type or subfolder that could leave the bundle folder, and logs
 * the refusal. The remaining tests cover nested ".bundle" folders and sorted, depth-first
 * recursive listings.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/Bundle.h"
#include "platform/Plist.h"
#include "platform/Runtime.h"
#include "tests/platform/PlatformTestUtil.h"

using namespace zentu;
using zentu::testing::fixturePath;
using zentu::testing::LogCapture;
using zentu::testing::readAll;
using zentu::testing::writeAll;

namespace {

// The game's folder as the sample game ships it.
std::string makeGameBundle() {
  // Files written here are exactly what Bundle::mainBundle() reads.
  const std::string root = Runtime::bundlePath();
  writeAll(root + "/Info.plist", readAll(fixturePath("sample.xml.plist")));
  writeAll(root + "/Zentu.plist", plist::toXml(Value({{"gameid", "1001"}})));
  writeAll(root + "/QN.plist", plist::toBinary(Value({{"QUENOR_AGENT", " 56 7\n"}})));
  writeAll(root + "/QNSDK.bundle/QN_nav_back.png", "png");
  writeAll(root + "/QNSDK.bundle/layouts/QNUserShow.json", "{}");
  writeAll(root + "/QNAppInfo/Channel/1234", "");
  writeAll(root + "/images/logo.png", "logo");
  return root;
}

}  // namespace

TEST(Bundle, TheMainBundleIsTheRuntimesBundleFolder) {
  EXPECT_EQ(Bundle::mainBundle().bundlePath(), Runtime::bundlePath());
  Runtime::setBundlePath(Runtime::dataFolder() + "/Other/");
  // A trailing slash on the runtime path is dropped from bundlePath().
  EXPECT_EQ(Bundle::mainBundle().bundlePath(), Runtime::dataFolder() + "/Other");
  EXPECT_FALSE(Bundle::atPath(Runtime::dataFolder() + "/missing").has_value());
  EXPECT_FALSE(Bundle::atPath("").has_value());
  EXPECT_TRUE(Bundle::atPath(Runtime::dataFolder()).has_value());
}

TEST(Bundle, InfoDictionaryReadsXmlOrBinaryAndIsEmptyWhenMissingOrUnreadable) {
  const std::string root = Runtime::bundlePath();
  Bundle bundle = Bundle::mainBundle();
  // At this point no Info.plist has been written yet.
  EXPECT_EQ(bundle.infoDictionary(), Value::object());
  EXPECT_FALSE(bundle.objectForInfoDictionaryKey("channel").has_value());

  writeAll(root + "/Info.plist", readAll(fixturePath("sample.xml.plist")));
  // The same bundle object now sees the new file, which shows the dictionary is not cached.
  EXPECT_EQ(bundle.infoDictionary()["CFBundleIdentifier"], "com.zentu.sample");
  EXPECT_EQ(bundle.objectForInfoDictionaryKey("channel"), Value("cps042"));

  writeAll(root + "/Info.plist", readAll(fixturePath("sample.binary.plist")));
  EXPECT_EQ(bundle.objectForInfoDictionaryKey("channel"), Value("cps042"));
  EXPECT_EQ((*bundle.objectForInfoDictionaryKey("UISupportedInterfaceOrientations"))[0],
            "UIInterfaceOrientationLandscapeRight");

  writeAll(root + "/Info.plist", "not a plist");
  EXPECT_EQ(bundle.infoDictionary(), Value::object());
  // A valid plist whose root is an array still yields an empty dictionary.
  writeAll(root + "/Info.plist", plist::toXml(Value::array({"an", "array"})));
  EXPECT_EQ(bundle.infoDictionary(), Value::object());
}

TEST(Bundle, ResourcesByNameAndType) {
  const std::string root = makeGameBundle();
  Bundle bundle = Bundle::mainBundle();
  EXPECT_EQ(bundle.pathForResource("Zentu", "plist"), root + "/Zentu.plist");
  // The type may carry a leading dot. The type may also be empty with the extension left in the
  // name, or repeated there without being doubled.
  EXPECT_EQ(bundle.pathForResource("Zentu", ".plist"), root + "/Zentu.plist");
  EXPECT_EQ(bundle.pathForResource("Zentu.plist", ""), root + "/Zentu.plist");
  EXPECT_EQ(bundle.pathForResource("Zentu.plist", "plist"), root + "/Zentu.plist");
  // Folders are found as well as files.
  EXPECT_EQ(bundle.pathForResource("QNSDK", "bundle"), root + "/QNSDK.bundle");
  EXPECT_FALSE(bundle.pathForResource("Missing", "plist").has_value());
  EXPECT_FALSE(bundle.pathForResource("Zentu", "json").has_value());
  EXPECT_FALSE(bundle.pathForResource("", "").has_value());
  // An empty name with a type returns the first match in sorted order. "Info.plist" sorts before
  // "QN.plist" and "Zentu.plist".
  EXPECT_EQ(bundle.pathForResource("", "plist"), root + "/Info.plist");  // first of its type, sorted
  EXPECT_EQ(bundle.pathForResource("logo", "png", "images"), root + "/images/logo.png");
  // Without a subfolder only the top level is searched, so images/logo.png is not found.
  EXPECT_FALSE(bundle.pathForResource("logo", "png").has_value());

  auto qn = plist::readFile(*bundle.pathForResource("QN", "plist"));
  ASSERT_TRUE(qn.has_value());
  EXPECT_EQ((*qn)["QUENOR_AGENT"], " 56 7\n");
}

TEST(Bundle, NamesThatCouldLeaveTheFolderAreRefused) {
  const std::string root = makeGameBundle();
  writeAll(Runtime::dataFolder() + "/secret.plist", "outside");
  Bundle bundle = Bundle::mainBundle();
  LogCapture log;
  // Each pair is refused: parent references, a separator in the name or type, absolute paths, and
  // names containing "..". Pairs built with explicit lengths keep a NUL byte inside the name or
  // type.
  const std::pair<std::string, std::string> refused[] = {
      {"..", ""},
      {"../secret", "plist"},
      {"../secret.plist", ""},
      {"QNSDK.bundle/QN_nav_back", "png"},
      {"/etc/passwd", ""},
      {std::string("Zentu\0.json", 11), "plist"},
      {std::string("Zentu.plist\0", 12), ""},
      {"Zentu", "../plist"},
      {"Zentu", "pl/ist"},
      {"Zentu", std::string("plist\0", 6)},
      {"a..b", "plist"},
  };
  for (const auto& [name, type] : refused) {
    EXPECT_FALSE(bundle.pathForResource(name, type).has_value()) << name << " " << type;
  }
  EXPECT_FALSE(bundle.pathForResource("secret", "plist", "..").has_value());
  EXPECT_FALSE(bundle.pathForResource("passwd", "", "/etc").has_value());
  EXPECT_FALSE(bundle.pathForResource("x", "", std::string("images\0", 7)).has_value());
  // Every refusal is logged with the word "refused".
  EXPECT_TRUE(log.contains("refused")) << log.joined();
  // A refusal leaves the bundle usable.
  EXPECT_EQ(bundle.pathForResource("Zentu", "plist"), root + "/Zentu.plist");  // the ordinary name still works
}

TEST(Bundle, NestedResourceBundles) {
  const std::string root = makeGameBundle();
  // resourceBundle adds the ".bundle" extension to the name it is given.
  auto sdk = Bundle::mainBundle().resourceBundle("QNSDK");
  ASSERT_TRUE(sdk.has_value());
  EXPECT_EQ(sdk->bundlePath(), root + "/QNSDK.bundle");
  EXPECT_EQ(sdk->pathForResource("QN_nav_back", "png"), root + "/QNSDK.bundle/QN_nav_back.png");
  EXPECT_EQ(sdk->pathForResource("QNUserShow", "json", "layouts"), root + "/QNSDK.bundle/layouts/QNUserShow.json");
  // A nested bundle without its own Info.plist has an empty dictionary.
  EXPECT_EQ(sdk->infoDictionary(), Value::object());
  EXPECT_FALSE(Bundle::mainBundle().resourceBundle("Missing").has_value());
  EXPECT_FALSE(Bundle::mainBundle().resourceBundle("../Bundle").has_value());
}

TEST(Bundle, TheChannelFoldersFirstEntryIsItsSingleFile) {
  makeGameBundle();
  Bundle bundle = Bundle::mainBundle();
  EXPECT_TRUE(bundle.folderExists("QNAppInfo/Channel"));
  // A trailing slash on a folder name is accepted.
  EXPECT_TRUE(bundle.folderExists("QNAppInfo/Channel/"));
  const auto listing = bundle.recursiveListing("QNAppInfo/Channel");
  ASSERT_EQ(listing.size(), 1u);
  EXPECT_EQ(listing.front(), "1234");
}

TEST(Bundle, ListingsAreDepthFirstWithEachFoldersEntriesSorted) {
  const std::string root = Runtime::bundlePath();
  writeAll(root + "/Tree/b.txt", "");
  writeAll(root + "/Tree/a.txt", "");
  writeAll(root + "/Tree/a/z", "");
  writeAll(root + "/Tree/a/y/x", "");
  writeAll(root + "/Tree/.hidden", "");
  std::filesystem::create_directories(root + "/Tree/empty");
  // The link points at its own parent. The expected list holds "loop" once and nothing under it,
  // so a linked folder is listed but not entered, which keeps the walk finite.
  std::filesystem::create_directory_symlink(root + "/Tree", root + "/Tree/loop");
  // Entries are relative to Tree and sorted bytewise in each folder. ".hidden" comes before "a",
  // and "a" with its whole subtree comes before "a.txt". Hidden files and empty folders are
  // included.
  const std::vector<std::string> expected = {".hidden", "a", "a/y", "a/y/x", "a/z", "a.txt", "b.txt", "empty", "loop"};
  EXPECT_EQ(Bundle::mainBundle().recursiveListing("Tree"), expected);
}

TEST(Bundle, MissingOrRefusedFoldersListNothing) {
  makeGameBundle();
  Bundle bundle = Bundle::mainBundle();
  EXPECT_TRUE(bundle.recursiveListing("QNAppInfo/Missing").empty());
  EXPECT_FALSE(bundle.folderExists("QNAppInfo/Missing"));
  // Listing a file gives nothing, just as listing a missing folder does.
  EXPECT_TRUE(bundle.recursiveListing("Zentu.plist").empty());  // a file, not a folder
  EXPECT_FALSE(bundle.folderExists("Zentu.plist"));
  LogCapture log;
  // Each of these would reach outside the bundle, or carries a NUL, and is refused with an empty
  // result.
  EXPECT_TRUE(bundle.recursiveListing("..").empty());
  EXPECT_TRUE(bundle.recursiveListing("QNAppInfo/../..").empty());
  EXPECT_TRUE(bundle.recursiveListing("/etc").empty());
  EXPECT_TRUE(bundle.recursiveListing(std::string("QNAppInfo\0", 10)).empty());
  EXPECT_FALSE(bundle.folderExists(".."));
  EXPECT_FALSE(bundle.folderExists("/"));
  // An empty path means the bundle folder itself, which makeGameBundle has filled.
  EXPECT_FALSE(bundle.recursiveListing("").empty());  // the bundle folder itself
}
