#pragma once
// Paths at the system's wide-character ("W") functions on Windows. Inside
// the program a path is UTF-8 on every system, so a folder may be named in
// any script whatever the system's code page; it becomes UTF-16 only at the
// call that takes it, and names the system gives back become UTF-8 again.
#include <string>
#include <string_view>

namespace platform {

std::wstring WidePath(std::string_view path);
std::string PathFromWide(std::wstring_view path);

}  // namespace platform
