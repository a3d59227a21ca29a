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
    console.waitKey();
}

void ExitProgram(Console& console, ExitStatus status) {
    console.exit(status);
}

} // namespace tovik
