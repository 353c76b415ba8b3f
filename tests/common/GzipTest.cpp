/*
 * Checks gzip::compress, gzip::uncompress and the reusable gzip::Compressor. Compression refuses
 * empty input and writes a standard gzip stream. Inflation accepts gzip or zlib streams and gives
 * no value for anything short of a complete stream with a correct checksum, and it stops at a size
 * bound. Output is cross-checked with the gzip tool and Python when they are installed, and a
 * reused Compressor must match a one-shot call byte for byte.
 */
#include <gtest/gtest.h>

#include <random>

#include "common/Gzip.h"
#include "tests/common/TestTools.h"

namespace zentu {
namespace {

using testing::LogCapture;

std::string randomBytes(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(rng());
  return s;
}

// Repeats a framed-number pattern like the coded bodies and cuts it to n bytes, giving
// compressible input to set beside the random bytes.
std::string text(std::size_t n) {
  std::string s;
  while (s.size() < n) s += "x176_135_174_101_88_94_";
  s.resize(n);
  return s;
}

TEST(Gzip, RoundTripsTextAndBinary) {
  for (std::size_t n : {1u, 2u, 200u, 2048u, 20480u, 300000u}) {
    for (const std::string& data : {text(n), randomBytes(n, static_cast<unsigned>(n))}) {
      auto packed = gzip::compress(data);
      ASSERT_TRUE(packed.has_value()) << n;
      EXPECT_EQ(gzip::uncompress(*packed), data) << n;
    }
  }
}

TEST(Gzip, IncompressibleInputOfEverySmallSizeStillCompresses) {
  // Stored blocks plus the gzip header and trailer exceed n * 1.01 + 21 bytes
  // for small random inputs; the buffer must hold zlib's worst case.
  for (std::size_t n = 1; n <= 600; ++n) {
    std::string data = randomBytes(n, static_cast<unsigned>(1000 + n));
    auto packed = gzip::compress(data);
    ASSERT_TRUE(packed.has_value()) << n;
    ASSERT_EQ(gzip::uncompress(*packed), data) << n;
  }
}

TEST(Gzip, OutputIsAStandardGzipStream) {
  std::string data = text(5000) + "玩家";
  auto packed = gzip::compress(data);
  ASSERT_TRUE(packed.has_value());
  // The gzip stream needs at least its 10-byte fixed header and 8-byte trailer; byte 2 is the
  // method, where 8 means deflate.
  ASSERT_GE(packed->size(), 18u);
  EXPECT_EQ(static_cast<unsigned char>((*packed)[0]), 0x1F);
  EXPECT_EQ(static_cast<unsigned char>((*packed)[1]), 0x8B);
  EXPECT_EQ((*packed)[2], 8) << "deflate method";
  std::string file = testing::writeTempFile("ours.gz", *packed);
  if (testing::haveProgram("gzip")) {
    auto r = testing::run({"gzip", "-dc", file});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, data);
  }
  if (testing::haveProgram("python3")) {
    auto r = testing::run({"python3", "-c", "import gzip,sys; sys.stdout.buffer.write(gzip.decompress(open(sys.argv[1],'rb').read()))", file});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, data);
  }
}

TEST(Gzip, InflatesStreamsOfOtherImplementations) {
  std::string data = text(3000) + randomBytes(500, 9);
  std::string file = testing::writeTempFile("plain.bin", data);
  if (testing::haveProgram("gzip")) {
    auto r = testing::run({"gzip", "-c", "-9", file});
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(gzip::uncompress(r.out), data) << "gzip tool";
  }
  // Skipping here marks the whole test skipped, even when the gzip-tool part above has already
  // run.
  if (!testing::haveProgram("python3")) GTEST_SKIP() << "python3 not installed";
  // gzip.compress writes a gzip header and zlib.compress a zlib one; uncompress must accept both.
  for (const char* how : {"gzip.compress(d)", "zlib.compress(d)"}) {
    auto r = testing::run({"python3", "-c",
                           std::string("import gzip,zlib,sys; d=open(sys.argv[1],'rb').read(); sys.stdout.buffer.write(") +
                               how + ")",
                           file});
    ASSERT_EQ(r.status, 0) << how;
    EXPECT_EQ(gzip::uncompress(r.out), data) << how << " (gzip or zlib header detected)";
  }
}

