// A file's last line reads the same with or without a line feed, whatever its length: lines and
// files of 64 KiB x 2^k and one byte either side, so that the line fills the reader's block
// exactly, ends on its boundary or just past it, and the block has to grow while it is read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MqoFixtures.h"
#include "exchange/MqoWriter.h"
#include "platform/Host.h"
#include "support/TestData.h"

namespace {

using mqo_fixtures::ImportText;

// A line of `length` bytes: `start`, then blanks with a word now and then, so that the line
// is long in bytes without being a great many tokens.
std::string LongLine(const std::string& start, size_t length) {
  std::string line = start;
  while (line.size() < length) line += line.size() % 64 == 0 ? 'w' : ' ';
  line.resize(length);
  return line;
}

struct Shape {
  const char* name;
  std::string before;  // the file up to the long line
  std::string start;   // how the long line starts
  int code;            // what the file reads as, with or without the last line feed
};

TEST(MqoTails, ALastLineWithoutALineFeedReadsLikeOneWithIt) {
  SKIP_WITHOUT_TEST_DATA();
  kestrin::RecordingHost host;
  kestrin::ScopedHost scoped(&host);
  const std::string original =
      mqo_fixtures::ReadBytes(fixtures::TestDataFile("mqo/bmqo_single_object_with_edge.mqo"));
  // The file ends "\t}\r\n}\r\nEof\r\n": its face chunk, its object and the end mark.
  const size_t eof = original.rfind("Eof");
  const size_t objectEnd = original.rfind("}\r\n}\r\n");
  ASSERT_NE(eof, std::string::npos);
  ASSERT_NE(objectEnd, std::string::npos);
  CCentigrade expected = mqo_fixtures::EmptyScene();
  ASSERT_EQ(ImportText(expected, original), MQO_OK);
  ASSERT_EQ(expected.m_models.size(), 1u);
  const std::string expectedText = BuildMqoText(expected);

  const std::vector<Shape> shapes = {
      // The end mark replaced by a long line: a lone line, ignored.
      {"end mark", original.substr(0, eof), "Eof ", MQO_OK},
      // The object's closing line made long: the file ends after a whole object but without its
      // end mark, which makes it damaged, however the line ends.
      {"closing line", original.substr(0, objectEnd + 3), "} ", MQO_ERR_EOF},
      // A long face line ends the file inside the face chunk (the bulk lines' own path).
      {"face line", original.substr(0, objectEnd), "\t\t3 V(0 1 2) M(0) ", MQO_ERR_EOF},
  };
  for (const Shape& shape : shapes) {
    for (int k = 0; k <= 4; ++k) {
      for (const long offset : {-1L, 0L, 1L}) {
        for (const std::string ending : {"", "\r\n"}) {
          // Either the long line (its line end left out) or the whole file is 64 KiB x 2^k
          // plus the offset.
          for (const bool wholeFile : {false, true}) {
            const size_t size = (size_t{1} << (16 + k)) + offset;
            const size_t line = wholeFile ? size - shape.before.size() - ending.size() : size;
            const std::string text = shape.before + LongLine(shape.start, line) + ending;
            SCOPED_TRACE(std::string(shape.name) + ", line of " + std::to_string(line) + " bytes, line end " +
                         std::to_string(ending.size()) + ", file of " + std::to_string(text.size()) + " bytes");
            CCentigrade scene = mqo_fixtures::EmptyScene();
            ASSERT_EQ(ImportText(scene, text), shape.code);
            if (shape.code == MQO_OK) {
              EXPECT_EQ(BuildMqoText(scene), expectedText);
            }
          }
        }
      }
    }
  }
}

}  // namespace
