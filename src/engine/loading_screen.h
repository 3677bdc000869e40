// The loading screen drawn between the loads of the game's assets.
#pragma once

// One frame with progress `step` out of 25.
void LoadingFrame(int step);
// The crackle that sometimes sounds while loading: one chance in 23 (draws from the shared
// generator either way, so loading stays reproducible).
void MaybePlayLoadingBlip();
// The two flickering logos, glowing at `alpha`; leaves alpha blending at scale 1.
void DrawLoadingLogos(float alpha);
// Width in virtual pixels of the progress bar at `step`.
int LoadingBarWidth(int step);
