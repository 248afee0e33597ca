// The converter window as a description, for every front end that draws it:
// each control's kind, name, place and size at 96 dots per inch, caption,
// font, glyph and tab order, the names and descriptions screen readers give,
// the key filter's rule and the link's tooltip. Plain C++ with no toolkit; a
// front end builds its window from this and writes none of it again.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "conversion_command.h"

namespace velmora::form {

inline constexpr char kTitle[] = "Velmora";
// The client area, in pixels at 96 dots per inch.
inline constexpr int kClientWidth = 491;
inline constexpr int kClientHeight = 220;

enum class Kind { SpeedButton, Label, Edit, Link, Picture };

// The window's faces, "MS Sans Serif" and "Times New Roman". The sans serif
// comes with the window's CJK font, or alone for texts of Latin letters only.
enum class Face { SansSerifWithCjk, SansSerif, Serif };
struct Font {
  Face face;
  int pixels;  // character height
};
// The window's own font: 8 points at 96 dots per inch.
inline constexpr Font kWindowFont{Face::SansSerifWithCjk, 11};
// The unit labels ("Dbm:"): Latin letters, 13 pixels.
inline constexpr Font kUnitFont{Face::SansSerif, 13};
// The link: blue, underlined, 15 pixels.
inline constexpr Font kLinkFont{Face::Serif, 15};

// The speed buttons' pictures: a square of kGlyphPixels at 96 dots per inch,
// kGlyphCaptionGap pixels before the caption where a button has one.
enum class Glyph { ArrowRight, Check, CurvingBack };
inline constexpr int kGlyphPixels = 16;
inline constexpr int kGlyphCaptionGap = 4;

struct Rgb {
  std::uint8_t red, green, blue;
};
// The link's text: pure blue, kLinkMargin pixels inside its box's top-left
// corner.
inline constexpr Rgb kLinkInk{0, 0, 255};
inline constexpr int kLinkMargin = 1;

// Which text a control shows; the site address and the product lines are
// the maker's.
enum class Caption { None, Text, SiteAddress };

struct Rect {
  int left, top, width, height;
};

// What a click on a control runs: the conversion, the clear command, or the
// maker's site handed to the desktop.
enum class Command { None, Convert, Clear, OpenSite };

struct Control {
  Kind kind;
  const char* name;
  Rect rect;
  Command command = Command::None;
  Caption caption = Caption::None;
  const char* text = "";                    // UTF-8, with Caption::Text
  std::optional<Font> font = std::nullopt;  // none: the window's font
  std::optional<Glyph> glyph = std::nullopt;
  int tabOrder = -1;  // -1: never takes the keyboard
  // For screen readers, in the interface's language (UTF-8); a label names
  // the edit it labels instead.
  const char* accessibleName = "";
  const char* accessibleDescription = "";
  const char* labels = "";
};

// Every control, in creation order, which is also the drawing order.
std::span<const Control> Controls();
// The control named `name`; it must exist.
const Control& ControlNamed(std::string_view name);
// The edits in their tab order; the first takes the keyboard when the window
// opens, and the clear command empties them all.
std::vector<const Control*> EditsInTabOrder();
// The one control of `kind` (the link, the logo).
const Control& TheOne(Kind kind);

// The edit that shows each of the conversion command's fields.
const Control& EditFor(FieldId field);

// The maker's site address, a bare host name (a build setting).
std::string SiteAddress();
// The text a control shows.
std::string CaptionOf(const Control& control);
// What screen readers call a control and say of it: the link is named by
// the address, and the link and the logo say that they open the site. A
// label is named as the edit it labels: screen readers say a field's label
// in place of the field's own name, so that is where the field is told
// apart (input or result, dBm or watts); its shown text stays.
std::string AccessibleName(const Control& control);
std::string AccessibleDescription(const Control& control);
// The link's tooltip: shown after the pointer has rested on it for
// kTooltipPauseMs, for at most kTooltipShowMs.
std::string LinkTooltip();
inline constexpr int kTooltipPauseMs = 500;
inline constexpr int kTooltipShowMs = 2500;
// The description of the three conversion buttons (their key, Ctrl+Return).
inline constexpr char kConvertsDescription[] = "换算两行的输入数值（Ctrl+Return）";

// What screen readers are told after a conversion: each field the run
// wrote, in the order it wrote them, by its name with its new text.
struct Written {
  std::string field;  // the edit's name
  std::string text;   // UTF-8
};
std::string ConversionNotification(std::span<const Written> written);

// One run of the conversion command on `view`, as every window runs it:
// guarded (nothing escapes), with what it wrote recorded for screen readers.
struct ConversionRun {
  std::optional<std::string> errorBox;  // the error box's text, where the run failed
  std::string notification;             // what screen readers are told afterwards (empty: nothing)
};
ConversionRun RunConversionCommand(ConversionView& view, const DecimalSeparator& separator);

// The key filter: backspace, "-", "." and the digits pass, and so does
// `separator`, the decimal separator in force, so that a decimal-comma locale
// can type the numbers it reads and shows; every other character is dropped.
bool IsAcceptedCharacter(char32_t c, char32_t separator);
// Whether the key filter passes `c` whatever the separator: a page can let
// such a key through before it knows its language's separator.
bool IsAcceptedWhateverTheSeparator(char32_t c);
// The separator in force as the character the key filter lets through.
char32_t SeparatorCharacter(const DecimalSeparator& separator);

}  // namespace velmora::form
