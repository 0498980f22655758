#pragma once
// Writing the whole scene as a Metasequoia MQO text file: a fixed header and Scene chunk,
// every material (removed ones included, so face material indices stay the scene's own) and
// one Object chunk per live model that has vertices in use. Lines end CR LF, numbers are
// written as "%f" in the C locale, names byte for byte as the scene holds them (CP932).
#include <string>
#include <string_view>

#include "platform/Files.h"
#include "scene/Scene.h"

// Text collected in memory and handed to the file in large pieces.
class MqoTextOutput {
 public:
  // Without a file the text only collects in m_text.
  explicit MqoTextOutput(kestrin::AtomicFileWriter* file = nullptr) : m_file(file) {}

  MqoTextOutput& Text(std::string_view text);
  MqoTextOutput& Int(long long value);    // "%d"
  MqoTextOutput& Float(double value);     // "%f"
  MqoTextOutput& Quoted(const CString& text);  // between double quotes, made safe to read back
  MqoTextOutput& EndLine() { return Text("\r\n"); }
  // Hands the collected text to the file; false once a write has failed.
  bool Flush();

  std::string m_text;

 private:
  kestrin::AtomicFileWriter* m_file;
  bool m_failed = false;
};

// The whole file's text for `scene`.
std::string BuildMqoText(const CCentigrade& scene);

// Writes `scene` to `path` (UTF-8) through a temporary file that replaces the target only when
// everything was written. False with `message` (CP932, for the caller to show) when the file
// cannot be created or written; the target is then left as it was.
bool ExportMqo(const CCentigrade& scene, const std::string& path, std::string* message = nullptr);
