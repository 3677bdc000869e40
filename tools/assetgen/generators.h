// Every generator of the run tree's pictures and sounds. Each writes its files into the
// folders of `out` and returns false when a file could not be written.
#pragma once
#include "sheet.h"

namespace art {

bool GenerateHero(const Output& out);        // PlatRaw.png, PlatGlow.png
bool GenerateEnemies(const Output& out);     // NME01 and NME02, raw and glow
bool GeneratePickups(const Output& out);     // PickupRaw.png, PickupGlow.png
bool GenerateTiles(const Output& out);       // BG01..BG07, BG10 raw and glow
bool GenerateFontSheets(const Output& out);  // FontRaw.png, FontGlow.png
bool GenerateEffects(const Output& out);     // stars_32.png, arc.png
bool GenerateIcons(const Output& out);       // Common/icons.png
bool GenerateLogos(const Output& out);       // Common/logo.png, Common/Hubnet.png, 284/logo.png
bool GenerateSounds(const Output& out);      // 284/NNN.wav, Common/badgeget.wav, 284/music/*

// The application icon: FOLDER/hicolor/NxN/apps/glowhop.png for every size the desktop asks for
// and FOLDER/hicolor/scalable/apps/glowhop.svg; a contact picture of the sizes when
// `contactFolder` is not empty.
bool GenerateAppIcons(const std::string& folder, const std::string& contactFolder);

}  // namespace art