TEST(Gzip, EmptyInputIsRefusedForCompressionAndKeptForInflation) {
  LogCapture log;
  // Compressing nothing is refused and logged, while inflating nothing gives an empty string
  // rather than a failure.
  EXPECT_FALSE(gzip::compress("").has_value());
  EXPECT_TRUE(log.contains("Error: Can't compress an empty or nil NSData object"));
  auto inflated = gzip::uncompress("");
  ASSERT_TRUE(inflated.has_value());
  EXPECT_EQ(*inflated, "");
}

TEST(Gzip, InflationRefusesAnythingButACleanEndOfStream) {
  std::string packed = *gzip::compress(text(4000));
  std::string badCrc = packed;
  // The trailer is four CRC-32 bytes then four length bytes, so size - 6 falls inside the CRC;
  // byte 12 lies past the fixed 10-byte header.
  badCrc[badCrc.size() - 6] ^= 0x55;
  std::string badBody = packed;
  badBody[12] ^= 0x7F;
  struct Case {
    const char* what;
    std::string data;
  };
  for (const Case& c : std::vector<Case>{{"plain text", "hello, not compressed"},
                                         {"one byte", "\x1F"},
                                         {"header only", packed.substr(0, 10)},
                                         {"truncated", packed.substr(0, packed.size() / 2)},
                                         {"missing trailer", packed.substr(0, packed.size() - 4)},
                                         {"bad checksum", badCrc},
                                         {"corrupt data", badBody}}) {
    EXPECT_FALSE(gzip::uncompress(c.data).has_value()) << c.what;
  }
}

// A few kilobytes that inflate a thousandfold: refused past the bound (and
// logged), accepted up to it, without growing the buffer step by tiny step.
TEST(Gzip, InflationStopsAtItsBound) {
  // 8 MiB of zeros compress below 16 KiB. A 1 MiB bound is refused with its byte count in the log,
  // while a bound equal to the output is accepted, so the bound is inclusive; the default must
  // exceed 8 MiB.
  const std::string zeros(8u << 20, '\0');
  auto bomb = gzip::compress(zeros);
  ASSERT_TRUE(bomb.has_value());
  ASSERT_LT(bomb->size(), 16u << 10);
  LogCapture log;
  EXPECT_FALSE(gzip::uncompress(*bomb, 1u << 20).has_value());
  EXPECT_TRUE(log.contains("inflates past 1048576 bytes"));
  auto whole = gzip::uncompress(*bomb, zeros.size());
  ASSERT_TRUE(whole.has_value());
  EXPECT_EQ(*whole, zeros);
  EXPECT_EQ(gzip::uncompress(*bomb)->size(), zeros.size());  // the default bound is above 8 MiB
}

TEST(Gzip, ReusedCompressorGivesIdenticalOutput) {
  // One Compressor serves every round, with random data in the middle round, and each output must
  // equal a one-shot gzip::compress, so no earlier call may change later output.
  gzip::Compressor compressor;
  for (int round = 0; round < 3; ++round) {
    for (std::size_t n : {1u, 200u, 2048u, 20480u, 100u}) {
      std::string data = round == 1 ? randomBytes(n, static_cast<unsigned>(n)) : text(n);
      auto once = gzip::compress(data);
      auto reused = compressor.compress(data);
      ASSERT_TRUE(once.has_value() && reused.has_value()) << n;
      EXPECT_EQ(*reused, *once) << n;
    }
  }
  LogCapture log;
  EXPECT_FALSE(compressor.compress("").has_value());
  EXPECT_TRUE(log.contains("Can't compress an empty or nil NSData object"));
  EXPECT_EQ(compressor.compress("again"), gzip::compress("again")) << "still usable after a refusal";
}

TEST(Gzip, CompressorAtTheFastestLevelRoundTripsAcrossReuse) {
  // Level-1 output is only checked to round-trip, not compared with gzip::compress.
  gzip::Compressor fastest(1);
  for (std::size_t n : {1u, 2048u, 20480u, 100u}) {
    std::string data = text(n);
    auto coded = fastest.compress(data);
    ASSERT_TRUE(coded.has_value()) << n;
    EXPECT_EQ(gzip::uncompress(*coded), data) << n;
  }
}

}  // namespace
}  // namespace zentu
