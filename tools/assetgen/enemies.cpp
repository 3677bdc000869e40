// The enemy sheet: one row per enemy kind, frames 0 to 6 its animation loop, each creature in
// its own hue and facing right (the game mirrors them). Row 4 and 5 (the ducks) keep their egg
// bullet in frame 7, row 7 (the blob) its squashed body in frame 8. The boss in row 9 is drawn
// four times as large by the game, so it fills its cell with plain, bold shapes. Kinds 11 to 20
// live on the second enemy sheet in the same layout; only kind 14, the drifting jelly, is drawn.
#include <algorithm>
#include <cmath>

#include "figure_kit.h"
#include "generators.h"

namespace art {

namespace {

// Hues are in degrees and are passed to the drawing helpers by each creature's function. The two
// ducks share one function, so DuckLeftHue and DuckRightHue are what colours kinds 5 and 6
// differently, along with the egg each one fires.
constexpr float BatHue = 272, JackHue = 333, WalkerHue = 118, SpinnerHue = 52;
constexpr float DuckLeftHue = 26, DuckRightHue = 84, RunnerHue = 0, BlobHue = 238;
constexpr float BeetleHue = 212, BossHue = 302, JellyHue = 338;
// The jelly is a softer pink than the jack's magenta, so the two read apart side by side.
constexpr float JellySaturation = 0.6f;
// The floor line inside a 64-pixel cell. y grows downward, so Ground - 5 is five pixels above the
// floor. The walking creatures measure their feet from it, which keeps them at one height when the
// game switches frames.
constexpr float Ground = 56;

// The loop position of an animation frame, 0..2 pi over frames 0..6.
float Phase(int frame) { return 2 * FigurePi * frame / 7.0f; }

// ---- 1: bat ------------------------------------------------------------------------------

std::vector<Vec2> BatWing(Vec2 shoulder, float angle, float reach, bool left) {
    // The outline is written with the shoulder at the origin and the wing reaching to the right,
    // negative y being up. That lets one point list serve both wings.
    std::vector<Vec2> wing = SmoothClosed({{0, -1.5f},
                                           {6, -6.5f},
                                           {13, -6},
                                           {21, -2.5f},
                                           {17, 1.5f},
                                           {15, 6},
                                           {11.5f, 4},
                                           {8, 8.5f},
                                           {4.5f, 4.5f},
                                           {0.5f, 6}},
                                          3);
    // Only x is scaled, and before the turn, so the wing grows along its own span. Scaling after
    // the turn would stretch it across the screen instead and distort a raised wing.
    for (Vec2& p : wing) p.x *= reach;
    // The angle is negated because turns run clockwise on screen, so a positive flap has to become
    // a counter-clockwise turn to raise a wing that points right. The mirror comes last, which
    // makes the left wing rise by the same amount as the right one.
    wing = Transformed(wing, shoulder, 1, -angle);
    return left ? MirrorX(wing, shoulder.x) : wing;
}

// Paints back to front: wings, ears, body, then the face, so the round body hides the wing roots
// and ear bases. The face sits right of the centre line, which is what makes the bat look to the
// right.
void DrawBat(Canvas& cell, int frame) {
    const float w = Phase(frame);
    const float flap = 38 * std::cos(w);  // + wings up
    const float reach = 0.92f + 0.1f * std::sin(w);
    // The body sinks while the wings are up and rises on the downstroke. In frame 0 the flap is 38
    // degrees and y is 35.5; in frame 3 the cosine is about -0.9, giving a flap near -34 and y
    // near 30.7.
    const Vec2 c{32, 33 + 2.5f * std::cos(w)};
    for (bool left : {true, false}) {
        const Vec2 shoulder = c + Vec2{left ? -6.0f : 6.0f, -2};
        const std::vector<Vec2> wing = BatWing(shoulder, flap, reach, left);
        Body(cell, wing, BatHue, 3.2f, 0.35f, 0.75f);
        // Finger bones from the wrist to the scallops.
        std::vector<Vec2> bones = {{6, -6.5f}, {15, 6}, {6, -6.5f}, {8, 8.5f}};
        // The bones repeat three outline points of BatWing and must go through the same reach,
        // turn and mirror in the same order. A change to the wrist, the scallops or the steps in
        // one place has to be made in the other, or the bones slide off the wing.
        for (Vec2& p : bones) p.x *= reach;
        bones = Transformed(bones, shoulder, 1, -flap);
        if (left) bones = MirrorX(bones, shoulder.x);
        Stroke(cell, {bones[0], bones[1]}, false, 1.8f, Neon(BatHue, 1, 0.5f), 0.8f);
        Stroke(cell, {bones[2], bones[3]}, false, 1.8f, Neon(BatHue, 1, 0.5f), 0.8f);
    }
    // Ears, then the round body over their roots.
    Body(cell, Shifted({{-6.5f, -5}, {-8, -16}, {-1.5f, -8.5f}}, c), BatHue, 3, 0.35f, 0.9f);
    Body(cell, Shifted({{2, -8.5f}, {7, -15.5f}, {8, -4}}, c), BatHue, 3, 0.35f, 0.9f);
    Body(cell, Ellipse(c, 9, 9.5f, 0, 36), BatHue, 3.8f, 0.4f, 0.9f);
    // Tiny feet.
    Stroke(cell, {c + Vec2{-3, 9}, c + Vec2{-3.5f, 12}}, false, 2.4f, Neon(BatHue), 1);
    Stroke(cell, {c + Vec2{2, 9}, c + Vec2{2.5f, 12}}, false, 2.4f, Neon(BatHue), 1);
    Eye(cell, c + Vec2{0, -1.5f}, 2.7f, 3.4f, {0.8f, 0.2f}, 1, BatHue);
    Eye(cell, c + Vec2{6, -1.8f}, 2.3f, 3.2f, {0.8f, 0.2f}, 1, BatHue);
    Brow(cell, c + Vec2{-2.5f, -5.5f}, c + Vec2{2, -4.2f}, BatHue);
    // A grin with two fangs.
    Stroke(cell, SmoothOpen({c + Vec2{0, 4}, c + Vec2{3.5f, 5.2f}, c + Vec2{7, 3.6f}}), false, 1.6f,
           Neon(BatHue, 1, 0.4f));
    FillPolygon(cell, Shifted({{1.2f, 4.3f}, {2.8f, 4.8f}, {2, 7}}, c), {1, 1, 1});
    FillPolygon(cell, Shifted({{4.6f, 4.9f}, {6.1f, 4.4f}, {5.5f, 6.8f}}, c), {1, 1, 1});
}

// ---- 2: jack-in-the-box hopper -------------------------------------------------------------

void DrawJack(Canvas& cell, int frame) {
    // One value drives the whole bounce. Frame 2 has a sine near 0.97, so stretch is about 0.99
    // and the spring nearly 16 pixels long; frame 5 is the opposite, with a spring of about 6 and
    // the box at its widest and lowest.
    const float w = Phase(frame);
    const float stretch = 0.5f + 0.5f * std::sin(w);  // 0 coiled, 1 sprung
    const float spring = 6 + 10 * stretch;
    const float squash = 1 - stretch;
    // The box, a little wider while the spring presses down.
    const float boxW = 27 + 3 * squash, boxH = 15 - 2 * squash;
    // The top is worked out from the floor up, so the bottom edge stays at Ground + 1.5 while the
    // height changes. With squash 0 the box is 15 high and starts at 42.5; with squash 1 it is 13
    // high and starts at 44.5.
    const float boxX = 32 - boxW / 2, boxTop = Ground + 1.5f - boxH;
    // Open lid hinged at the back, flapping with the bounce.
    const Vec2 hinge{boxX + 1, boxTop};
    // At 200 degrees the lid points left and slightly up; at 225 it stands halfway up. The other
    // two corners are 3.5 pixels off at a right angle, which gives the lid its thickness.
    const float lidAngle = 200 + 25 * stretch;
    const Vec2 lidEnd = Polar(hinge, 15, lidAngle);
    const Vec2 lidSide = Polar(lidEnd, 3.5f, lidAngle + 90);
    Body(cell, {hinge, lidEnd, lidSide, Polar(hinge, 3.5f, lidAngle + 90)}, JackHue, 3, 0.3f, 0.8f);

    // The spring coil from the box to the head.
    const Vec2 base{32, boxTop + 1};
    const float lean = 3 * std::cos(w);
    std::vector<Vec2> coil;
    const int turns = 4;
    for (int i = 0; i <= turns * 2; ++i) {
        const float t = static_cast<float>(i) / (turns * 2);
        // Nine points zigzag five pixels to either side, but the first and last stay on the axis
        // so the coil meets the box and the head in the middle. The lean grows with t, so the foot
        // stays put and the top moves by the full lean.
        const float side = (i == 0 || i == turns * 2) ? 0 : (i % 2 ? 5.0f : -5.0f);
        coil.push_back({base.x + side + lean * t, base.y - spring * t});
    }
    Line(cell, coil, JackHue, 2.8f, 0.8f);

    // Drawn after the coil, whose foot lies one pixel below the box top, so the front of the box
    // covers that end.
    Body(cell, RoundedRect(boxX, boxTop, boxW, boxH, 3), JackHue, 3.8f, 0.4f, 0.95f);
    // A star on the box front.
    Body(cell, Star({32, boxTop + boxH / 2 + 0.5f}, 5.5f, 2.4f, 5), JackHue, 2, 0.9f, 0);

    // Head with a two-horned jester cap whose bells lag behind the bounce.
    const Vec2 head{base.x + lean, base.y - spring - 8};
    const float tilt = -6 * std::cos(w + 0.8f);
    const float sway = 5 * std::cos(w + 1.6f);
    const std::vector<Vec2> hornL = SmoothClosed(
        {head + Vec2{-7, -4}, head + Vec2{-13, -10 + sway * 0.3f},
         head + Vec2{-17 + sway * 0.3f, -6 + sway}, head + Vec2{-12, -12}, head + Vec2{-3, -9}},
        4);
    const std::vector<Vec2> hornR =
        SmoothClosed({head + Vec2{2, -9}, head + Vec2{9, -15}, head + Vec2{16, -12 + sway},
                      head + Vec2{10, -11 - sway * 0.2f}, head + Vec2{7, -4}},
                     4);
    Body(cell, Transformed(hornL, {0, 0}, 1, tilt, head), JackHue, 3, 0.45f, 0.9f);
    Body(cell, Transformed(hornR, {0, 0}, 1, tilt, head), JackHue, 3, 0.45f, 0.9f);
    // These are the tip points of hornL and hornR again, turned by the same tilt about the same
    // pivot. They must match the horn lists, or the bells come away from the cap.
    const std::vector<Vec2> bells =
        Transformed({head + Vec2{-17 + sway * 0.3f, -6 + sway}, head + Vec2{16, -12 + sway}},
                    {0, 0}, 1, tilt, head);
    for (const Vec2& b : bells) {
        FillCircle(cell, b, 2.6f, {1, 1, 1});
        Stroke(cell, Circle(b, 2.6f, 16), true, 1.6f, Neon(JackHue), 1);
    }
    Body(cell, Circle(head, 9, 36), JackHue, 3.8f, 0.4f, 0.95f);
    Eye(cell, head + Vec2{0.5f, -1.5f}, 2.5f, 3.2f, {0.8f, 0}, 1, JackHue);
    Eye(cell, head + Vec2{6, -1.8f}, 2.2f, 3, {0.8f, 0}, 1, JackHue);
    // A wide grin and a round nose.
    Stroke(cell, Arc(head + Vec2{3, 1.5f}, 4.5f, 20, 160, 12), false, 1.8f,
           Neon(JackHue, 1, 0.35f));
    FillCircle(cell, head + Vec2{4.2f, 2}, 1.8f, Neon(JackHue, 1, 0.6f));
}

// ---- 3: walker ------------------------------------------------------------------------------

void DrawWalker(Canvas& cell, int frame) {
    const float w = Phase(frame);
    const float thighLength = 8, shinLength = 8;
    auto leg = [](float phase, float& thigh, float& shin) {
        thigh = 30 * std::sin(phase);
        // The shin angle is at least 4 degrees less than the thigh angle, so the knee bends one
        // way only. The extra bend of up to 45 degrees comes while the thigh angle is growing, and
        // is gone in the other half of the step.
        shin = thigh - (4 + 45 * std::max(0.0f, std::cos(phase)));
    };
    float nearThigh, nearShin, farThigh, farShin;
    leg(w, nearThigh, nearShin);
    leg(w + FigurePi, farThigh, farShin);
    const Vec2 hipBase{32, 38};
    // Both legs are first posed from a trial hip to find which foot is lower, meaning the larger
    // y. The hip is then shifted so that this foot stands at Ground - 1.5: a lowest foot at 53
    // gives a drop of 1.5. The body hangs on the hip, so it rises and falls with the gait and no
    // foot sinks into the floor.
    const float lowest = std::max(Limb(hipBase, thighLength, nearThigh, shinLength, nearShin)[2].y,
                                  Limb(hipBase, thighLength, farThigh, shinLength, farShin)[2].y);
    const float drop = Ground - 1.5f - lowest;
    const Vec2 hip = hipBase + Vec2{0, drop};
    auto drawLeg = [&](Vec2 root, float thigh, float shin, float value) {
        const std::vector<Vec2> limb = Limb(root, thighLength, thigh, shinLength, shin);
        // The near leg crosses the body, so it gets a wider dark line underneath to set it apart.
        // The far leg is passed 0.5 and skips this, since the body is drawn over it.
        if (value >= 1) PlainStroke(cell, limb, false, 6, Neon(WalkerHue, 0.08f), 0.9f);
        Line(cell, limb, WalkerHue, 3.6f, value);
        // The foot follows the shin at a reduced angle, and the clamp stops the toe tipping too
        // far. For the near leg in frame 6 the shin is about -55.5 degrees, so the toe would be at
        // -33 and is held at -30.
        const float toe = std::clamp(shin * 0.6f, -30.0f, 50.0f);
        Stroke(cell, {Polar(limb[2], 2, toe + 180), Polar(limb[2], 5.5f, toe)}, false, 3.6f,
               Neon(WalkerHue, value), 1, value < 1 ? 0.2f : 0.45f);
        // A knee knob.
        FillCircle(cell, limb[1], 1.9f, Neon(WalkerHue, value));
    };
    // The far leg comes before the body and the near leg after it; this order is what gives the
    // walker depth.
    drawLeg(hip + Vec2{-2.5f, 0}, farThigh, farShin, 0.5f);
    // An egg-shaped body with one big eye, a sprout on top and a little mouth.
    const Vec2 body = hip + Vec2{1, -12};
    const float tilt = 4 * std::sin(w * 2);
    // The distance 12.5 is the body's upright radius and the angle includes the same tilt, so the
    // sprout stays rooted at the top of the egg as it rocks. The tilt runs at twice the loop
    // speed, one full rock for each of the two steps.
    const Vec2 sproutBase = Polar(body, 12.5f, -90 + tilt);
    const Vec2 sproutTop = sproutBase + Vec2{-1.5f + tilt * 0.2f, -6};
    Line(cell, {sproutBase, sproutTop}, WalkerHue, 2.6f);
    const std::vector<Vec2> leaf = Transformed(
        SmoothClosed({{0, 0}, {4, -3.5f}, {9, -3}, {5, 1.5f}}, 4), sproutTop, 1, -30 + tilt * 3);
    FillPolygon(cell, leaf, Neon(WalkerHue, 1, 0.6f), 0.9f);
    Stroke(cell, leaf, true, 2, Neon(WalkerHue), 1, 0.3f);
    Body(cell, Ellipse(body, 11, 12.5f, tilt, 40), WalkerHue, 3.8f, 0.45f, 0.95f);
    Eye(cell, body + Vec2{3.5f, -2.5f}, 5.4f, 6, {0.75f, 0.1f}, frame == 4 ? 0.15f : 1, WalkerHue);
    Stroke(cell, Arc(body + Vec2{4.5f, 6}, 2.2f, 200, 340, 8), false, 1.7f,
           Neon(WalkerHue, 1, 0.4f));
    drawLeg(hip + Vec2{2.5f, 0}, nearThigh, nearShin, 1);
}

// ---- 4: spinner -----------------------------------------------------------------------------

void DrawSpinner(Canvas& cell, int frame) {
    const Vec2 c{32, 32};
    // The four blades are 90 degrees apart, so a quarter turn looks the same as none. Seven frames
    // of about 12.9 degrees make up that quarter, and the step from frame 6 back to frame 0 is as
    // large as the others. A different blade count needs a different turn here.
    const float turn = frame * 90.0f / 7;
    // Motion trails behind each blade tip.
    for (int i = 0; i < 4; ++i) {
        // The angle is that of the blade tip. Four arcs of 9 degrees run from 36 degrees behind it
        // up to the tip, with alpha rising through 0.12, 0.24, 0.36 and 0.48, so the trail fades
        // away from the blade.
        const float a = turn + 90.0f * i + 30;
        for (int s = 0; s < 4; ++s) {
            Stroke(cell, Arc(c, 22.5f - s * 0.3f, a - 36 + s * 9, a - 27 + s * 9, 4), false, 2,
                   Neon(SpinnerHue, 1, 0.5f), 0.12f + 0.12f * s);
        }
    }
    for (int i = 0; i < 4; ++i) {
        const float a = turn + 90.0f * i;
        std::vector<Vec2> blade =
            SmoothClosed({Polar(c, 7, a - 22), Polar(c, 15, a - 4), Polar(c, 23, a + 30),
                          Polar(c, 15, a + 24), Polar(c, 7, a + 22)},
                         5);
        Body(cell, blade, SpinnerHue, 3.2f, 0.4f, 0.85f);
    }
    // The hub has a radius of 9.5 and the blades start at 7, so it has to be drawn after them to
    // hide their inner ends.
    Body(cell, Circle(c, 9.5f, 36), SpinnerHue, 3.8f, 0.45f, 0.95f);
    Eye(cell, c + Vec2{-0.5f, -1}, 2.3f, 3, {0.8f, 0}, 1, SpinnerHue);
    Eye(cell, c + Vec2{4.5f, -1.2f}, 2.1f, 2.8f, {0.8f, 0}, 1, SpinnerHue);
    Brow(cell, c + Vec2{-3, -4.8f}, c + Vec2{1.5f, -3.6f}, SpinnerHue);
    Brow(cell, c + Vec2{7, -4.8f}, c + Vec2{3.5f, -3.8f}, SpinnerHue);
    Stroke(cell, {c + Vec2{0, 4.2f}, c + Vec2{5, 3.6f}}, false, 1.7f, Neon(SpinnerHue, 1, 0.4f));
}

// ---- 5 and 6: ducks and their egg bullets -----------------------------------------------------

void DrawDuck(Canvas& cell, int frame, float hue, bool crest) {
    // Frame 0 is the shot: beak wide, body kicked back. Frames 1 to 6 idle, then puff up to fire.
    const bool firing = frame == 0;
    // Puff is 0 up to frame 3, then a third, two thirds and 1 in frames 4 to 6. The loop then
    // returns to frame 0, so the duck is fully puffed just before the shot.
    const float puff = frame >= 4 ? (frame - 3) / 3.0f : 0;
    const float bob = firing ? 0 : 0.8f * std::sin(Phase(frame) * 2);
    // This offset is shared by body, wing and head, so they move as one. In the shot frame it is
    // 2.5 pixels back and 2.5 up; the feet do not use it.
    const Vec2 o{firing ? -2.5f : 0, bob - puff * 1.2f - 2.5f};
    const float grow = 1 + 0.07f * puff;
    const Vec2 bodyCentre{29, 46};
    std::vector<Vec2> body = SmoothClosed({{11, 34},
                                           {17, 40},
                                           {27, 38.5f},
                                           {37, 38},
                                           {44, 44},
                                           {42, 52},
                                           {32, 55.5f},
                                           {20, 55},
                                           {14, 50},
                                           {12.5f, 42}},
                                          5);
    // Growth is taken about the body centre before the offset is added, so puffing up does not
    // push the duck sideways. At full puff the factor is 1.07 and the point (11, 34) goes to about
    // (9.7, 33.2) before the offset.
    for (Vec2& p : body) p = bodyCentre + (p - bodyCentre) * grow + o;
    // Webbed feet stay on the ground.
    for (float x : {24.0f, 33.0f}) {
        Line(cell, {{x, Ground - 5}, {x, Ground - 1}}, hue, 2.4f);
        Body(cell, {{x - 2, Ground - 1.5f}, {x + 5.5f, Ground + 0.5f}, {x - 2.5f, Ground + 0.5f}},
             hue, 2.4f, 0.8f, 0.9f);
    }
    Body(cell, body, hue, 3.8f, 0.4f, 0.95f);
    // A folded wing that lifts as the duck puffs up.
    const std::vector<Vec2> wing =
        SmoothClosed({{20, 44}, {28, 41}, {35, 44}, {30, 49}, {22, 48.5f}}, 4);
    Body(cell, Transformed(wing, o, 1, -8 * puff, {34, 44}), hue, 2.6f, 0.5f, 0);
    // Head, beak and eye.
    const Vec2 head = Vec2{38, 28} + o + Vec2{-puff * 1.5f, 0};
    if (crest) {
        Body(cell,
             SmoothClosed({head + Vec2{-3, -6}, head + Vec2{-7, -13}, head + Vec2{-1, -9},
                           head + Vec2{1, -14}, head + Vec2{2, -7}},
                          3),
             hue, 2.6f, 0.6f, 0.9f);
    }
    // The full opening of the beak in degrees. The lower half turns down by 45 percent of it and
    // the upper half up by 55 percent, both about the hinge, so the shot's 16 degrees become 7.2
    // and 8.8.
    const float open = firing ? 16 : 2 + 4 * puff;
    const Vec2 hinge = head + Vec2{6.5f, 1.5f};
    const std::vector<Vec2> upper = {hinge + Vec2{0, -3}, hinge + Vec2{7, -3.5f},
                                     hinge + Vec2{11.5f, -1.5f}, hinge + Vec2{9, 0.5f}, hinge};
    const std::vector<Vec2> lower = {hinge, hinge + Vec2{9, 0.5f}, hinge + Vec2{10, 2.5f},
                                     hinge + Vec2{1, 3.5f}};
    // The head is drawn between the two halves of the beak: it covers the root of the lower one,
    // while the upper one lies on top of it.
    Body(cell, Transformed(lower, {0, 0}, 1, open * 0.45f, hinge), hue, 2.8f, 0.7f, 0.9f);
    Body(cell, Circle(head, 8.5f, 36), hue, 3.8f, 0.4f, 0.95f);
    Body(cell, Transformed(upper, {0, 0}, 1, -open * 0.55f, hinge), hue, 2.8f, 0.7f, 0.9f);
    Eye(cell, head + Vec2{1.5f, -2}, 2.8f, 3.4f, {0.8f, 0.1f}, 1, hue);
    Brow(cell, head + Vec2{-1.5f, -6.5f}, head + Vec2{4, -4.8f}, hue);
    if (firing) {
        // Muzzle flash at the open beak.
        const Vec2 flash = hinge + Vec2{13, -0.5f};
        Body(cell, Star(flash, 6.5f, 2.6f, 6, 0), hue, 2, 0.9f, 0);
        FillCircle(cell, flash, 2.2f, {1, 1, 1});
    }
}

// Draws the bullet alone in its own cell. The speed lines start at x 30, just inside the egg's
// left edge at 29, and are drawn first so the egg covers that end.
void DrawEgg(Canvas& cell, float hue) {
    const Vec2 c{36, 32};
    SpeedLines(cell, c.x - 6, 14, {29, 32.5f, 36}, hue, 0.8f);
    Body(cell, Ellipse(c, 7, 5.2f, 0, 32), hue, 3.4f, 0.8f, 0.9f);
    FillEllipse(cell, c + Vec2{1.5f, -1.5f}, 2.6f, 1.4f, -15, {1, 1, 1}, 0.9f);
}

// ---- 7: charging runner ---------------------------------------------------------------------

void DrawRunner(Canvas& cell, int frame) {
    const float w = Phase(frame);
    // The absolute value gives two hops per loop, and the minus sign means the body only ever
    // rises from y 40, by up to 1.6 pixels.
    const float bob = -1.6f * std::abs(std::sin(w));
    const Vec2 body{28, 40 + bob};
    // Dust kicked up behind.
    for (int i = 0; i < 3; ++i) {
        // Three puffs share one life cycle, a third apart: in frame 0 their ages are 0, 0.33 and
        // 0.67. Seven frames add exactly 1, so the loop closes. A puff fades to nothing as its age
        // nears 1, which hides its jump back to the start.
        const float age = std::fmod(frame / 7.0f + i / 3.0f, 1.0f);
        const Vec2 puff{14 - 10 * age, Ground - 2 - 5 * age};
        SoftSpot(cell, puff, 2 + 3 * age, Neon(RunnerHue, 1, 0.5f), 0.8f * (1 - age));
    }
    SpeedLines(cell, 11, 8, {31, 37}, RunnerHue, 0.4f);
    // Four short legs at a gallop: far pair dim, near pair bright.
    auto leg = [&](Vec2 root, float phase, float value) {
        const float thigh = 40 * std::sin(phase);
        const float shin = thigh - 35 * std::max(0.0f, std::cos(phase));
        const std::vector<Vec2> limb = Limb(root, 6, thigh, 6, shin);
        if (value >= 1) PlainStroke(cell, limb, false, 6.4f, Neon(RunnerHue, 0.08f), 0.9f);
        Line(cell, limb, RunnerHue, 3.6f, value);
        // Both ends are the same point, so the stroke's round caps leave just a dot, which serves
        // as the paw.
        Stroke(cell, {limb[2], limb[2]}, false, 4.6f, Neon(RunnerHue, value), 1, 0.3f);
    };
    // Hind and front legs are half a cycle apart. The far pair also runs 0.6 radians ahead of the
    // near pair, so the far legs are not hidden exactly behind the near ones. They are drawn
    // before the body, and the near pair after it.
    leg(body + Vec2{-9, 5}, w + 0.6f, 0.5f);
    leg(body + Vec2{8, 5}, w + FigurePi + 0.6f, 0.5f);
    // A tail tuft that flicks.
    const Vec2 tailRoot = body + Vec2{-13, -3};
    Line(cell,
         SmoothOpen({tailRoot, tailRoot + Vec2{-4, -3}, tailRoot + Vec2{-6, -7 + std::sin(w) * 2}}),
         RunnerHue, 2.6f);
    Body(cell, Ellipse(body, 14, 9.5f, -6, 40), RunnerHue, 3.8f, 0.4f, 0.95f);
    // Back ridge spikes.
    for (int i = 0; i < 3; ++i) {
        // The three spikes stand at -120, -98 and -76 degrees, where -90 is straight up, so the
        // ridge lies slightly towards the tail.
        const Vec2 base = Polar(body, 9.5f, -120 + i * 22.0f) + Vec2{0, 0.5f};
        Body(cell, {base + Vec2{-2.5f, 0.5f}, base + Vec2{-2, -4.5f}, base + Vec2{2.5f, 0}},
             RunnerHue, 2.2f, 0.6f, 0.9f);
    }
    leg(body + Vec2{-7, 6}, w, 1);
    leg(body + Vec2{10, 6}, w + FigurePi, 1);
    // Head low and forward with a horn, a frown and a snout.
    const Vec2 head = body + Vec2{16, 1};
    Body(cell, SmoothClosed({head + Vec2{-1, -5}, head + Vec2{6, -14}, head + Vec2{4, -5}}, 4),
         RunnerHue, 2.8f, 0.6f, 0.9f);
    Body(cell, Circle(head, 8, 36), RunnerHue, 3.8f, 0.4f, 0.95f);
    Body(cell, Ellipse(head + Vec2{6.5f, 3}, 4.2f, 3.2f, 0, 24), RunnerHue, 2.6f, 0.6f, 0.9f);
    FillCircle(cell, head + Vec2{8, 2.5f}, 0.9f, {1, 1, 1});
    Eye(cell, head + Vec2{1.5f, -2}, 2.9f, 3.4f, {0.9f, 0.2f}, 1, RunnerHue);
    Brow(cell, head + Vec2{-2.5f, -6.8f}, head + Vec2{5, -3.8f}, RunnerHue);
}

// ---- 8: blob --------------------------------------------------------------------------------

void DrawBlobShape(Canvas& cell, float width, float height, float lean, float eyeOpen, bool dizzy) {
    // The blob is measured upward from this fixed base, so it stays on the floor at any height.
    // The lean is added to the three upper points only, which makes the top sway while the foot
    // stays in place.
    const float cx = 31, base = Ground + 1;
    const std::vector<Vec2> outline =
        SmoothClosed({{cx - width / 2, base - 1},
                      {cx - width / 2 - 1, base - height * 0.45f},
                      {cx - width * 0.28f + lean, base - height * 0.92f},
                      {cx + lean, base - height},
                      {cx + width * 0.3f + lean, base - height * 0.9f},
                      {cx + width / 2 + 1, base - height * 0.42f},
                      {cx + width / 2, base - 1},
                      {cx, base + 0.5f}},
                     6);
    Body(cell, outline, BlobHue, 4, 0.75f, 0.9f);
    // Bubbles floating in the jelly.
    for (const Vec2& b : {Vec2{cx - width * 0.28f, base - height * 0.3f},
                          Vec2{cx - width * 0.15f, base - height * 0.16f}}) {
        // The radius is capped at 2 but shrinks with a low body: a height of 27 gives 2, the
        // squashed height of 8 gives 0.72.
        const float r = std::min(2.0f, height * 0.09f);
        Stroke(cell, Circle(b, r, 12), true, 1.2f, Neon(BlobHue, 1, 0.35f), 0.8f);
    }
    // Glossy highlight.
    const Vec2 top{cx + lean * 0.7f, base - height * 0.55f};
    // The smaller of width and scaled height sets the arc, so a flat blob does not get a highlight
    // sized for its width. At 31 by 27 the radius is about 9.9; at 42 by 8 it is about 4.1.
    Stroke(cell, Arc(top, std::min(width, height * 1.6f) * 0.32f, 200, 250, 8), false, 2, {1, 1, 1},
           0.7f);
    const Vec2 face{cx + width * 0.12f + lean * 0.8f, base - height * 0.55f};
    // The dizzy face is two crosses and ends the function, so eyeOpen has no effect and no mouth
    // is drawn.
    if (dizzy) {
        for (float dx : {-3.5f, 4.0f}) {
            const Vec2 e = face + Vec2{dx, 0};
            Stroke(cell, {e + Vec2{-1.8f, -1.5f}, e + Vec2{1.8f, 1.5f}}, false, 1.8f,
                   Neon(BlobHue, 1, 0.3f));
            Stroke(cell, {e + Vec2{-1.8f, 1.5f}, e + Vec2{1.8f, -1.5f}}, false, 1.8f,
                   Neon(BlobHue, 1, 0.3f));
        }
        return;
    }
    Eye(cell, face + Vec2{-2.8f, -2}, 3, 3.9f, {0.8f, 0.2f}, eyeOpen, BlobHue);
    Eye(cell, face + Vec2{4.4f, -2.2f}, 2.7f, 3.7f, {0.8f, 0.2f}, eyeOpen, BlobHue);
    FillEllipse(cell, face + Vec2{1.5f, 4.5f}, 1.8f, 1.3f, 0, Neon(BlobHue, 0.15f));
    Stroke(cell, Ellipse(face + Vec2{1.5f, 4.5f}, 1.8f, 1.3f, 0, 16), true, 1.3f,
           Neon(BlobHue, 1, 0.4f));
}

void DrawBlob(Canvas& cell, int frame) {
    const float w = Phase(frame);
    const float s = std::sin(w);
    // Width and height change in opposite directions, so the blob seems to keep its volume: about
    // 36 by 22 in frame 2 and 26 by 32 in frame 5, where it also blinks. The lean uses the cosine
    // and so peaks between those extremes.
    DrawBlobShape(cell, 31 + 5 * s, 27 - 5 * s, 3.5f * std::cos(w), frame == 5 ? 0.1f : 1, false);
}

// Uses the same shape as the living blob, 42 wide and 8 high, so its top is at y 49. The stars are
// at 43, 40 and 43, clear above it, and are centred on the blob's own x of 31.
void DrawSquashedBlob(Canvas& cell) {
    DrawBlobShape(cell, 42, 8, 0, 1, true);
    // Little stars circling over the flattened blob.
    for (int i = 0; i < 3; ++i) {
        const Vec2 star{20 + 11.0f * i, Ground - 13 - (i % 2) * 3.0f};
        Body(cell, Star(star, 3.2f, 1.3f, 4, -90 + i * 20.0f), BlobHue, 1.6f, 0.9f, 0);
    }
}

// ---- 9: surging beetle ----------------------------------------------------------------------

void DrawBeetle(Canvas& cell, int frame) {
    // The beetle speeds up through its loop: it leans in and trails streaks as it surges.
    const float surge = frame / 6.0f;
    const float w = Phase(frame);
    const float lean = 6 * surge;
    const Vec2 pivot{30, Ground - 8};
    // Frame 2, with a surge of 0.33, is the first to show streaks. Their length setting goes from
    // 8 there to 14 in frame 6, and their alpha from about 0.38 to 0.65.
    if (surge > 0.3f) {
        SpeedLines(cell, 14, 5 + 9 * surge, {32, 38, 44}, BeetleHue, 0.25f + 0.4f * surge);
    }
    // Insect legs: out from under the shell to a raised knee, then down to the ground; the three
    // near legs and the three far ones step in turn.
    auto leg = [&](float x, int pair, float phase, float value) {
        const float splay = static_cast<float>(pair - 1);  // rear legs reach back, front forward
        // The root turns with the shell so the leg stays attached, while foot and knee heights are
        // taken from Ground. The feet therefore keep to the floor however far the beetle leans.
        const Vec2 root = Transformed({{x, 45}}, {0, 0}, 1, lean, pivot)[0];
        const float stride = 2.5f + 2 * surge;
        // The foot is lifted while the cosine is positive, which is also when the sine carries it
        // forward; it then slides back at floor level. The knee makes half the swing, so the leg
        // bends instead of moving stiffly.
        const Vec2 foot{root.x + splay * 7 + stride * std::sin(phase),
                        Ground - 2.5f * std::max(0.0f, std::cos(phase))};
        const Vec2 knee{root.x + splay * 4.5f + 1.5f + stride * 0.5f * std::sin(phase),
                        Ground - 6.5f - std::max(0.0f, std::cos(phase))};
        Line(cell, {root, knee, foot}, BeetleHue, 2.8f, value);
    };
    // The middle leg is half a cycle off from the front and rear ones, and the far side is shifted
    // by another half. The near front and rear legs thus move together with the far middle one,
    // and the other three alternate with them.
    for (int i = 0; i < 3; ++i) leg(20 + 8.0f * i, i, w + (i % 2 ? FigurePi : 0) + FigurePi, 0.5f);
    for (int i = 0; i < 3; ++i) leg(22 + 9.0f * i, i, w + (i % 2 ? FigurePi : 0), 1);
    // Domed shell with its split line and a gloss.
    const std::vector<Vec2> shell = Transformed(
        SmoothClosed({{12, 46}, {14, 36}, {24, 29}, {36, 29.5f}, {44, 35}, {46, 46}, {29, 48.5f}},
                     6),
        {0, 0}, 1, lean, pivot);
    const Vec2 headC = Transformed({{48.5f, 42.5f}}, {0, 0}, 1, lean, pivot)[0];
    // Antennae.
    Line(cell,
         SmoothOpen({headC + Vec2{0, -4}, headC + Vec2{2, -10}, headC + Vec2{6 + surge * 2, -13}}),
         BeetleHue, 2);
    // A horn sweeping up in front.
    Body(cell,
         Transformed(SmoothClosed({{50, 41}, {56, 38}, {59, 31}, {57.5f, 38.5f}, {52, 45}}, 4),
                     {0, 0}, 1, lean, pivot),
         BeetleHue, 2.6f, 0.6f, 0.9f);
    Body(cell, Circle(headC, 6, 28), BeetleHue, 3.4f, 0.45f, 0.95f);
    // The shell is drawn after the legs and the head, so it covers the leg roots and the back of
    // the head.
    Body(cell, shell, BeetleHue, 3.8f, 0.4f + 0.3f * surge, 0.95f);
    Stroke(
        cell,
        Transformed(SmoothOpen({{44, 37}, {34, 35}, {25, 38}, {18, 46}}), {0, 0}, 1, lean, pivot),
        false, 2, Neon(BeetleHue, 1, 0.55f), 0.9f);
    Stroke(cell, Transformed(Arc({29, 45}, 11.5f, 215, 265, 8), {0, 0}, 1, lean, pivot), false, 2,
           {1, 1, 1}, 0.55f);
    Eye(cell, headC + Vec2{1.5f, -1}, 2.3f, 2.9f, {0.8f, 0}, 1, BeetleHue);
    Brow(cell, headC + Vec2{-1.5f, -4.8f}, headC + Vec2{3.5f, -3.2f}, BeetleHue);
}

// ---- 10: the boss ---------------------------------------------------------------------------

// A half-lidded eye: the lid cuts off the top of the eye with a heavy line.
void SmugEye(Canvas& cell, Vec2 centre, float rx, float ry, float lidDrop, float lidTilt,
             bool blink) {
    // In a blink the closed eye is all that is drawn, because a lid over it would show as a second
    // line.
    Eye(cell, centre, rx, ry, {0.7f, 0.35f}, blink ? 0 : 1, BossHue);
    if (blink) return;
    std::vector<Vec2> cap = Ellipse(centre, rx + 1.2f, ry + 1.2f, 0, 32);
    for (Vec2& p : cap) {
        const float lid = centre.y - ry + lidDrop + (p.x - centre.x) * lidTilt;
        // The cap starts as an ellipse slightly larger than the eye. Points below the sloping lid
        // line are pulled up onto it and those above are kept, so only the covered part of the eye
        // is filled. With ry 4.6 and lidDrop 3.6 the line crosses 1 pixel above the eye's centre.
        p.y = std::min(p.y, lid);
    }
    FillPolygon(cell, cap, Hsv(BossHue, 0.8f, 0.3f), 1);
    // The ends come from the same line formula as the cap, taken one pixel outside the eye on each
    // side, so the heavy stroke runs along the cut edge. Keep the two formulas the same.
    const Vec2 a{centre.x - rx - 1, centre.y - ry + lidDrop - (rx + 1) * lidTilt};
    const Vec2 b{centre.x + rx + 1, centre.y - ry + lidDrop + (rx + 1) * lidTilt};
    Stroke(cell, {a, b}, false, 2.4f, Neon(BossHue, 1, 0.55f));
}

void DrawBoss(Canvas& cell, int frame) {
    const float w = Phase(frame);
    const float breath = std::sin(w);
    const Vec2 c{32, 39.5f - 0.8f * breath};
    const float rx = 18 + 0.8f * breath, ry = 18 + 0.4f * breath;
    // Feet.
    for (float x : {23.0f, 41.0f}) {
        Body(cell, Ellipse({x, 59}, 6, 3.2f, 0, 24), BossHue, 3.4f, 0.5f, 0.95f);
    }
    // Arms bent with fists on the hips: proud.
    for (bool near : {false, true}) {
        // The flag picks the side, -1 for left and 1 for right. Shoulder and fist follow rx, so
        // the arms move out with the breath. At the deepest breath the right elbow reaches x 58.8,
        // which leaves little room in the 64-pixel cell for longer arms.
        const float side = near ? 1.0f : -1.0f;
        const Vec2 shoulder = c + Vec2{side * (rx - 4), -3};
        const Vec2 elbow = c + Vec2{side * (rx + 8), 1 + breath * 0.8f};
        const Vec2 fist = c + Vec2{side * (rx - 0.5f), 9};
        PlainStroke(cell, {shoulder, elbow, fist}, false, 7, Neon(BossHue, 0.08f), 0.9f);
        Line(cell, {shoulder, elbow, fist}, BossHue, 3.8f);
        Body(cell, Circle(fist, 3.4f, 18), BossHue, 3, 0.6f, 0.95f);
    }
    Body(cell, Ellipse(c, rx, ry, 0, 56), BossHue, 4, 0.45f, 0.95f);
    // A pale belly low on the front.
    FillEllipse(cell, c + Vec2{2, 11}, 10 + 0.6f * breath, 5.5f, 0, Neon(BossHue, 1, 0.35f), 0.22f);
    // Crown, bobbing a little behind the breath.
    const float bob = 1.2f * std::sin(w - 0.7f);
    // The crown's lower edge sits 3 pixels below the top of the head. The bob is at most 1.2
    // either way, so no gap opens between the two. The x values are fixed and symmetric about 32,
    // the body's centre; moving the body sideways means moving them as well.
    const float crownBase = c.y - ry + 3 + bob;
    const std::vector<Vec2> crown = {
        {22, crownBase},        {21, crownBase - 11}, {26.5f, crownBase - 6}, {32, crownBase - 14},
        {37.5f, crownBase - 6}, {43, crownBase - 11}, {42, crownBase}};
    Body(cell, crown, 50, 3.4f, 0.5f, 0.95f);
    for (const Vec2& gem :
         {Vec2{21, crownBase - 11}, Vec2{32, crownBase - 14}, Vec2{43, crownBase - 11}}) {
        FillCircle(cell, gem, 2.1f, {1, 1, 1});
    }
    FillCircle(cell, {32, crownBase - 3.5f}, 1.9f, Neon(BossHue, 1, 0.5f));
    // Half-lidded, self-satisfied eyes and a smug sideways grin with one tooth.
    const bool blink = frame == 4;
    // The two lids slope in opposite directions, -0.12 and 0.12, so both are highest between the
    // eyes and droop outward.
    SmugEye(cell, c + Vec2{1, -5}, 3.8f, 4.6f, 3.6f, -0.12f, blink);
    SmugEye(cell, c + Vec2{11, -5.5f}, 3.5f, 4.4f, 3.4f, 0.12f, blink);
    const std::vector<Vec2> grin =
        SmoothOpen({c + Vec2{1, 3.5f}, c + Vec2{7, 6}, c + Vec2{13, 4.5f}, c + Vec2{15.5f, 1.5f}});
    Stroke(cell, grin, false, 2.4f, Neon(BossHue, 1, 0.45f));
    FillPolygon(cell, Shifted({{9, 5.6f}, {11.4f, 5}, {10.6f, 8}}, c), {1, 1, 1});
    SoftSpot(cell, c + Vec2{-4.5f, 3}, 3.5f, Hsv(350, 0.6f, 1), 0.5f);
}

// ---- 14: drifting jelly ---------------------------------------------------------------------

void DrawJelly(Canvas& cell, int frame) {
    const float w = Phase(frame);
    const float pulse = std::sin(w);  // + the bell squeezes tall and narrow
    const Colour edge = Neon(JellyHue, 1, JellySaturation);
    const Vec2 c{32, 30 - 2.5f * std::sin(w - 0.9f)};
    // Width and height change in opposite directions, from 12.7 by 17.6 when squeezed to 16.3 by
    // 14.4 when relaxed. The rise of the centre follows 0.9 radians later, so the jelly seems to
    // be pushed up by its own squeeze.
    const float bw = 14.5f - 1.8f * pulse, bh = 16 + 1.6f * pulse;
    // Sparkles it leaves behind as it drifts, fading out.
    for (int i = 0; i < 3; ++i) {
        const float age = std::fmod(frame / 7.0f + i / 3.0f, 1.0f);
        const Vec2 mote{c.x - bw - 3 - 10 * age, c.y - 7 + 6.0f * i + 2 * std::sin(w + i)};
        SoftSpot(cell, mote, 1.8f + 1.6f * age, edge, 0.85f * (1 - age));
        FillCircle(cell, mote, 0.8f * (1 - age) + 0.3f, {1, 1, 1}, 0.9f * (1 - age));
    }
    // Wisps trailing down and back from the rim, a wave running along each; near ones bright.
    const float stretch = 1 + 0.12f * pulse;
    for (int i = 0; i < 4; ++i) {
        // The roots lie at about -0.68, -0.23, 0.22 and 0.67 of the half-width, evenly spread, and
        // move with the bell as it pulses. They are level with the rim, and the bell drawn later
        // covers them.
        const Vec2 root{c.x - bw * 0.68f + i * bw * 0.45f, c.y + 3};
        std::vector<Vec2> wisp;
        for (int t = 0; t <= 4; ++t) {
            const float k = t / 4.0f;
            // The wave is multiplied by k, so it is nil at the root and 2.6 pixels wide at the
            // tip. The 0.9 per point makes it travel down the wisp, and the 1.3 per wisp keeps the
            // four out of step. The steady 2.4 per point bends the tip 9.6 pixels back.
            wisp.push_back({root.x - 2.4f * t + 2.6f * k * std::sin(w - t * 0.9f + i * 1.3f),
                            root.y + 5 * stretch * t});
        }
        const float value = i % 2 ? 1.0f : 0.6f;
        Stroke(cell, SmoothOpen(wisp, 4), false, 2.6f, Neon(JellyHue, value, JellySaturation), 1,
               value < 1 ? 0.2f : 0.35f);
        FillCircle(cell, wisp.back(), 1.4f, Neon(JellyHue, 1, 0.3f), 0.9f);
    }
    // A little curl on top that sways behind the drift.
    const Vec2 top{c.x - 1, c.y - bh + 1};
    const float sway = 1.5f * std::sin(w - 1.8f);
    const std::vector<Vec2> curl =
        SmoothOpen({top, top + Vec2{-1 + sway, -3.5f}, top + Vec2{2 + sway, -5.5f}}, 4);
    Stroke(cell, curl, false, 2.2f, edge);
    FillCircle(cell, curl.back(), 1.6f, {1, 1, 1});
    // The bell: a round dome with a scalloped rim that ripples.
    const float ripple = 1.2f * std::sin(w * 2);
    const std::vector<Vec2> bell = SmoothClosed({{c.x - bw, c.y + 3},
                                                 {c.x - bw * 1.03f, c.y - bh * 0.38f},
                                                 {c.x - bw * 0.62f, c.y - bh * 0.88f},
                                                 {c.x + 1, c.y - bh},
                                                 {c.x + bw * 0.66f, c.y - bh * 0.86f},
                                                 {c.x + bw * 1.03f, c.y - bh * 0.32f},
                                                 {c.x + bw, c.y + 3},
                                                 {c.x + bw * 0.5f, c.y + 5.5f + ripple},
                                                 {c.x, c.y + 3},
                                                 {c.x - bw * 0.5f, c.y + 5.5f - ripple}},
                                                6);
    Body(cell, bell, JellyHue, 3.8f, 0.42f, 0.85f);
    // Body is given just the hue, so the outline is drawn again at the same width in the softer
    // pink of the edge colour, to match the wisps and the curl.
    Stroke(cell, bell, true, 3.8f, edge);
    // A frill along the inside of the rim and a gloss on the dome.
    Stroke(cell,
           SmoothOpen({{c.x - bw + 3, c.y + 0.5f},
                       {c.x - bw * 0.4f, c.y - 1 + ripple * 0.5f},
                       {c.x + bw * 0.2f, c.y + 0.5f},
                       {c.x + bw - 3, c.y - 1 - ripple * 0.5f}}),
           false, 1.6f, Neon(JellyHue, 1, 0.4f), 0.7f);
    Stroke(cell, Arc(c + Vec2{0, -bh * 0.35f}, bw * 0.62f, 205, 250, 8), false, 2, {1, 1, 1}, 0.7f);
    // A friendly face looking ahead: big eyes, rosy cheeks, a small smile.
    const Vec2 face = c + Vec2{5, -bh * 0.3f};
    const float open = frame == 3 ? 0 : 1;
    Eye(cell, face + Vec2{-3, -1}, 3, 3.9f, {0.8f, 0.15f}, open, JellyHue);
    Eye(cell, face + Vec2{4.5f, -1.2f}, 2.7f, 3.7f, {0.8f, 0.15f}, open, JellyHue);
    SoftSpot(cell, face + Vec2{-6.5f, 4}, 2.8f, Hsv(350, 0.55f, 1), 0.6f);
    SoftSpot(cell, face + Vec2{8, 3.6f}, 2.4f, Hsv(350, 0.55f, 1), 0.6f);
    Stroke(cell, Arc(face + Vec2{1, 3.2f}, 2.4f, 20, 160, 10), false, 1.6f,
           Neon(JellyHue, 1, 0.3f));
}

// Splits the frame number into a row and a step. Kinds count from 1 and rows from 0, so kind 5 is
// row 4: frame 47 is kind 5, step 7, the first duck's egg, and frame 78 is kind 8, step 8, the
// squashed blob. The return value tells whether the cell was drawn, so a new extra frame needs its
// own branch before the final false.
bool DrawEnemyFrame(int frame, Canvas& cell) {
    const int kind = frame / 10 + 1, step = frame % 10;
    if (step <= 6) {
        switch (kind) {
            case 1: DrawBat(cell, step); return true;
            case 2: DrawJack(cell, step); return true;
            case 3: DrawWalker(cell, step); return true;
            case 4: DrawSpinner(cell, step); return true;
            case 5: DrawDuck(cell, step, DuckLeftHue, false); return true;
            case 6: DrawDuck(cell, step, DuckRightHue, true); return true;
            case 7: DrawRunner(cell, step); return true;
            case 8: DrawBlob(cell, step); return true;
            case 9: DrawBeetle(cell, step); return true;
            case 10: DrawBoss(cell, step); return true;
            default: return false;
        }
    }
    if (step == 7 && (kind == 5 || kind == 6)) {
        DrawEgg(cell, kind == 5 ? DuckLeftHue : DuckRightHue);
        return true;
    }
    if (step == 8 && kind == 8) {
        DrawSquashedBlob(cell);
        return true;
    }
    return false;
}

// The second enemy sheet (kinds 11 to 20): only kind 14's row, frames 30 to 36.
bool DrawSecondEnemyFrame(int frame, Canvas& cell) {
    // Frames 30 to 36 are the fourth row, which is kind 14 because this sheet starts at 11.
    // Subtracting 30 gives DrawJelly the step from 0 to 6 that Phase expects.
    if (frame < 30 || frame > 36) return false;
    DrawJelly(cell, frame - 30);
    return true;
}

}  // namespace

// Draws both sheets, then saves each as a raw and a glow picture; the result is true only if both
// saves succeed.
bool GenerateEnemies(const Output& out) {
    const Sheet sheet = DrawSheet(64, 64, 10, 10, DrawEnemyFrame);
    const Sheet second = DrawSheet(64, 64, 10, 10, DrawSecondEnemyFrame);
    const bool first = SaveSheetPair(out, "NME01Raw.png", "NME01Glow.png", sheet);
    // The save stands before the && on purpose: with `first` in front, a failed first sheet would
    // cause the second one to be skipped.
    return SaveSheetPair(out, "NME02Raw.png", "NME02Glow.png", second) && first;
}

}  // namespace art
