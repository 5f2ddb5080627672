#include "run/input_sources.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

namespace {

// Leaves 0 to 999 on lines of their own: larger than any first buffer.
std::string manyLines(int count) {
  std::string text = "(";
  for (int i = 0; i < count; ++i) text += std::to_string(i % 1000) + ",\n";
  return text + "1000)\n";
}

// What is left in `in`, read through its buffer.
std::string rest(std::istream& in) {
  in.clear();
  return {std::istreambuf_iterator<char>(in), {}};
}

// Each test in a fresh directory of its own.
class input : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tarvok_input_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    directory = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(directory); }

  std::string path(const char* name) const {
    return (directory / name).string();
  }
  std::string write(const char* name, std::string_view contents) const {
    std::ofstream(path(name), std::ios::binary) << contents;
    return path(name);
  }

  // Writes `contents` into the FIFO `name` from a thread of its own, which
  // blocks until a reader opens it.
  std::thread feedFifo(const char* name, std::string contents) const {
    EXPECT_EQ(0, mkfifo(path(name).c_str(), 0600));
    return std::thread([fifo = path(name), contents = std::move(contents)] {
      std::ofstream(fifo, std::ios::binary) << contents;
    });
  }

  std::filesystem::path directory;
};

TEST_F(input, ReadsAFileWholeWhateverItIs) {
  const std::string large = manyLines(100000);  // about 400 KB
  for (std::string_view contents :
       {std::string_view(""), std::string_view("(1,2)\n"),
        std::string_view("(4\0\xfe", 4), std::string_view(large)}) {
    SCOPED_TRACE(contents.size());
    fileBytes file;
    ASSERT_TRUE(readTextFile(write("regular", contents).c_str(), file));
    EXPECT_EQ(contents, file.text());
    EXPECT_EQ(0u, file.leftOut());

    // A FIFO reports no size: the buffer grows from its first size.
    std::thread writer = feedFifo("fifo", std::string(contents));
    fileBytes fromFifo;
    EXPECT_TRUE(readTextFile(path("fifo").c_str(), fromFifo));
    writer.join();
    EXPECT_EQ(contents, fromFifo.text());
    std::filesystem::remove(path("fifo"));
  }
  fileBytes file;
  EXPECT_FALSE(readTextFile(path("missing").c_str(), file));
  EXPECT_FALSE(readTextFile(directory.c_str(), file));  // a read fails
}

TEST_F(input, LeavesOutAHoleAtTheStartButNoOther) {
  // A gibibyte: a hole, then the tree at the start of a block of its own.
  const std::string name = path("sparse");
  const off_t size = off_t{1} << 30;
  const off_t tree = size - 4096;
  const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_LE(0, fd);
  ASSERT_EQ(0, ftruncate(fd, size));
  ASSERT_EQ(3, pwrite(fd, "(5)", 3, tree));
  const off_t data = lseek(fd, 0, SEEK_DATA);
  close(fd);
  if (data <= 0) GTEST_SKIP() << "the file system keeps no holes here";

  fileBytes file;
  ASSERT_TRUE(readTextFile(name.c_str(), file));
  const std::string_view text = file.text();
  EXPECT_EQ(static_cast<std::size_t>(size), file.leftOut() + text.size());
  // Only zero bytes before the tree, the first of them kept to be dropped.
  const std::size_t at = static_cast<std::size_t>(tree) - file.leftOut();
  ASSERT_LT(0u, file.leftOut());
  ASSERT_LT(0u, at);
  ASSERT_LE(at + 3, text.size());
  EXPECT_EQ("(5)", text.substr(at, 3));
  EXPECT_TRUE(std::all_of(text.begin(), text.begin() + at,
                          [](char c) { return c == '\0'; }));
  EXPECT_TRUE(std::all_of(text.begin() + at + 3, text.end(),
                          [](char c) { return c == '\0'; }));

  // A hole after the first byte stays in the text.
  std::fstream(name, std::ios::in | std::ios::out | std::ios::binary) << "(";
  ASSERT_TRUE(readTextFile(name.c_str(), file));
  EXPECT_EQ(0u, file.leftOut());
  EXPECT_EQ(static_cast<std::size_t>(size), file.text().size());
  EXPECT_EQ('(', file.text().front());
}

