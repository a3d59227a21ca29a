#pragma once

// The console operations the toolkit and every screen are written against: the text
// screen with its cursor and colour, the video memory behind it, and the keyboard.
#include "platform/screen/screen_model.h"
#include "platform/terminal/dos_key.h"
#include "platform/terminal/text_console.h"
