// The hero: a small round-headed runner with big eyes and a fluttering scarf, cyan. Frame 0
// stands, frames 1 to 7 run (frame 2, the stride in the air, is also his jump pose). His feet
// stand near the bottom of the cell; the space above his head is left for the hat the game draws
// over him.
#include "hero.h"

#include <algorithm>
#include <cmath>

#include "figure_kit.h"
#include "generators.h"

namespace art {

namespace {

constexpr float Ground = 55.5f;

struct HeroPose {
    float nearThigh = 0, nearShin = 0, farThigh = 0, farShin = 0;  // leg angles
    float nearArm = 0, nearFore = 0, farArm = 0, farFore = 0;
    float lean = 0;        // head and body tilt forward, degrees
    float lift = 0;        // extra rise above the planted foot
    float scarfPhase = 0;  // flutter of the scarf's tail
    float scarfRun = 0;    // 0 hanging, 1 streaming behind
    float squint = 1;      // eye openness
};

constexpr float Thigh = 6, Shin = 6, UpperArm = 6.5f, ForeArm = 5.5f;

HeroPose StandingPose() {
    HeroPose pose;
    pose.nearThigh = 14;
    pose.nearShin = 4;
    pose.farThigh = -12;
    pose.farShin = -3;
    pose.nearArm = 30;
    pose.nearFore = 62;
    pose.farArm = -24;
    pose.farFore = -8;
    return pose;
}

// Run frame 1..7: one full stride of both legs. Frame 2 is the widest stride, off the ground.
HeroPose RunningPose(int frame) {
    const float p = (frame - 1) / 7.0f;
    const float q = 2 * FigurePi * p + FigurePi / 2 - 2 * FigurePi / 7;
    HeroPose pose;
    auto leg = [](float phase, float& thigh, float& shin) {
        thigh = 42 * std::sin(phase);
        const float swing = std::max(0.0f, std::cos(phase));  // leg coming forward: knee folds
        shin = thigh - (10 + 80 * swing);
        if (std::sin(phase) > 0.6f) shin = thigh - 4;  // reaching forward: leg almost straight
    };
    leg(q, pose.nearThigh, pose.nearShin);
    leg(q + FigurePi, pose.farThigh, pose.farShin);
    pose.nearArm = -62 * std::sin(q);
    pose.nearFore = pose.nearArm + 80;
    pose.farArm = 62 * std::sin(q);
    pose.farFore = pose.farArm + 80;
    pose.lean = 9;
    pose.lift = 2.2f * std::max(0.0f, std::cos(2 * q - FigurePi)) - 0.3f;
    pose.scarfPhase = 2 * FigurePi * p;
    pose.scarfRun = 1;
    return pose;
}

Vec2 FootEnd(Vec2 hip, float thigh, float shin) {
    return Swing(Swing(hip, Thigh, thigh), Shin, shin);
}

void DrawLeg(Canvas& cell, Vec2 hip, float thigh, float shin, float value) {
    const std::vector<Vec2> leg = Limb(hip, Thigh, thigh, Shin, shin);
    if (value >= 1) PlainStroke(cell, leg, false, 6.4f, Neon(HeroHue, 0.08f), 0.9f);
    Line(cell, leg, HeroHue, 3.6f, value);
    // A chunky boot pointing forward, tipped with the shin.
    const Vec2 ankle = leg[2];
    const float toeAngle = std::clamp(shin * 0.7f, -45.0f, 60.0f);
    const Vec2 heel = Polar(ankle, 1.2f, toeAngle + 180), toe = Polar(ankle, 4, toeAngle);
    Stroke(cell, {heel, toe}, false, 5, Neon(HeroHue, value), 1, value < 1 ? 0.25f : 0.5f);
}

void DrawArm(Canvas& cell, Vec2 shoulder, float upper, float fore, float value) {
    const std::vector<Vec2> arm = Limb(shoulder, UpperArm, upper, ForeArm, fore);
    // A dark edge keeps a near arm apart from the outline it crosses.
    if (value >= 1) PlainStroke(cell, arm, false, 6.4f, Neon(HeroHue, 0.08f), 0.9f);
    Line(cell, arm, HeroHue, 3.4f, value);
    Stroke(cell, {arm[2], arm[2]}, false, 5.2f, Neon(HeroHue, value), 1, value < 1 ? 0.25f : 0.5f);
}

void DrawHero(Canvas& cell, const HeroPose& pose) {
    // Plant the lower foot on the ground, then lift by the pose's hop.
    const Vec2 hipBase{31, 43};
    const float nearFootY = FootEnd(hipBase, pose.nearThigh, pose.nearShin).y;
    const float farFootY = FootEnd(hipBase, pose.farThigh, pose.farShin).y;
    const float drop = Ground - 2.5f - std::max(nearFootY, farFootY) - pose.lift;
    const Vec2 hip{hipBase.x, hipBase.y + drop};
    const float lean = pose.lean;
    const Vec2 chest = Polar(hip, 7, -90 + lean);
    const Vec2 neck = Polar(hip, 10.5f, -90 + lean);
    const Vec2 head = Polar(neck, 10.5f, -90 + lean * 0.6f) + Vec2{1.5f, 0};

    // Far side first, in a deeper shade.
    DrawArm(cell, {chest.x - 2, chest.y - 1}, pose.farArm, pose.farFore, 0.5f);
    DrawLeg(cell, {hip.x - 2, hip.y}, pose.farThigh, pose.farShin, 0.5f);

    // Body: a small rounded torso, dark glass so the far limbs pass behind it.
    const std::vector<Vec2> torso = Transformed(
        SmoothClosed({{-5, -6}, {0, -7}, {5, -6}, {6.5f, 1}, {4.5f, 6}, {-4.5f, 6}, {-6.5f, 1}}, 5),
        Vec2{(hip.x + neck.x) / 2, (hip.y + neck.y) / 2 + 0.5f}, 1, lean * 0.7f);
    DrawLeg(cell, {hip.x + 2, hip.y}, pose.nearThigh, pose.nearShin, 1);
    Body(cell, torso, HeroHue, 3.6f, 0.45f, 0.9f);

    // Scarf: a band round the neck and a tapering tail that hangs or streams behind.
    const std::vector<Vec2> ribbon =
        ScarfTail({neck.x - 4, neck.y + 0.5f}, pose.scarfPhase, pose.scarfRun);
    Body(cell, ribbon, ScarfHue, 2.4f, 0.7f, 0.6f);
    Stroke(cell, {{neck.x - 6, neck.y + 0.8f}, {neck.x + 6, neck.y - 0.4f}}, false, 4.6f,
           Neon(ScarfHue), 1, 0.45f);

    // Head: big and round, a tuft at the back, big eyes looking ahead and a small smile.
    DrawHeroHead(cell, HeroHeadAt(head), pose.squint);

    DrawArm(cell, {chest.x + 2, chest.y - 1.5f}, pose.nearArm, pose.nearFore, 1);
}

}  // namespace

HeroHead HeroHeadAt(Vec2 centre, float scale) {
    const float k = scale;
    HeroHead head;
    head.centre = centre;
    head.scale = scale;
    head.tuft = SmoothClosed(
        {centre + Vec2{-4, -10} * k, centre + Vec2{-13, -13.5f} * k, centre + Vec2{-10.5f, -6} * k,
         centre + Vec2{-15.5f, -4.5f} * k, centre + Vec2{-9.5f, -1} * k},
        5);
    head.face = Circle(centre, 11.5f * k, 40);
    head.eyes[0] = centre + Vec2{3, -0.8f} * k;
    head.eyes[1] = centre + Vec2{9.3f, -1} * k;
    head.eyeRx[0] = 3.1f * k;
    head.eyeRy[0] = 4.4f * k;
    head.eyeRx[1] = 2.6f * k;
    head.eyeRy[1] = 4.1f * k;
    head.smile = Arc(centre + Vec2{5.5f, 4.6f} * k, 2.2f * k, 20, 150, 10);
    head.shine = Arc(centre, (11.5f - 3.5f) * k, 195, 250, 10);
    head.cheek = centre + Vec2{-0.5f, 5} * k;
    head.cheekRadius = 2.8f * k;
    return head;
}

void DrawHeroHead(Canvas& canvas, const HeroHead& head, float squint, float lineFloor,
                  HeadDetail detail) {
    const float k = head.scale;
    auto line = [&](float width) { return std::max(width * k, lineFloor); };
    Body(canvas, head.tuft, HeroHue, line(3.2f), 0.45f, 0.9f);
    Body(canvas, head.face, HeroHue, line(4), 0.45f, 0.9f);
    if (detail == HeadDetail::NoEyes) return;
    for (int i = 0; i < 2; ++i)
        Eye(canvas, head.eyes[i], head.eyeRx[i], head.eyeRy[i], head.look, squint, HeroHue);
    if (detail != HeadDetail::Full) return;
    Stroke(canvas, head.smile, false, line(1.7f), Neon(HeroHue, 1, 0.3f), 1);
    Stroke(canvas, head.shine, false, line(1.8f), {1, 1, 1}, 0.45f);
    SoftSpot(canvas, head.cheek, head.cheekRadius, Hsv(345, 0.6f, 1), 0.6f);
}

std::vector<Vec2> ScarfTail(Vec2 knot, float phase, float run, float scale) {
    std::vector<Vec2> upper, lower;
    for (int i = 0; i <= 6; ++i) {
        const float t = i / 6.0f;
        const Vec2 hang{knot.x - 2.5f * t * scale, knot.y + 9 * t * scale};
        const Vec2 stream{
            knot.x - 14 * t * scale,
            knot.y - 2 * t * scale + 2.6f * t * scale * std::sin(phase * 2 - 3.2f * t)};
        const Vec2 c = hang * (1 - run) + stream * run;
        const float half = (2.4f - 0.9f * t) * scale;
        const Vec2 side = Vec2{-1, 0} * (1 - run) + Vec2{0, 1} * run;
        upper.push_back(c - side * half);
        lower.push_back(c + side * half);
    }
    // A notched end.
    const Vec2 tip = (upper.back() + lower.back()) * 0.5f;
    const Vec2 back = tip - (upper[5] + lower[5]) * 0.5f;
    std::vector<Vec2> ribbon = upper;
    ribbon.push_back(upper.back() + back * 0.6f);
    ribbon.push_back(tip - back * 0.5f);
    ribbon.push_back(lower.back() + back * 0.6f);
    ribbon.insert(ribbon.end(), lower.rbegin(), lower.rend());
    return ribbon;
}

bool GenerateHero(const Output& out) {
    const Sheet sheet = DrawSheet(64, 64, 10, 10, [](int frame, Canvas& cell) {
        if (frame > 7) return false;
        DrawHero(cell, frame == 0 ? StandingPose() : RunningPose(frame));
        return true;
    });
    return SaveSheetPair(out, "PlatRaw.png", "PlatGlow.png", sheet);
}

}  // namespace art
