#include "frontend/title_screen.h"

#include "engine/display.h"
#include "engine/drawing.h"
#include "engine/palette.h"
#include "engine/startup.h"

// A plain title until the full title screen with its panel and chooser takes this place.
void RunTitleScreen() {
    BackgroundTintTarget[0] = 0.35f;
    BackgroundTintTarget[1] = 0.8f;
    BackgroundTintTarget[2] = 1.0f;
    SetBlendKind(3);
    SetDrawColour(60, 200, 255, 1);
    SelectFont(3, 8);
    DrawTextAt(VirtualWidth / 2, VirtualHeight / 2 - 40, GameName, 1, 1);
    SetDrawColour(255, 120, 220, 1);
    SelectFont(2, 5);
    DrawTextAt(VirtualWidth / 2, VirtualHeight / 2 + 50, GameSubtitle, 1, 1);
    ResetDrawState();
}
