/*
 * Cuts the chunks a source delivers into lines, one per Next() call. begin_ and end_ bound the
 * bytes read but not yet given out, and Fill() overwrites the chunk, so it may run only once the
 * two meet. End of input and a read error are both remembered, so the source is not asked again
 * after either.
 */
#include "line_reader.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>

namespace velmora {

LineReader::LineReader(Source source, size_t maxLineBytes, StopSignal stopSignal, size_t chunkBytes)
    : source_(std::move(source)),
      stopSignal_(std::move(stopSignal)),
      chunk_(new char[chunkBytes]),
      chunkBytes_(chunkBytes),
      maxLineBytes_(maxLineBytes) {}

LineReader::Source LineReader::FromDescriptor(int fd) {
  return [fd](char* buffer, size_t size) {
    ssize_t n;
    do {
#ifdef _WIN32
      // _read takes an unsigned count; the chunk is far below its limit.
      n = ::_read(fd, buffer, static_cast<unsigned>(size));
#else
      n = ::read(fd, buffer, size);
#endif
    } while (n < 0 && errno == EINTR);
    return n;
  };
}

bool LineReader::Fill() {
  if (atEnd_) return false;
  const ssize_t n = source_(chunk_.get(), chunkBytes_);
  if (n <= 0) {
    atEnd_ = true;
    if (n < 0) error_ = errno;
    return false;
  }
  begin_ = 0;
  end_ = static_cast<size_t>(n);
  return true;
}

bool LineReader::LineWaiting() { return std::memchr(chunk_.get() + begin_, '\n', end_ - begin_) != nullptr; }

LineReader::Result LineReader::Next(std::string& line) {
  line.clear();
  if (Signal() != 0) return Result::Stopped;
  Result outcome = Result::Line;  // TooLong or TooLarge once the line is skipped
  // What was held of a skipped line goes back at once.
  auto skip = [&](Result why) {
    outcome = why;
    std::string().swap(line);
  };
  // Room for a CR that turns out to be part of the line's end.
  const size_t room = maxLineBytes_ == SIZE_MAX ? SIZE_MAX : maxLineBytes_ + 1;
  auto finish = [&] {
    if (outcome != Result::Line) return outcome;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The spare byte of room is settled here: with a limit of 4, "abcd\r" shrinks to 4 bytes and
    // passes, while "abcde" also fitted the room of 5 but is TooLong.
    if (line.size() > maxLineBytes_) skip(Result::TooLong);
    return outcome;
  };
  bool any = false;
  for (;;) {
    if (begin_ == end_ && !Fill()) break;
    any = true;
    const char* from = chunk_.get() + begin_;
    const auto* newline = static_cast<const char*>(std::memchr(from, '\n', end_ - begin_));
    const size_t count = newline ? static_cast<size_t>(newline - from) : end_ - begin_;
    if (outcome == Result::Line) {
      // line never outgrows room, so this subtraction cannot wrap; adding the two sizes instead
      // could.
      if (count > room - line.size()) {
        skip(Result::TooLong);
      } else {
        try {
          line.append(from, count);
        } catch (const std::bad_alloc&) {
          skip(Result::TooLarge);
        }
      }
    }
    begin_ += count;
    if (newline) {
      ++begin_;
      return finish();
    }
  }
  // Bytes gathered before a failed read are not reported as a line, and a pending stop signal
  // outranks the error.
  if (error_ != 0) return Signal() != 0 ? Result::Stopped : Result::ReadFailed;
  // Tells input already used up from a last line without a newline, which is still given.
  if (!any) return Result::End;
  return finish();
}

}  // namespace velmora
