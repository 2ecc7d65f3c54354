/*
 * Checks a reader that serves queued file requests as frames pass and hands each body to a
 * receiver. The tests write real files into the world's data folder, queue reads, step frames with
 * RunFrames and compare what arrived. The request queue is static, shared by all readers, so the
 * fixture empties it on both sides of a test. Nothing arrives until a frame runs, so expectations
 * on bodies come after RunFrames.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/reflect/Describe.h"
#include "engine/testing/World.h"
#include "network/FileReader.h"

namespace {

using Kelvora::Utils::FileBody;
using Kelvora::Utils::FileReader;

struct Receiver : Kelvora::Utils::IFileReadResponse {
  // A body is a variant: text reads fill the string side, byte reads the vector side.
  std::vector<FileBody> got;
  void OnFileRead(const FileBody& body) override { got.push_back(body); }
};

// A receiver that is a scene component; the count outlives it.
struct ReceiverComponent : engine::Component, Kelvora::Utils::IFileReadResponse {
  KV_COMPONENT(ReceiverComponent)
 public:
  // Static, so it also lasts from test to test; clear it before use.
  static inline std::vector<std::string> calls;
  void OnFileRead(const FileBody&) override { calls.push_back(gameObject()->name()); }
};
KV_DESCRIBE(ReceiverComponent, "network.ReceiverComponent", engine::Component) {}

class FileReaderTest : public ::testing::Test {
 protected:
  // The members, world included, are built before this body runs, so the game object has a world
  // to go into.
  FileReaderTest() {
    FileReader::requests.clear();
    reader = engine::GameObject::Create("reader")->AddComponent<FileReader>();
  }
  // Runs before the members are destroyed, so requests left over for `receiver` are dropped while
  // it still exists.
  ~FileReaderTest() override { FileReader::requests.clear(); }

  // Returns the folder, not the file path, because the reader takes folder and name apart. The
  // temporary stream closes at the end of its statement, so the file is complete on return.
  std::string Write(const std::string& name, const std::string& bytes) {
    std::ofstream(world.dataDir() / name, std::ios::binary) << bytes;
    return world.dataDir().string();
  }
  // std::get throws if a body holds bytes, so use this after text reads only.
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (auto& body : receiver.got) out.push_back(std::get<std::string>(body));
    return out;
  }

  engine::testing::World world;
  FileReader* reader = nullptr;
  Receiver receiver;
};

// The order is as if the last request took the place of the one served: a, b, c leaves c, b after
// the first frame. The fourth frame shows that nothing is delivered twice.
TEST_F(FileReaderTest, ServesOneRequestAFrameInTheOrderFirstThirdSecond) {
  EXPECT_TRUE(reader->IsReady());
  // The literal is split because "\xBFA" would be read as one hex escape. The expected text is "A"
  // alone: a text read drops the byte order mark.
  const std::string dir = Write("a.txt", "\xEF\xBB\xBF" "A");
  Write("b.txt", "B");
  Write("c.txt", "C");
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) reader->ReadText(dir, name, &receiver);

  std::vector<std::vector<std::string>> afterEachFrame;
  for (int frame = 0; frame < 4; ++frame) {
    world.RunFrames(1);
    afterEachFrame.push_back(Texts());
  }
  using Texts = std::vector<std::string>;
  EXPECT_EQ(afterEachFrame, (std::vector<Texts>{{"A"}, {"A", "C"}, {"A", "C", "B"}, {"A", "C", "B"}}));
  EXPECT_TRUE(FileReader::requests.empty());
}

TEST_F(FileReaderTest, BytesComeAsStored) {
  // The length 5 is given because the zero byte would otherwise end the string after three bytes.
  const std::string dir = Write("pic.bin", std::string("\xEF\xBB\xBF\0\xff", 5));
  reader->ReadBytes(dir, "pic.bin", &receiver);
  world.RunFrames(1);
  ASSERT_EQ(receiver.got.size(), 1u);
  EXPECT_EQ(std::get<std::vector<uint8_t>>(receiver.got[0]), (std::vector<uint8_t>{0xEF, 0xBB, 0xBF, 0x00, 0xFF}));
}

TEST_F(FileReaderTest, MissingFileLogsAndTheNextRequestIsServed) {
  const std::string dir = Write("there.txt", "here");
  reader->ReadText(dir, "missing.txt", &receiver);
  reader->ReadText(dir, "there.txt", &receiver);
  world.RunFrames(1);
  const std::string path = (world.dataDir() / "missing.txt").string();
  // One error in all, and one with this text: together they rule out any other error.
  EXPECT_EQ(world.CountLog(engine::LogLevel::Error), 1);
  EXPECT_EQ(world.CountLog(engine::LogLevel::Error, "Cannot find file [" + path + "]"), 1);
  EXPECT_TRUE(receiver.got.empty());
  world.RunFrames(1);
  EXPECT_EQ(Texts(), std::vector<std::string>{"here"});
}

TEST_F(FileReaderTest, PackagedFileUrlIsDroppedAtTheEndOfItsFrame) {
  const std::string dir = Write("next.txt", "next");
  reader->ReadText("jar:file:///data/app/base.apk!/assets", "settings.json", &receiver);
  reader->ReadText(dir, "next.txt", &receiver);
  world.RunFrames(1);
  // One request left means the packaged one used up this frame and was removed, though it
  // delivered nothing.
  EXPECT_EQ(FileReader::requests.size(), 1u);
  EXPECT_TRUE(receiver.got.empty());
  world.RunFrames(1);
  EXPECT_EQ(Texts(), std::vector<std::string>{"next"});
  EXPECT_TRUE(world.log().empty());
}

TEST_F(FileReaderTest, DestroyedReceiverIsNotCalled) {
  const std::string dir = Write("a.txt", "A");
  ReceiverComponent::calls.clear();
  auto* kept = engine::GameObject::Create("kept")->AddComponent<ReceiverComponent>();
  auto* gone = engine::GameObject::Create("gone")->AddComponent<ReceiverComponent>();
  reader->ReadText(dir, "a.txt", kept);
  reader->ReadText(dir, "a.txt", gone);
  engine::Destroy(gone->gameObject());  // gone at the end of this frame, before its turn
  // The first frame serves "kept"; the second is the turn of "gone", whose request must leave the
  // queue without a call.
  world.RunFrames(2);
  EXPECT_EQ(ReceiverComponent::calls, std::vector<std::string>{"kept"});
  EXPECT_TRUE(FileReader::requests.empty());
}

}  // namespace
