// The game's assets: what the display step loads, in which order, from which folder.
#pragma once

// The common batch from "Files/Common/" (fonts, icons, logos, the chime, which plays the first
// time), then the effects from the game data folder.
void LoadCommonAssets();
// The game's batch: sheets, the engine test, the music, the loading screen between the loads.
void LoadGameAssets();
// Both, as the display step asks for them.
void LoadAllAssets();
