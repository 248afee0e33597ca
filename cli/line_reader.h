// Input lines for velmora-convert, read with the program's own buffer.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>

namespace velmora {

// What is said of a line that could not be held, or answered, for lack of
// memory.
inline constexpr const char* kLineTooLarge = "line too large for the memory available";

// Splits a byte stream into lines at "\n". A line ends with LF or CR LF
// (a CR at the very end of the input is its end too): the CR is part of the
// end, neither of the line nor of its length. Every other byte of a line is
// kept, NUL bytes included. A line longer than the limit, or one that cannot
// be held (the memory runs out while it grows), is skipped to its end and
// reported as such, so that the lines after it are still read; no more than
// the limit is ever held for a line. The caller can ask whether a whole line
// is already waiting, and so knows when the next read may block.
class LineReader {
 public:
  // Reads up to `size` bytes into `buffer`: the count, 0 at the end, or -1
  // with errno set.
  using Source = std::function<ssize_t(char* buffer, size_t size)>;
  // The number of a signal that asks the program to stop, or 0.
  using StopSignal = std::function<int()>;
  enum class Result { Line, TooLong, TooLarge, End, ReadFailed, Stopped };

  // `maxLineBytes`: the longest line held (its end not counted). Once
  // `stopSignal` gives a signal, no further line is given (Stopped).
  LineReader(Source source, size_t maxLineBytes, StopSignal stopSignal = nullptr, size_t chunkBytes = kChunkBytes);
  // A source reading the file descriptor `fd`, retried after interruptions.
  static Source FromDescriptor(int fd);

  // The next line without its end in `line` (Line), or the news that it
  // was longer than the limit (TooLong) or larger than the memory left
  // (TooLarge). The last line of the input needs no "\n"; an empty input
  // has no line.
  Result Next(std::string& line);
  // A whole line is in the buffer: Next() returns it without reading.
  bool LineWaiting();
  size_t MaxLineBytes() const { return maxLineBytes_; }
  int Signal() const { return stopSignal_ ? stopSignal_() : 0; }
  // The errno of the failed read, after ReadFailed.
  int Error() const { return error_; }

 private:
  // One read's worth: large enough that a pipe's or a file's data comes in
  // few system calls, small enough to stay out of the way.
  static constexpr size_t kChunkBytes = 64 * 1024;

  bool Fill();

  Source source_;
  StopSignal stopSignal_;
  std::unique_ptr<char[]> chunk_;
  size_t chunkBytes_;
  size_t maxLineBytes_;
  size_t begin_ = 0, end_ = 0;
  bool atEnd_ = false;
  int error_ = 0;
};

// How a stream of input lines ended.
struct StreamEnd {
  enum class How { AllAnswered, LineFailed, ReadFailed, WriteFailed, Stopped };
  How how = How::AllAnswered;
  int error = 0;   // the errno of a failed read or write
  int signal = 0;  // the signal that stopped it
};

// Writes one answer line on `out` for every line of `in`, in order:
// `answerLine(result, line, number)` gives its text without the "\n" (the
// line is the reader's, for the answer to use up). The output is flushed
// before every read that may wait for input, so answers to interactive input
// come at once and a stream of waiting lines is written in large blocks. A
// failed read or write ends the stream at once; a stop signal ends it after
// the answer being written, with every answer written whole.
template <typename AnswerLine>
StreamEnd AnswerEachLine(LineReader& in, std::FILE* out, AnswerLine&& answerLine) {
  auto writeFailed = [] { return StreamEnd{StreamEnd::How::WriteFailed, errno}; };
  std::string line;
  for (unsigned long number = 1;; ++number) {
    if (!in.LineWaiting() && std::fflush(out) != 0) return writeFailed();
    const LineReader::Result read = in.Next(line);
    if (read == LineReader::Result::End) break;
    if (read == LineReader::Result::ReadFailed) {
      std::fflush(out);
      return {StreamEnd::How::ReadFailed, in.Error()};
    }
    if (read == LineReader::Result::Stopped) {
      if (std::fflush(out) != 0) return writeFailed();
      return {StreamEnd::How::Stopped, 0, in.Signal()};
    }
    std::string answer = answerLine(read, line, number);
    answer += '\n';
    if (std::fwrite(answer.data(), 1, answer.size(), out) != answer.size()) return writeFailed();
  }
  if (std::fflush(out) != 0) return writeFailed();
  return {};
}

}  // namespace velmora
