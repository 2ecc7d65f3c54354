#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/platform/Images.h"
#include "engine/testing/World.h"

namespace {

using engine::Images;
using engine::Texture;

// A 3x2 picture with a distinct colour in each pixel, half-transparent in one corner.
Texture Sample() {
  Texture t;
  t.width = 3;
  t.height = 2;
  t.rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,  //
            255, 255, 0, 255, 0, 255, 255, 255, 255, 255, 255, 128};
  return t;
}

// A flat-coloured picture: JPEG keeps flat areas close to their colour.
Texture Flat(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  Texture t;
  t.width = w;
  t.height = h;
  for (int i = 0; i < w * h; ++i) t.rgba.insert(t.rgba.end(), {r, g, b, 255});
  return t;
}

class ImagesTest : public ::testing::Test {
 protected:
  engine::testing::World world;
};

TEST_F(ImagesTest, PngRoundTripsExactly) {
  std::vector<uint8_t> png = Images::EncodePng(Sample());
  ASSERT_FALSE(png.empty());
  auto texture = Images::Decode(png, "sample");
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->name, "sample");
  EXPECT_EQ(texture->width, 3);
  EXPECT_EQ(texture->height, 2);
  EXPECT_EQ(texture->rgba, Sample().rgba);  // rows top to bottom, alpha kept
}

TEST_F(ImagesTest, JpegDecodesToSizeAndColour) {
  std::vector<uint8_t> jpeg = Images::EncodeJpeg(Flat(16, 8, 200, 40, 90), 95);
  ASSERT_FALSE(jpeg.empty());
  auto texture = Images::Decode(jpeg);
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->width, 16);
  EXPECT_EQ(texture->height, 8);
  ASSERT_EQ(texture->rgba.size(), 16u * 8 * 4);
  for (size_t i = 0; i < texture->rgba.size(); i += 4) {
    EXPECT_NEAR(texture->rgba[i], 200, 4) << i;
    EXPECT_NEAR(texture->rgba[i + 1], 40, 4) << i;
    EXPECT_NEAR(texture->rgba[i + 2], 90, 4) << i;
    EXPECT_EQ(texture->rgba[i + 3], 255) << i;
  }
}

TEST_F(ImagesTest, JpegWithAnOverfullHuffmanTableIsRefused) {
  // A table that declares 16 x 17 = 272 codes, more than a table holds: the decoder would write
  // past its tables. Found by fuzzing.
  std::vector<uint8_t> jpeg = Images::EncodeJpeg(Flat(8, 8, 10, 20, 30), 90);
  std::vector<uint8_t> table = {0xFF, 0xC4, 0x00, 19, 0x00};
  table.insert(table.end(), 16, 17);
  jpeg.insert(jpeg.begin() + 2, table.begin(), table.end());
  EXPECT_EQ(Images::Decode(jpeg, "overfull"), nullptr);
  EXPECT_EQ(world.CountLog(engine::LogLevel::Error, "Huffman table"), 1);
  // A table cut off inside its counts: the decoder reads on past the end of the file (as 0).
  std::vector<uint8_t> cut(jpeg.begin(), jpeg.begin() + 2 + 5 + 15);
  cut[4] = 0x01;  // a longer segment than the file holds
  std::fill(cut.begin() + 7, cut.end(), 18);  // 15 x 18 = 270 codes
  EXPECT_EQ(Images::Decode(cut, "cut"), nullptr);
  EXPECT_EQ(world.CountLog(engine::LogLevel::Error, "Huffman table"), 2);
  // Fill bytes before the start of the image are skipped by the decoder, so by the check too.
  jpeg.insert(jpeg.begin(), 0xFF);
  EXPECT_EQ(Images::Decode(jpeg, "filled"), nullptr);
  EXPECT_EQ(world.CountLog(engine::LogLevel::Error, "Huffman table"), 3);
}

TEST_F(ImagesTest, SpriteCoversTheWholeTextureAroundItsCentre) {
  auto sprite = Images::DecodeSprite(Images::EncodePng(Sample()), "icon.png");
  ASSERT_TRUE(sprite);
  ASSERT_TRUE(sprite->texture);
  EXPECT_EQ(sprite->name, "icon.png");
  EXPECT_EQ(sprite->rect, glm::vec4(0, 0, 3, 2));
  EXPECT_EQ(sprite->pivot, glm::vec2(0.5f, 0.5f));
  EXPECT_FALSE(Images::MakeSprite(nullptr));
}

TEST_F(ImagesTest, UndecodableBytesGiveNoneAndOneError) {
  std::vector<uint8_t> png = Images::EncodePng(Sample());
  std::vector<uint8_t> cut(png.begin(), png.begin() + static_cast<long>(png.size() / 2));
  const std::vector<std::vector<uint8_t>> cases = {
      {}, {'h', 'e', 'l', 'l', 'o'}, cut, {'B', 'M', 0, 0, 0, 0}};  // empty, text, cut short, BMP
  for (size_t i = 0; i < cases.size(); ++i) {
    world.ClearLog();
    EXPECT_FALSE(Images::Decode(cases[i], "bad")) << i;
    EXPECT_EQ(world.CountLog(engine::LogLevel::Error, "image \"bad\""), 1) << i;
    EXPECT_EQ(world.log().size(), 1u) << i;
  }
  world.ClearLog();
  EXPECT_FALSE(Images::DecodeSprite(cases[1]));
  EXPECT_EQ(world.CountLog(engine::LogLevel::Error), 1);
}

TEST_F(ImagesTest, FilesWrittenAndLoaded) {
  const auto file = world.dataDir() / "shot.png";
  ASSERT_TRUE(Images::WritePng(Sample(), file));
  auto texture = Images::Load(file);
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->name, "shot.png");
  EXPECT_EQ(texture->rgba, Sample().rgba);

  world.ClearLog();
  EXPECT_FALSE(Images::Load(world.dataDir() / "none.png"));
  EXPECT_FALSE(Images::WritePng(Texture{}, world.dataDir() / "empty.png"));
  EXPECT_EQ(world.CountLog(engine::LogLevel::Error), 2);
}

}  // namespace
