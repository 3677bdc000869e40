// The music player's instruments: four drum kits of eight hits and eight bass, lead and
// accompaniment samples, all pitched at the scripts' "q" (C3).
#pragma once
#include "sheet.h"

namespace art {

constexpr float MusicPitchHz = 130.81f;  // C3: the note the scripts call "q"

// 284/music/d1-1.wav .. d4-8.wav, bass01..08, lead01..08, accompany01..08.
bool GenerateMusicSamples(const Output& out);

}  // namespace art
