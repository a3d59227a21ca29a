#pragma once

#include "platform/terminal/key_decoder.h"

#include <optional>

namespace tovik {

// A key that ncurses decoded (wget_wch's KEY_CODE_YES), by its DOS meaning: from the key
// table, else from the sequence the terminal's entry defines for it, with SS3 P to S as
// `pfKeys` says. A key of no DOS meaning is still a key (scan::NoDosKey); only KEY_RESIZE
// and the like give nothing.
std::optional<TermInput> MapCursesKey(int code, KeyDecoder::PfKeys pfKeys);

} // namespace tovik
