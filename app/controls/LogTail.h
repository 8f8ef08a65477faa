#pragma once

#include <string_view>

namespace telvix {

// The part of `text` that a pane keeping only its newest `maxLines` lines would still show
// after `text` is appended to it. Everything before the last maxLines line feeds would be
// dropped by the pane at once, so it need not be laid out at all. Only line feeds are counted:
// a pane may also break lines at a lone carriage return, so the tail can be longer than
// needed, never shorter.
std::string_view LogTailThatStays(std::string_view text, int maxLines);

}  // namespace telvix
