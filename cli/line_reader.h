// Input lines for velmora-convert, read with the program's own buffer.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>

namespace velmora {

// Splits a byte stream into lines at "\n". Every byte of a line is kept, NUL
// bytes included. A line longer than the limit, or one that cannot be held
// (the memory runs out while it grows), is skipped to its end and reported
// as such, so that the lines after it are still read; no more than the
// limit is ever held for a line. The caller can ask whether a whole line is already
// waiting, and so knows when the next read may block.
class LineReader {
 public:
  // Reads up to `size` bytes into `buffer`: the count, 0 at the end, or -1
  // with errno set.
  using Source = std::function<ssize_t(char* buffer, size_t size)>;
  enum class Result { Line, TooLong, TooLarge, End, ReadFailed };

  // `maxLineBytes`: the longest line held (its "\n" not counted).
  LineReader(Source source, size_t maxLineBytes, size_t chunkBytes = kChunkBytes);
  // A source reading the file descriptor `fd`, retried after interruptions.
  static Source FromDescriptor(int fd);

  // The next line without its "\n" in `line` (Line), or the news that it
  // was longer than the limit (TooLong) or larger than the memory left
  // (TooLarge). The last line of the input needs no "\n"; an empty input
  // has no line.
  Result Next(std::string& line);
  // A whole line is in the buffer: Next() returns it without reading.
  bool LineWaiting();
  size_t MaxLineBytes() const { return maxLineBytes_; }
  // The errno of the failed read, after ReadFailed.
  int Error() const { return error_; }

 private:
  // One read's worth: large enough that a pipe's or a file's data comes in
  // few system calls, small enough to stay out of the way.
  static constexpr size_t kChunkBytes = 64 * 1024;

  bool Fill();

  Source source_;
  std::unique_ptr<char[]> chunk_;
  size_t chunkBytes_;
  size_t maxLineBytes_;
  size_t begin_ = 0, end_ = 0;
  bool atEnd_ = false;
  int error_ = 0;
};

}  // namespace velmora
