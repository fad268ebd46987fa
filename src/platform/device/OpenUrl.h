#pragma once
#include <functional>
#include <string>

namespace pb {

// Opens a web link with the desktop's handler (xdg-open, started without a shell, the link as
// its one argument). Only http and https links are opened; anything else is refused and logged.
// Returns whether the link was handed on.
bool OpenURL(const std::string& url);

// http:// or https:// followed by a host, with no spaces or control characters.
bool IsOpenableUrl(const std::string& url);

// Tests put a recorder in place of the desktop handler; an empty function restores it.
void SetUrlHandler(std::function<void(const std::string&)> handler);

}  // namespace pb
