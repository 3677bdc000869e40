// Sine and cosine for play. The C library's differ in the last bit from one build to another (a
// browser's, another system's), and a shard's speed or the hero's jump that differs by one bit
// makes a replay differ from its recording. These use only + - * and floor on doubles, in a fixed
// order, so every IEEE-754 build gives the same bits; a float made from their result is the
// correctly rounded sine or cosine of its float argument (a test checks it), as a good C
// library's sinf and cosf give it, so runs recorded with those play back alike.
#pragma once

namespace platform {

double PlaySine(double radians);
double PlayCosine(double radians);

}  // namespace platform