TEST_F(input, HoldsItsBytesAcrossMoves) {
  fileBytes mapped;
  ASSERT_TRUE(readTextFile(write("regular", "(1,2)").c_str(), mapped));
  // While one file is mapped, another is read: both stay whole.
  fileBytes second;
  ASSERT_TRUE(readTextFile(write("other", "(3,4)").c_str(), second));
  std::istringstream stream("(5,6)");
  fileBytes buffered;
  ASSERT_TRUE(readWholeInput(stream, buffered));

  fileBytes moved(std::move(mapped));
  EXPECT_EQ("(1,2)", moved.text());
  EXPECT_EQ("", mapped.text());
  moved = std::move(buffered);  // frees the mapping, takes the buffer
  EXPECT_EQ("(5,6)", moved.text());
  EXPECT_EQ("", buffered.text());
  second = std::move(second);
  EXPECT_EQ("(3,4)", second.text());
  ASSERT_TRUE(readTextFile(path("regular").c_str(), mapped));  // reused
  EXPECT_EQ("(1,2)", mapped.text());
}

TEST_F(input, ReadsAllOfStandardInputFromWhereItStands) {
  const std::string large = manyLines(100000);
  // A regular file, entered part-way: mapped from its offset on.
  const int fd = open(write("regular", "skip" + large).c_str(), O_RDONLY);
  ASSERT_LE(0, fd);
  ASSERT_EQ(4, lseek(fd, 4, SEEK_SET));
  {
    descriptorInput buffer(fd);
    std::istream in(&buffer);
    fileBytes file;
    ASSERT_TRUE(readWholeInput(in, file));
    EXPECT_EQ(large, file.text());
    EXPECT_TRUE(in.eof());
  }
  EXPECT_EQ(static_cast<off_t>(4 + large.size()), lseek(fd, 0, SEEK_CUR));
  close(fd);

  // A pipe, after a word: the bytes read past the word come first.
  std::thread writer = feedFifo("fifo", "(1) " + large);
  const int fifo = open(path("fifo").c_str(), O_RDONLY);
  ASSERT_LE(0, fifo);
  descriptorInput buffer(fifo);
  std::istream in(&buffer);
  std::string word;
  EXPECT_EQ(wordStatus::read, readWord(in, word));
  EXPECT_EQ("(1)", word);
  fileBytes file;
  ASSERT_TRUE(readWholeInput(in, file));
  writer.join();
  close(fifo);
  EXPECT_EQ(" " + large, file.text());

  std::istringstream stream(large);
  ASSERT_TRUE(readWholeInput(stream, file));
  EXPECT_EQ(large, file.text());
}

