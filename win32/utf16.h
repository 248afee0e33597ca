// The W API's UTF-16 texts and the description's UTF-8 ones.
#pragma once

#include <string>

namespace velmora::win32 {

std::wstring Wide(const std::string& utf8);
std::string Utf8(const std::wstring& wide);

}  // namespace velmora::win32
