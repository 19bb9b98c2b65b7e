#pragma once

#include <string>
#include <string_view>

namespace pardovane {

// Text as reports and messages show it: the password of every URL in it
// ("scheme://user:password@host", or "//user:password@host") written as
// "***", the user name kept. Requests use the URL as written; only what
// people read loses the password.
std::u16string WithoutPasswords(std::u16string_view text);
// The same, appended to out.
void AppendWithoutPasswords(std::u16string& out, std::u16string_view text);

}  // namespace pardovane
