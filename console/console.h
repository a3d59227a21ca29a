#pragma once

// The console operations the toolkit and every screen are written against: the text
// screen with its cursor and colour, the video memory behind it, and the keyboard.
#include "platform/dos_key.h"
#include "platform/screen_model.h"
#include "platform/text_console.h"
