// The conversion command: dBm to watts on the upper row, watts to dBm on the lower.
#pragma once

#include <new>
#include <string>
#include <string_view>

#include "failures.h"
#include "number_text.h"

namespace velmora {

// The four fields of the converter: the upper row turns dBm into watts, the
// lower row watts into dBm.
enum class FieldId {
  DbmInput,
  WattResult,
  WattInput,
  DbmResult,
};

// What the command needs from whoever shows the fields: the window, the
// command-line front end, a test.
class ConversionView {
 public:
  virtual ~ConversionView() = default;
  virtual std::string FieldText(FieldId field) = 0;
  virtual void SetFieldText(FieldId field, const std::string& text) = 0;
  // Shows a user message and returns once the user has dismissed it.
  virtual void ShowMessage(const std::string& text) = 0;
};

// User messages of the command.
inline constexpr std::string_view kMsgInputRequired = "请输入需要转换的数值";
inline constexpr std::string_view kMsgDbmAboveMaximum = "Dbm最大允许输入的数值为9999";
inline constexpr std::string_view kMsgDbmBelowMinimum = "Dbm最小允许输入的数值为-9999";
inline constexpr std::string_view kMsgNegativeWatts = "Dbw 不能为负数";

// Runs the command once, reading and writing numbers with `separator`. Throws
// EAbort for the silent stop after a user message, and EConvertError or an
// EMathError when a text is not a number or the arithmetic faults; what it
// wrote before the failure stays written.
void RunConversion(ConversionView& view, const DecimalSeparator& separator);

// How a run of a command ended, as the error box or a script sees it.
struct CommandOutcome {
  enum class End { Completed, Stopped, Failed };
  End end = End::Completed;
  std::string failureClass;  // set when Failed
  std::string message;       // the failure's message, without the box's final "."
};

// The failure class of running out of memory.
inline constexpr const char* kOutOfMemoryClass = "EOutOfMemory";

// Runs `command`, turning the silent stop and every failure into an outcome;
// nothing escapes it (running out of memory is a failure too).
template <typename Command>
CommandOutcome RunGuarded(Command&& command) {
  CommandOutcome outcome;
  auto fail = [&](const char* failureClass, std::string message) {
    outcome.end = CommandOutcome::End::Failed;
    outcome.failureClass = failureClass;
    outcome.message = std::move(message);
  };
  try {
    command();
  } catch (const EAbort&) {
    outcome.end = CommandOutcome::End::Stopped;
  } catch (const Exception& failure) {
    fail(failure.ClassName(), failure.Message());
  } catch (const std::bad_alloc&) {
    fail(kOutOfMemoryClass, "Out of memory");
  } catch (const std::exception& failure) {
    fail("Exception", failure.what());
  }
  return outcome;
}

}  // namespace velmora
