// The conversion command: what it writes, in which order, which messages it
// shows and how it ends, for the example rows and the ways it can stop.
#include <optional>

#include "conversion_command.h"
#include "field_set.h"
#include "test_support.h"

namespace velmora {
namespace {

using Event = FieldSet::Event;
using End = CommandOutcome::End;
using enum FieldId;

// Write and Message build the expected events in the form FieldSet records them; a message belongs
// to no field, hence the empty optional.
Event Write(FieldId field, const char* text) { return {Event::Kind::Write, field, text}; }
Event Message(std::string_view text) { return {Event::Kind::Message, std::nullopt, std::string(text)}; }

// A non-empty preset makes a result that was never written distinguishable from one written as
// empty text.
const char kUnchanged[] = "old";  // preset into both result fields

// The failure fields default to empty strings, which is also what the outcome must hold when the
// command completes or stops, so only failing rows fill them in.
struct CommandCase {
  const char* dbmIn;
  const char* wattIn;
  std::vector<Event> events;  // writes and messages, in order
  End end;
  const char* failureClass = "";
  const char* failureMessage = "";
};

void PrintTo(const CommandCase& c, std::ostream* os) {
  *os << "dBm \"" << c.dbmIn << "\", watts \"" << c.wattIn << '"';
}

class ConversionCommand : public testing::TestWithParam<CommandCase> {};

// The event lists are compared whole, so an extra write, a missing message or a changed order
// fails the case. The presets do not count as events.
TEST_P(ConversionCommand, WritesMessagesAndEnd) {
  const CommandCase& c = GetParam();
  FieldSet fields;
  fields.Preset(DbmInput, c.dbmIn);
  fields.Preset(WattInput, c.wattIn);
  fields.Preset(WattResult, kUnchanged);
  fields.Preset(DbmResult, kUnchanged);
  const CommandOutcome outcome = RunGuarded([&] { RunConversion(fields, kDot); });
  EXPECT_EQ(fields.Events(), c.events);
  EXPECT_EQ(outcome.end, c.end);
  EXPECT_EQ(outcome.failureClass, c.failureClass);
  EXPECT_EQ(outcome.message, c.failureMessage);
  // Fields not written keep their text; the input fields are never touched
  // except by the range limits.
  auto lastWrite = [&](FieldId f) -> std::optional<std::string> {
    // Later matches overwrite earlier ones, leaving the last write to the field, or nothing if
    // there was none; value_or then falls back to the preset text.
    std::optional<std::string> text;
    for (const Event& e : c.events) {
      if (e.kind == Event::Kind::Write && e.field == f) text = e.text;
    }
    return text;
  };
  EXPECT_EQ(fields.FieldText(WattResult), lastWrite(WattResult).value_or(kUnchanged));
  EXPECT_EQ(fields.FieldText(DbmResult), lastWrite(DbmResult).value_or(kUnchanged));
  // The watts input is compared with the original text directly because no limit rewrites it,
  // whereas the dBm input may have been replaced by 9999 or -9999.
  EXPECT_EQ(fields.FieldText(WattInput), c.wattIn);
  EXPECT_EQ(fields.FieldText(DbmInput), lastWrite(DbmInput).value_or(c.dbmIn));
}

const char kConvert[] = "EConvertError";

// The dBm side runs first and its result stays even if the watts side then fails, as with "37" and
// "0"; a dBm limit stops the run before watts are looked at. 37 dBm gives 10^((37 − 30) / 10) =
// 10^0.7 = 5.01 watts, and 5 watts give 10 · log10(5000) = 36.99 dBm. The factor 1000 explains the
// overflow rows: 1e4930 becomes 1e4933, beyond the largest extended value, while 1e4929 still
// fits. "-0" is not negative and so reaches the logarithm, and a single space is not empty input
// but an invalid number.
INSTANTIATE_TEST_SUITE_P(
    Examples, ConversionCommand,
    testing::Values(
        CommandCase{"37", "", {Write(WattResult, "5.01187233627272")}, End::Completed},
        CommandCase{"30", "", {Write(WattResult, "1")}, End::Completed},
        CommandCase{"0", "", {Write(WattResult, "0.001")}, End::Completed},
        CommandCase{"20", "", {Write(WattResult, "0.1")}, End::Completed},
        CommandCase{"60", "", {Write(WattResult, "1000")}, End::Completed},
        CommandCase{"-10", "", {Write(WattResult, "0.0001")}, End::Completed},
        CommandCase{"10", "", {Write(WattResult, "0.01")}, End::Completed},
        CommandCase{"-30", "", {Write(WattResult, "1E-6")}, End::Completed},
        CommandCase{"-0.5", "", {Write(WattResult, "0.000891250938133746")}, End::Completed},
        CommandCase{"9999", "", {Write(WattResult, "7.94328234724282E996")}, End::Completed},
        CommandCase{"-9999", "", {Write(WattResult, "1.25892541179417E-1003")}, End::Completed},
        CommandCase{"-0", "", {Write(WattResult, "0.001")}, End::Completed},
        CommandCase{"37.3", "", {Write(WattResult, "5.37031796370252")}, End::Completed},
        CommandCase{"10000", "1", {Write(DbmInput, "9999"), Message(kMsgDbmAboveMaximum)}, End::Stopped},
        CommandCase{"9999.0000001", "", {Write(DbmInput, "9999"), Message(kMsgDbmAboveMaximum)}, End::Stopped},
        CommandCase{"-10000", "", {Write(DbmInput, "-9999"), Message(kMsgDbmBelowMinimum)}, End::Stopped},
        CommandCase{"", "1", {Write(DbmResult, "30")}, End::Completed},
        CommandCase{"", "0.5", {Write(DbmResult, "26.9897000433602")}, End::Completed},
        CommandCase{"", "2", {Write(DbmResult, "33.0102999566398")}, End::Completed},
        CommandCase{"", "0.001", {Write(DbmResult, "-2.35431510388986E-19")}, End::Completed},
        CommandCase{"", "0.0001", {Write(DbmResult, "-10")}, End::Completed},
        CommandCase{"37", "-1", {Write(WattResult, "5.01187233627272"), Message(kMsgNegativeWatts)}, End::Completed},
        CommandCase{"", "-0.000001", {Message(kMsgNegativeWatts)}, End::Completed},
        CommandCase{"37",
                    "0",
                    {Write(WattResult, "5.01187233627272")},
                    End::Failed,
                    "EZeroDivide",
                    "Floating point division by zero"},
        CommandCase{"", "-0", {}, End::Failed, "EZeroDivide", "Floating point division by zero"},
        CommandCase{"", "1e4930", {}, End::Failed, "EOverflow", "Floating point overflow"},
        CommandCase{"", "1e4929", {Write(DbmResult, "49320")}, End::Completed},
        CommandCase{
            "37", "5", {Write(WattResult, "5.01187233627272"), Write(DbmResult, "36.9897000433602")}, End::Completed},
        CommandCase{"", "", {Message(kMsgInputRequired)}, End::Stopped},
        CommandCase{"-", "1", {}, End::Failed, kConvert, "'-' is not a valid floating point value"},
        CommandCase{"37",
                    "abc",
                    {Write(WattResult, "5.01187233627272")},
                    End::Failed,
                    kConvert,
                    "'abc' is not a valid floating point value"},
        CommandCase{" ", "", {}, End::Failed, kConvert, "' ' is not a valid floating point value"},
        CommandCase{"1-2.3.4", "", {}, End::Failed, kConvert, "'1-2.3.4' is not a valid floating point value"}));

// After a failure the next command computes normally.
TEST(ConversionCommandRecovery, NextRunIsNormalAfterEachFailure) {
  // The three texts fail in different ways: a division by zero, an overflow and a conversion
  // error. Each leaves the floating-point unit by another route.
  for (const char* watts : {"0", "1e4930", "x"}) {
    FieldSet failing;
    failing.Preset(WattInput, watts);
    EXPECT_EQ(RunGuarded([&] { RunConversion(failing, kDot); }).end, End::Failed);
    // A fresh field set leaves the thread's floating-point state as the thing the two runs share,
    // so a wrong result here points to a failure that was not cleaned up.
    FieldSet next;
    next.Preset(DbmInput, "37");
    next.Preset(WattInput, "5");
    EXPECT_EQ(RunGuarded([&] { RunConversion(next, kDot); }).end, End::Completed);
    EXPECT_EQ(next.FieldText(WattResult), "5.01187233627272");
    EXPECT_EQ(next.FieldText(DbmResult), "36.9897000433602");
  }
}

TEST(ConversionCommand, ReadsAndWritesWithTheSeparatorPassed) {
  // The separator has to reach both directions: "37,3" must parse, and the results must be written
  // with a comma as well.
  const DecimalSeparator comma = DecimalSeparator::FromSetting(",");
  FieldSet fields;
  fields.Preset(DbmInput, "37,3");
  fields.Preset(WattInput, "0,5");
  EXPECT_EQ(RunGuarded([&] { RunConversion(fields, comma); }).end, End::Completed);
  EXPECT_EQ(fields.FieldText(WattResult), "5,37031796370252");
  EXPECT_EQ(fields.FieldText(DbmResult), "26,9897000433602");
}

TEST(RunGuarded, NothingEscapes) {
  // EAbort is the silent way out: it counts as stopped and not as failed.
  EXPECT_EQ(RunGuarded([] { throw EAbort(); }).end, End::Stopped);
  const CommandOutcome memory = RunGuarded([] { throw std::bad_alloc(); });
  EXPECT_EQ(memory.end, End::Failed);
  // Standard exceptions are mapped as well: bad_alloc gets a class name and text of its own, while
  // others appear under the general name "Exception" with their what() text.
  EXPECT_EQ(memory.failureClass, "EOutOfMemory");
  EXPECT_EQ(memory.message, "Out of memory");
  const CommandOutcome other = RunGuarded([] { throw std::runtime_error("odd"); });
  EXPECT_EQ(other.failureClass, "Exception");
  EXPECT_EQ(other.message, "odd");
  EXPECT_EQ(RunGuarded([] {}).end, End::Completed);
}

// The dot in ASCII is 0x2E, and the last character decides. A slash is 0x2F and gets a dot; a dash
// (0x2D), a parenthesis, an exclamation mark, a space and a dot itself do not. The Chinese row
// guards against comparing signed bytes: the last UTF-8 byte is above 0x7F and would be negative
// as a signed char, sorting below the dot. Empty text stays empty.
TEST(ErrorBoxText, AddsAFinalDotAfterCharactersThatSortAboveIt) {
  struct Row {
    std::string message, shown;
  };
  for (const Row& row :
       std::vector<Row>{{"'-' is not a valid floating point value", "'-' is not a valid floating point value."},
                        {"Floating point overflow", "Floating point overflow."},
                        {"ends in a digit 5", "ends in a digit 5."},
                        {"中文", "中文."},
                        {"already.", "already."},
                        {"space ", "space "},
                        {"bang!", "bang!"},
                        {"paren)", "paren)"},
                        {"dash-", "dash-"},
                        {"slash/", "slash/."},
                        {"", ""}}) {
    EXPECT_EQ(ErrorBoxText(row.message), row.shown) << row.message;
  }
}

}  // namespace
}  // namespace velmora
