#include "console/banner.h"

#include "console/crunched_screen.h"

namespace tovik {

void TitleBanner(Console& console) {
    console.setColor(15, 0);
    console.clearScreen();
    ShowCrunched(console, TitleImage(), 0);
    console.locate(4, 1);
}

void PressAnyKey(Console& console) {
    console.setColor(10, 0);
    console.write("Press the <ANY> key if you can find it ...");
    // Whatever came before (a field closed, a question answered): the wait looks the same.
    console.showCursor();
    console.waitKey();
}

void OwedKey::ask() {
    if (owed_) {
        owed_ = false;
        PressAnyKey(console_);
    }
}

void ExitProgram(Console& console, ExitStatus status) {
    console.exit(status);
}

} // namespace tovik
