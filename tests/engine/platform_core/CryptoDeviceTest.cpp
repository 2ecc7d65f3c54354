/*
 * Checks key derivation and AES-CBC against published vectors and round trips, then the language,
 * identifier, link and screenshot calls of the device layer. Expected bytes are kept as hex text,
 * and small helpers decode them so that whole buffers can be compared. The crypto tests run
 * without a World. The device tests that change process-wide state either put the environment back
 * by hand or hold a World for their whole body, so the order of calls inside them matters.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "engine/platform/Crypto.h"
#include "engine/platform/Device.h"
#include "engine/platform/Files.h"
#include "engine/platform/Paths.h"
#include "engine/testing/World.h"

using namespace engine;

namespace {
// Takes two digits per byte, so "0c60" gives {12, 96}. The test on i + 1 drops an odd last digit
// and lets an empty string through as an empty vector. A pair that does not start with a hex digit
// makes std::stoi throw.
std::vector<uint8_t> Hex(std::string_view hex) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return out;
}
// A view, not a copy: the string must outlive the span. The length comes from the view, so zero
// bytes inside the text count.
std::span<const uint8_t> Bytes(std::string_view s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }
// The text must hold at least 2 * N digits, because the copy takes N bytes from the decoded vector
// without looking at its size; N = 32 needs 64 digits.
template <size_t N>
std::array<uint8_t, N> Arr(std::string_view hex) {
  std::array<uint8_t, N> out{};
  auto v = Hex(hex);
  std::memcpy(out.data(), v.data(), N);
  return out;
}
const auto kNistKey = Arr<32>("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
const auto kNistIv = Arr<16>("000102030405060708090a0b0c0d0e0f");
const char* kNistPlain =
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e5130c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";
// Four blocks of 16 bytes, like the plain text, and no padding block.
const char* kNistCipher =
    "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b";
}  // namespace

TEST(Crypto, Pbkdf2HmacSha1MatchesRfc6070) {
  struct Case {
    std::string password, salt;
    int iterations;
    const char* expected;
  };
  // HMAC-SHA1 yields 20 bytes at a time. The 25-byte result therefore needs a second block cut to
  // 5 bytes, and the 16-byte one is a shortened first block. The last case gives its string
  // lengths explicitly, since a plain literal would end at the embedded zero.
  const Case cases[] = {
      {"password", "salt", 1, "0c0420aeb2698345cf5eac70bf2d83c965ad8ee6"},
      {"password", "salt", 2, "ea600e44311f192490414fa62d3027f05da0c066"},
      {"password", "salt", 4096, "4b26e5f19ecd8cad1b1bff6b7839d8b12183b633"},
      {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096,
       "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
      {std::string("pass\0word", 9), std::string("sa\0lt", 5), 4096, "56fa6aa75548099dcc37d7f03425e0c3"},
  };
  for (const Case& c : cases) {
    auto expected = Hex(c.expected);
    // The length asked for is that of the expected value, so a case sets it just by how many
    // digits it lists.
    EXPECT_EQ(Crypto::Pbkdf2HmacSha1(Bytes(c.password), Bytes(c.salt), c.iterations, expected.size()), expected)
        << c.password << " / " << c.iterations;
  }
}

TEST(Crypto, AesCbcMatchesNistVectorsAndPadsWithPkcs7) {
  auto plain = Hex(kNistPlain);
  auto cipher = Crypto::AesCbcEncrypt(kNistKey, kNistIv, plain);
  ASSERT_EQ(cipher.size(), 80u);  // four blocks and a whole block of padding
  // The published vector stops at 64 bytes, so the padding block is left out here and checked only
  // through the decryption below.
  EXPECT_EQ(std::vector<uint8_t>(cipher.begin(), cipher.begin() + 64), Hex(kNistCipher));
  EXPECT_EQ(Crypto::AesCbcDecrypt(kNistKey, kNistIv, cipher), plain);
}

TEST(Crypto, StreamingRoundTripInUnevenPieces) {
  std::string text;
  // 68890 bytes in all, which is 10 more than a multiple of 16, so the last block is a partial
  // one.
  for (int i = 0; i < 5000; ++i) text += "line " + std::to_string(i) + " \xE4\xBD\xA0\n";
  auto key = Arr<32>("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");
  Crypto::AesIv iv{};
  // The ciphertext differs on each run, so only its length and the round trip can be checked.
  Crypto::RandomBytes(iv);
  std::vector<uint8_t> cipher;
  Crypto::AesCbcEncryptWriter writer(key, iv, [&](const uint8_t* d, size_t n) { cipher.insert(cipher.end(), d, d + n); });
  // Piece sizes run 1, 4, 13, 40, 121 and on, so writes begin and end inside cipher blocks. The +
  // 1 keeps step above zero and the loop moving; at advances by the old step before step changes,
  // and min trims the last piece.
  for (size_t at = 0, step = 1; at < text.size(); at += step, step = step * 3 % 9973 + 1)
    writer.Write(text.data() + at, std::min(step, text.size() - at));
  // Padding can be worked out only once the input has ended, so the last block is missing from
  // cipher until this call.
  writer.Finish();
  EXPECT_EQ(cipher.size() % 16, 0u);
  // 68890 / 16 is 4305, and one more block makes 4306 * 16 = 68896 bytes.
  EXPECT_EQ(cipher.size(), (text.size() / 16 + 1) * 16);
  size_t pos = 0;
  Crypto::AesCbcDecryptReader reader(key, iv, [&](uint8_t* d, size_t cap) {
    // 777 is no multiple of 16, so the reader has to carry partial blocks from one call to the
    // next. At the end of the data n becomes 0, which tells it that nothing is left.
    size_t n = std::min({cap, cipher.size() - pos, size_t{777}});
    std::memcpy(d, cipher.data() + pos, n);
    pos += n;
    return n;
  });
  std::string back;
  // Matches neither the 777-byte supply nor the block size, so decrypted bytes must be held over
  // between reads. A read of 0 ends the loop.
  char buf[333];
  while (size_t n = reader.Read(buf, sizeof buf)) back.append(buf, n);
  EXPECT_EQ(back, text);
}

// The ciphertext carries no checksum, so a wrong key shows only as bad padding, which noise can
// get right by chance. Fixed key, IV and text make the outcome the same on each run.
TEST(Crypto, WrongKeyOrCutOffDataFailsClearly) {
  auto plain = Hex(kNistPlain);
  auto cipher = Crypto::AesCbcEncrypt(kNistKey, kNistIv, plain);
  auto wrongKey = kNistKey;
  wrongKey[0] ^= 1;
  auto cutOff = cipher;
  // 80 - 5 = 75 bytes, no longer a whole number of blocks.
  cutOff.resize(cipher.size() - 5);
  auto damagedTail = cipher;
  // One changed ciphertext byte scrambles the whole last block when decrypted, and with it the
  // padding.
  damagedTail.back() ^= 0x55;
  for (auto* c : {&cipher, &cutOff, &damagedTail}) {
    // Chosen by address: the intact ciphertext gets the wrong key, the two spoiled copies the
    // right one.
    const auto& key = c == &cipher ? wrongKey : kNistKey;
    try {
      Crypto::AesCbcDecrypt(key, kNistIv, *c);
      ADD_FAILURE() << "decryption reported success";
    } catch (const CryptoError& e) {
      EXPECT_NE(std::string(e.what()).find("cannot decrypt"), std::string::npos) << e.what();
    }
  }
}

TEST(Crypto, RandomBytesDiffer) {
  EXPECT_NE(Crypto::RandomBytes(16), Crypto::RandomBytes(16));
  EXPECT_EQ(Crypto::RandomBytes(100).size(), 100u);
}

TEST(Device, LanguageFromLocaleNames) {
  struct Case {
    const char* locale;
    SystemLanguage expected;
  };
  // A script outranks the region: zh_Hans_HK is simplified although zh-HK is traditional, and
  // zh-Hant-CN the reverse. Encodings and modifiers after "." or "@" do not count, and a bare "zh"
  // has a value of its own.
  const Case cases[] = {
      {"zh_CN.UTF-8", SystemLanguage::ChineseSimplified}, {"zh_SG", SystemLanguage::ChineseSimplified},
      {"zh-Hans", SystemLanguage::ChineseSimplified},     {"zh_Hans_HK", SystemLanguage::ChineseSimplified},
      {"zh_TW.Big5", SystemLanguage::ChineseTraditional}, {"zh-HK", SystemLanguage::ChineseTraditional},
      {"zh_MO", SystemLanguage::ChineseTraditional},      {"zh-Hant-CN", SystemLanguage::ChineseTraditional},
      {"zh", SystemLanguage::Chinese},                    {"en_US.UTF-8", SystemLanguage::English},
      {"en", SystemLanguage::English},                    {"C.UTF-8", SystemLanguage::English},
      {"de_DE@euro", SystemLanguage::German},             {"pt_BR", SystemLanguage::Portuguese},
      {"ja_JP", SystemLanguage::Japanese},                {"xx_YY", SystemLanguage::Unknown},
      {"", SystemLanguage::Unknown},
  };
  for (const Case& c : cases) EXPECT_EQ(Device::ParseLanguage(c.locale), c.expected) << c.locale;
}

// Variables are set from the weakest to the strongest and left in place, so each step shows the
// new one winning over those before it.
TEST(Device, LanguageVariablesInOrderAndOverride) {
  const char* vars[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
  for (const char* v : vars) {
    const char* value = std::getenv(v);
    // Copied, because changing the environment may invalidate the pointer from getenv. An empty
    // optional means unset, which is not the same as set to an empty string.
    saved.emplace_back(v, value ? std::optional<std::string>(value) : std::nullopt);
    unsetenv(v);
  }
  setenv("LANG", "fr_FR.UTF-8", 1);
  EXPECT_EQ(Device::LanguageFromEnvironment(), SystemLanguage::French);
  setenv("LC_MESSAGES", "zh_TW.UTF-8", 1);
  EXPECT_EQ(Device::LanguageFromEnvironment(), SystemLanguage::ChineseTraditional);
  setenv("LC_ALL", "ru_RU", 1);
  EXPECT_EQ(Device::LanguageFromEnvironment(), SystemLanguage::Russian);
  // A colon-separated list of preferences, of which the first entry is taken.
  setenv("LANGUAGE", "zh_CN:en_US", 1);
  EXPECT_EQ(Device::LanguageFromEnvironment(), SystemLanguage::ChineseSimplified);
  Device::Reset();
  EXPECT_EQ(Device::systemLanguage(), SystemLanguage::ChineseSimplified);
  Device::SetLanguage(SystemLanguage::Korean);
  EXPECT_EQ(Device::systemLanguage(), SystemLanguage::Korean);
  Device::Reset();
  // The checks above are EXPECT and not ASSERT, so a failed one still gets here and later tests
  // see the environment they started with.
  for (auto& [name, value] : saved)
    if (value) setenv(name.c_str(), value->c_str(), 1);
    else unsetenv(name.c_str());
}

TEST(Device, IdentifierIsMadeOnceAndKept) {
  engine::testing::World world;
  EXPECT_EQ(Device::deviceUniqueIdentifier(), "test-device");
  // Gives up the fixed identifier of the test World, so that the next call has to make a real one
  // and store it in the data folder.
  Device::ClearDeviceId();
  std::string id = Device::deviceUniqueIdentifier();
  EXPECT_EQ(id.size(), 32u);
  EXPECT_EQ(Device::deviceUniqueIdentifier(), id);
  EXPECT_TRUE(Files::Exists(world.dataDir() / Device::kDeviceIdFile));
  Device::Reset();  // as after a restart
  EXPECT_EQ(Device::deviceUniqueIdentifier(), id);
  // Another installation (data folder) gets another identifier.
  engine::testing::World other;
  Device::ClearDeviceId();
  EXPECT_NE(Device::deviceUniqueIdentifier(), id);
}

TEST(Device, OpenUrlRecordsWebLinksOnlyAndScreenshotsGoToTheHook) {
  engine::testing::World world;
  EXPECT_TRUE(Device::OpenURL("https://example.com/a?b=c"));
  EXPECT_TRUE(Device::OpenURL("market://details?id=app"));
  for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "-x http://a", "http://a\nb", ""})
    EXPECT_FALSE(Device::OpenURL(bad)) << bad;
  // Refused links leave no trace, and accepted ones stay in the order they were opened.
  EXPECT_EQ(Device::openedUrls(), (std::vector<std::string>{"https://example.com/a?b=c", "market://details?id=app"}));
  // With no hook set there is nothing to take the picture, and the call says so by returning
  // false.
  EXPECT_FALSE(Device::CaptureScreenshot("shot.png"));
  std::string captured;
  Device::SetScreenshotHook([&](const std::string& path) {
    captured = path;
    return true;
  });
  EXPECT_TRUE(Device::CaptureScreenshot("shot.png"));
  EXPECT_EQ(captured, "shot.png");
  Device::SetScreenSize(1080, 1920);
  EXPECT_EQ(Device::screenWidth(), 1080);
  EXPECT_EQ(Device::screenHeight(), 1920);
}
