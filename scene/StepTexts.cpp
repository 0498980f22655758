#include "scene/StepTexts.h"

#include <algorithm>
#include <climits>
#include <ostream>
#include <string_view>

#include "platform/Numbers.h"

namespace {

// What fills a placeholder, in placeholder order.
enum class StepArg : unsigned char {
  kNone = 0,
  kText,                // %s: the step's text
  kColumnNameOfParam2,  // %s: the model-list column name whose index is param2 as an integer
  kPlaneNameOfParam1,   // %s: the plane name whose index is param1 as an integer
  kParam1,              // %f
  kParam2,
  kParam3,
  kParam1AsInt,  // %d
  kParam2AsInt,
  kParam3AsInt,
};

// Which text2 an entry applies to (the knife's drag steps use text2 to tell begin from end).
enum class StepWhen : unsigned char { kAny, kText2End, kText2NotEnd };

struct StepTextEntry {
  int type;
  StepWhen when;
  const char* text;  // CP932; "%s", "%f" and "%d" mark where the arguments go
  StepArg args[3];
};

#include "scene/StepTextTable.inc"

constexpr int kColumnNameCount = static_cast<int>(std::size(kColumnNames));
constexpr int kPlaneNameCount = static_cast<int>(std::size(kPlaneNames));

// The table is edited by hand; these checks keep a bad edit from compiling.
consteval int PlaceholderCount(const char* text) {
  int n = 0;
  for (const char* p = text; *p; ++p) {
    if (*p != '%') continue;
    if (p[1] != 's' && p[1] != 'f' && p[1] != 'd') return -1;
    ++n;
    ++p;
  }
  return n;
}

consteval bool TableIsSound() {
  for (size_t i = 0; i < std::size(kStepTexts); ++i) {
    const StepTextEntry& e = kStepTexts[i];
    if (e.type < 0 || e.type > StepNumber(kLastStepType)) return false;
    if (i > 0 && kStepTexts[i - 1].type > e.type) return false;
    int args = 0;
    while (args < 3 && e.args[args] != StepArg::kNone) ++args;
    if (PlaceholderCount(e.text) != args) return false;
  }
  return true;
}
static_assert(TableIsSound(), "step text table must be sorted by type with one argument per placeholder");

bool Applies(StepWhen when, const CString& text2) {
  switch (when) {
    case StepWhen::kAny:
      return true;
    case StepWhen::kText2End:
      return text2 == "end";
    case StepWhen::kText2NotEnd:
      return text2 != "end";
  }
  return false;
}

const StepTextEntry* FindEntry(int type, const CString& text2) {
  const StepTextEntry* first = std::begin(kStepTexts);
  const StepTextEntry* last = std::end(kStepTexts);
  const StepTextEntry* it =
      std::lower_bound(first, last, type, [](const StepTextEntry& e, int t) { return e.type < t; });
  for (; it != last && it->type == type; ++it) {
    if (Applies(it->when, text2)) return it;
  }
  return nullptr;
}

std::string AsIntText(float value) { return kestrin::FormatD(kestrin::ClampToInt(value, INT_MIN, INT_MAX)); }

// A name from a three-entry table; false when the number names no entry.
bool NameAt(const char* const* names, int count, float value, std::string& out) {
  int index = kestrin::ClampToInt(value, INT_MIN, INT_MAX);
  if (index < 0 || index >= count) return false;
  out = names[index];
  return true;
}

}  // namespace

CString BuildWorkStepText(StepType type, float param1, float param2, float param3, const CString& text,
                          const CString& text2) {
  const StepTextEntry* entry = FindEntry(StepNumber(type), text2);
  if (!entry) return kDefaultStepText;

  std::string values[3];
  int count = 0;
  for (StepArg arg : entry->args) {
    if (arg == StepArg::kNone) break;
    std::string& v = values[count++];
    switch (arg) {
      case StepArg::kNone:
        break;
      case StepArg::kText:
        // A text from a document may hold a NUL; the line ends there as a C string would.
        v = std::string_view(text.data(), std::min(text.size(), text.find('\0')));
        break;
      case StepArg::kColumnNameOfParam2:
        // No recorder passes another index; a damaged step shows the default rather than a
        // name from outside the table.
        if (!NameAt(kColumnNames, kColumnNameCount, param2, v)) return kDefaultStepText;
        break;
      case StepArg::kPlaneNameOfParam1:
        if (!NameAt(kPlaneNames, kPlaneNameCount, param1, v)) return kDefaultStepText;
        break;
      case StepArg::kParam1:
        v = kestrin::FormatF(param1);
        break;
      case StepArg::kParam2:
        v = kestrin::FormatF(param2);
        break;
      case StepArg::kParam3:
        v = kestrin::FormatF(param3);
        break;
      case StepArg::kParam1AsInt:
        v = AsIntText(param1);
        break;
      case StepArg::kParam2AsInt:
        v = AsIntText(param2);
        break;
      case StepArg::kParam3AsInt:
        v = AsIntText(param3);
        break;
    }
  }

  // Our own substitution, so a '%' in an inserted text is never read as a directive.
  CString out;
  int next = 0;
  for (const char* p = entry->text; *p; ++p) {
    if (p[0] == '%' && (p[1] == 's' || p[1] == 'f' || p[1] == 'd')) {
      if (next < count) out += values[next++];
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

CString BuildWorkStepText(const COperation& step) {
  return BuildWorkStepText(step.m_type, step.m_param1, step.m_param2, step.m_param3, step.m_text,
                           step.m_text2);
}

std::ostream& operator<<(std::ostream& out, StepType type) { return out << StepNumber(type); }