TEST_F(input, ReadsAWordAndLeavesTheRestUnread) {
  const std::string longWord = "(" + std::string(3 << 20, '1') + ")";
  struct Case {
    int line;
    std::string input;
    wordStatus status;
    std::string word;
  };
  const Case cases[] = {
      {__LINE__, "(1,2) rest\n", wordStatus::read, "(1,2)"},
      {__LINE__, " \t\n\v\f\r(3,5)\v(7)", wordStatus::read, "(3,5)"},
      {__LINE__, "(4)", wordStatus::read, "(4)"},
      {__LINE__, " \n ", wordStatus::none, ""},
      {__LINE__, "", wordStatus::none, ""},
      // Ends at the white space it meets: bytes next to it are not white
      // space.
      {__LINE__, "a\010b\016c\037d!e\240f\205g\rh", wordStatus::read,
       "a\010b\016c\037d!e\240f\205g"},
      // Longer than the first buffer, than a block, ending in each.
      {__LINE__, std::string(70000, '(') + "\n1", wordStatus::read,
       std::string(70000, '(')},
      {__LINE__, longWord + " 2", wordStatus::read, longWord},
      {__LINE__, longWord, wordStatus::read, longWord},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    const std::string after = c.input.substr(
        std::min(c.input.size(), c.input.find(c.word) + c.word.size()));
    // A string stream, then a file that can seek and a pipe that cannot.
    std::istringstream stream(c.input);
    std::string word = "stale";
    EXPECT_EQ(c.status, readWord(stream, word));
    EXPECT_EQ(c.word, word);
    if (c.status == wordStatus::read) {
      EXPECT_EQ(after, rest(stream));
    }

    const int fd = open(write("regular", c.input).c_str(), O_RDONLY);
    ASSERT_LE(0, fd);
    {
      descriptorInput buffer(fd);
      std::istream in(&buffer);
      EXPECT_EQ(c.status, readWord(in, word));
      EXPECT_EQ(c.word, word);
      if (c.status == wordStatus::read) {
        // The descriptor stands just after the word, not past it.
        EXPECT_EQ(static_cast<off_t>(c.input.size() - after.size()),
                  lseek(fd, 0, SEEK_CUR));
      }
    }
    close(fd);

    std::thread writer = feedFifo("fifo", c.input);
    const int fifo = open(path("fifo").c_str(), O_RDONLY);
    ASSERT_LE(0, fifo);
    {
      descriptorInput buffer(fifo);
      std::istream in(&buffer);
      EXPECT_EQ(c.status, readWord(in, word));
      EXPECT_EQ(c.word, word);
      if (c.status == wordStatus::read) {
        EXPECT_EQ(after, rest(in));
      }
    }
    writer.join();
    close(fifo);
    std::filesystem::remove(path("fifo"));
  }
}

TEST_F(input, EndsTheWordAtEachWhiteSpaceByteWhereverItStands) {
  // The word is searched sixteen bytes at a time: each white-space byte at
  // each offset of a block, in the first buffer and in a block read after
  // it.
  const std::string after(40, 'y');
  for (const std::size_t start : {std::size_t{0}, std::size_t{1} << 16}) {
    for (const char space : std::string_view(" \t\n\v\f\r")) {
      for (std::size_t length = start + 1; length <= start + 40; ++length) {
        const std::string word(length, 'x');
        SCOPED_TRACE(testing::Message() << length << " then " << int{space});
        const int fd =
            open(write("regular", word + space + after).c_str(), O_RDONLY);
        ASSERT_LE(0, fd);
        descriptorInput buffer(fd);
        std::istream in(&buffer);
        std::string read;
        EXPECT_EQ(wordStatus::read, readWord(in, read));
        EXPECT_EQ(length, read.size());
        close(fd);
      }
    }
  }
}

TEST_F(input, TellsAFailedReadFromNoWord) {
  // A directory fails its first read, as a closed descriptor does.
  const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_LE(0, fd);
  descriptorInput buffer(fd);
  std::istream in(&buffer);
  std::string word;
  EXPECT_EQ(wordStatus::failed, readWord(in, word));
  EXPECT_TRUE(in.bad());
  close(fd);

  descriptorInput closed(-1);
  std::istream none(&closed);
  EXPECT_EQ(wordStatus::failed, readWord(none, word));
  EXPECT_EQ("", word);

  // A stream buffer that throws part-way, as a failed read does.
  struct failingBuffer : std::streambuf {
    char text[3] = {' ', '(', '1'};
    failingBuffer() { setg(text, text, text + 3); }
    int_type underflow() override { throw std::ios_base::failure("EIO"); }
  } failing;
  std::istream broken(&failing);
  EXPECT_EQ(wordStatus::failed, readWord(broken, word));
  EXPECT_EQ("(1", word);
  EXPECT_TRUE(broken.bad());
}

TEST_F(input, EndsTheRunWhenAMappedFileShrinks) {
  const std::string name = write("regular", manyLines(10000));
  EXPECT_EXIT(
      {
        fileBytes file;
        if (!readTextFile(name.c_str(), file)) std::exit(2);
        if (truncate(name.c_str(), 0) != 0) std::exit(3);
        // The pages past the new end are gone: reading one raises SIGBUS.
        volatile char c = file.text()[file.text().size() / 2];
        (void)c;
        std::exit(4);
      },
      testing::ExitedWithCode(1),
      "^tarvok: " + name + " shrank while it was being read\n$");
}

}  // namespace
