// Key derivation (1,000 PBKDF2-HMAC-SHA1 iterations) plus AES-256-CBC encryption and decryption
// of a 100 KB text: through the streaming writer and reader, and with bare OpenSSL calls on one
// buffer (the floor). Prints both and the ratio.
#include <cstdio>
#include <map>
#include <string>

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include "Recorder.h"
#include "engine/platform/Crypto.h"

namespace {

using namespace engine;

// Built on the first call and kept for later ones. Records are appended until there are at least
// 102,400 bytes, then the text is cut to exactly that, which can split the last record; only the
// bytes matter, as nothing here parses them.
const std::string& Text() {
  static const std::string text = [] {
    std::string t;
    for (int i = 0; t.size() < 100 * 1024; ++i) t += "{\"key\":\"level-0-" + std::to_string(i) + "\",\"value\":1.5},";
    t.resize(100 * 1024);
    return t;
  }();
  return text;
}

const std::string kPassword = "0123456789abcdef0123456789abcdef";
const uint8_t kSalt[32] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                           17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
constexpr int kIterations = 1000;

void BM_StreamingPath(benchmark::State& state) {
  const std::string& text = Text();
  Crypto::AesIv iv{};
  // Drawn ahead of the loop, so random generation stays out of the timing.
  Crypto::RandomBytes(iv);
  std::vector<uint8_t> cipher;
  std::string back;
  for (auto _ : state) {
    auto derived = Crypto::Pbkdf2HmacSha1({reinterpret_cast<const uint8_t*>(kPassword.data()), kPassword.size()}, kSalt,
                                          kIterations, 32);
    Crypto::AesKey key;
    std::copy(derived.begin(), derived.end(), key.begin());
    // Keeps the capacity, so later iterations can append without growing the vector again.
    cipher.clear();
    {
      // The inner scope ends the writer before the reader starts, and Finish comes first so that
      // cipher is complete when it is read back.
      Crypto::AesCbcEncryptWriter writer(key, iv, [&](const uint8_t* d, size_t n) { cipher.insert(cipher.end(), d, d + n); });
      writer.Write(text.data(), text.size());
      writer.Finish();
    }
    size_t pos = 0;
    // Hands over at most cap bytes and moves pos on: with cap 4096 and 100 bytes left it returns
    // 100, then 0 once cipher is used up.
    Crypto::AesCbcDecryptReader reader(key, iv, [&](uint8_t* d, size_t cap) {
      size_t n = std::min(cap, cipher.size() - pos);
      std::copy_n(cipher.data() + pos, n, d);
      pos += n;
      return n;
    });
    back.clear();
    reader.ReadAll(back);
    benchmark::DoNotOptimize(back.data());
  }
  // Compares the last iteration's text, after the timing has ended.
  if (back != text) state.SkipWithError("round trip differs");
}
BENCHMARK(BM_StreamingPath)->Unit(benchmark::kMicrosecond);

void BM_BareOpenSsl(benchmark::State& state) {
  const std::string& text = Text();
  uint8_t iv[16];
  Crypto::RandomBytes(iv);
  // Sized once, so the loop allocates neither buffer. CBC padding adds a full 16-byte block when
  // the input is already a multiple of 16: 102,400 bytes become 102,416.
  std::vector<uint8_t> cipher(text.size() + 16), back(text.size() + 16);
  for (auto _ : state) {
    uint8_t key[32];
    PKCS5_PBKDF2_HMAC(kPassword.data(), static_cast<int>(kPassword.size()), kSalt, sizeof kSalt, kIterations, EVP_sha1(),
                      32, key);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int n1 = 0, n2 = 0;
    EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key, iv);
    EVP_EncryptUpdate(ctx, cipher.data(), &n1, reinterpret_cast<const uint8_t*>(text.data()), static_cast<int>(text.size()));
    EVP_EncryptFinal_ex(ctx, cipher.data() + n1, &n2);
    // Saved now because the decrypt calls below overwrite n1 and n2.
    const int cipherSize = n1 + n2;
    EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key, iv);
    EVP_DecryptUpdate(ctx, back.data(), &n1, cipher.data(), cipherSize);
    EVP_DecryptFinal_ex(ctx, back.data() + n1, &n2);
    EVP_CIPHER_CTX_free(ctx);
    benchmark::DoNotOptimize(back.data());
  }
}
BENCHMARK(BM_BareOpenSsl)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Recorder recorder;
  benchmark::RunSpecifiedBenchmarks(&recorder);
  benchmark::Shutdown();
  auto ours = recorder.real.find("BM_StreamingPath");
  auto floor = recorder.real.find("BM_BareOpenSsl");
  // A benchmark filter on the command line can leave either one out, and then there is no ratio to
  // print.
  if (ours != recorder.real.end() && floor != recorder.real.end())
    std::printf("\nderive + encrypt + decrypt 100 KB: streaming %.1f us, bare OpenSSL %.1f us, ratio %.3f (goal <= 1.2)\n",
                ours->second, floor->second, ours->second / floor->second);
  return 0;
}
