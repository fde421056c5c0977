/*
 * Writes the NC lines of one bend step: an X feed to the step's position and, depending on how
 * many bend mechanisms the machine has, the Y moves that bend the strip there. The raw bend comes
 * from one of two radius tables (WanFuLookup), or is the negated radius for Kind 0. It is then
 * scaled by a continuous or pattern coefficient, offset by a space angle and clamped to the
 * maximum bend angle. PrintBendStep keeps memory between calls in the writer state (last step,
 * last encoder fix, pre-positioning, splice index) and in the ring's programmed bend, so steps
 * must be written in program order.
 */
#include "velbend/machine/bend_step.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "velbend/common/numtext.h"

namespace velbend {
namespace {

// Four decimals for coordinates; F0 gives whole numbers for feed rates and dwell times.
std::string F4(double v) { return Format(v, "0.0000"); }
std::string F0(double v) { return Format(v, "0"); }

// The |Kind| = 2 line of the double mechanism: feed to the end of the arc
// (or of the span) with the bender back at 0.
void EndOfRunLine(ProgramLines& out, double Position, double Radius, double Value, double ToPos) {
    // Feeds to ToPos when the arc's end is near it, else by Radius x Value. Example: Position 100,
    // Radius 10, Value 2 gives 30; with ToPos 120 (20 away) the line is X120, with ToPos 200 it is
    // X120 too, but by the second branch (100 + 20).
    if (1.5 * Radius * Value >= ToPos - Position)
        out << "X" + F4(ToPos) + " Y0.0000";
    else
        out << "X" + F4(Position + Radius * Value) + " Y0.0000";
}

}  // namespace

// The loop stops at the first row whose key is below R, so keys are read as falling with the
// index, and the result interpolates between that row and the one before it. R above the first key
// gives row 0; R at or below every key up to last gives row last. A negative last gives row 0, and
// last is clamped to the table. Example: keys 10 and 5 with values 1 and 3, R 7: i = 1, span -5, 3
// - 2 x (-2) / (-5) = 2.2.
double WanFuLookup(const std::array<WanFuRow, 201>& table, int16_t last, double R) {
    if (last < 0) return table[0].Value;
    const int L = std::min<int>(last, static_cast<int>(table.size()) - 1);
    int i = 0;
    while (i <= L && R <= table[static_cast<std::size_t>(i)].Key) ++i;
    if (i == 0) return table[0].Value;
    if (i > L) return table[static_cast<std::size_t>(L)].Value;
    const WanFuRow& lo = table[static_cast<std::size_t>(i)];
    const WanFuRow& hi = table[static_cast<std::size_t>(i - 1)];
    const double span = lo.Key - hi.Key;
    if (span == 0) return lo.Value;  // only reachable with NaN keys
    return lo.Value - (lo.Value - hi.Value) * (lo.Key - R) / span;
}

// Radii at or above the threshold bend in one X/Y line; smaller ones bend as a G05 push and return
// at a standing X.
bool BendsContinuously(const SysPara& s, double radius) { return radius >= s.gPatBendRThreshold; }

// Kind's sign picks the table: negative Kind reads the positive table, positive Kind the negative
// table with its value negated, and 0 takes -Radius. A Kind of 2 or -2 ends a run of bends.
void PrintBendStep(MachineContext& ctx, ProgramLines& out, double Position, double Radius,
                   int16_t Kind, double Value, double ToPos) {
    const SysPara& s = ctx.sys();
    WriterState& w = ctx.writer;
    MoveRing& ring = ctx.ring;
    const std::string feedX = F0(ctx.axis(1).AutoFeedrate);
    const std::string feedY = F0(ctx.axis(2).AutoFeedrate);
    const std::string feedY4 = Format(ctx.axis(2).AutoFeedrate, "0000");
    const std::string delay = F0(s.gBendMechDelay);
    // The encoder fixes (M34) are written only with this panel box checked.
    const bool encoder = ctx.panel.Check3 == 1;

    // 1. Two bends at one place: the second is not written.
    if (std::fabs(Position - w.mLastStepPos) < 0.01) return;

    // 2. One splice stop on the way.
    if (w.mSpliceIndex < w.mSpliceCount &&
        static_cast<std::size_t>(w.mSpliceIndex) < w.mSplicePos.size() && s.gSplicePause > 0 &&
        Position >= w.mSplicePos[static_cast<std::size_t>(w.mSpliceIndex)]) {
        // Feeds to the splice point and dwells gSplicePause seconds, written in milliseconds. Only
        // one splice is taken per step, even when Position lies past several.
        out << "X" + F4(w.mSplicePos[static_cast<std::size_t>(w.mSpliceIndex)]) + " F" + feedX;
        out << "G04 P" + F0(s.gSplicePause * 1000.0) + " ;connect pause";
        ++w.mSpliceIndex;
    }

    // 3.
    w.mLastStepPos = Position;

    // 4. Raw bend value.
    double b;
    if (Kind < 0)
        b = WanFuLookup(ctx.params.mWanFuP, ctx.params.gWanFuPLast, Radius);
    else if (Kind > 0)
        b = -WanFuLookup(ctx.params.mWanFuN, ctx.params.gWanFuNLast, Radius);
    else
        b = -Radius;

    // Kind 0 never bends continuously, whatever its radius.
    const bool continuous = BendsContinuously(s, Radius) && Kind != 0;
    const bool lastOfRun = Kind == 2 || Kind == -2;
    const double maxB = s.gMaxBendAngle;

    // 0 mechanisms writes only the feed, 2 and 1 write the bends below, and any other count writes
    // nothing for the step.
    switch (s.gBendMechanisms) {
    case 0:
        out << "X" + F4(Position) + " F" + feedX;
        return;

    case 2:
        if (continuous) {
            if (b > 0) {
                // Example: coefficient 1.2, b 10, space angle 3 gives 15; with a maximum of 12 the
                // line says 12.
                b = s.gContBendCoefP * b + s.gSpaceAngleP;
                if (b > maxB) b = maxB;
            } else {
                // b is negative here; the clamp works on its size and keeps the sign.
                b = s.gContBendCoefN * b - s.gSpaceAngleN;
                if (std::fabs(b) > maxB) b = -maxB;
            }
            // An encoder fix is written only after more than gPressArcFixSpacing mm since the last
            // one, and only when that spacing is over 1 mm.
            if (Position - w.mLastFixPos > s.gPressArcFixSpacing && s.gPressArcFixSpacing > 1.0 &&
                encoder && s.gXEncoderPort > 0) {
                out << "G04 P100" << "M34";
                w.mLastFixPos = Position;
            }
            // mPrePosDone is cleared at the end of a run, so the next run's first bend is
            // pre-positioned again.
            if (ctx.secondBuild) {
                // Bring the bender near its side before the first of a run of
                // continuous bends, and again after a large change.
                if (w.mPrePosDone == 0 ||
                    std::fabs(b - w.mLastContBend) > s.gSpaceAngleN + s.gSpaceAngleP) {
                    // Example: a space angle P of 3 puts the bender at Y19.0000 on the positive
                    // side.
                    const double v = b > 0 ? s.gSpaceAngleP + 16.0 : -(s.gSpaceAngleN + 16.0);
                    out << "Y" + F4(v) + " F" + feedY;
                    w.mPrePosDone = 1;
                }
            }
            // X and Y in one line, which the interpreter can run as an interpolated move.
            out << "X" + F4(Position) + " Y" + F4(b) + " F" + feedX;
            if (ctx.secondBuild) w.mLastContBend = b;
            if (lastOfRun) {
                EndOfRunLine(out, Position, Radius, Value, ToPos);
                if (ctx.secondBuild) w.mPrePosDone = 0;
            }
        } else {
            if (b > 0) {
                b = s.gPatBendCoefP * b + s.gSpaceAngleP;
                if (b > maxB) b = maxB;
            } else {
                b = s.gPatBendCoefN * b - s.gSpaceAngleN;
                if (std::fabs(b) > maxB) b = -maxB;
            }
            // The strip stands while the bender pushes (first G05) and returns (second G05); G01
            // then ends that mode.
            out << "X" + F4(Position) + " F" + feedX;
            if (encoder && s.gXEncoderPort > 0 && s.gPatArcEncoderFix > 0) {
                out << "G04 P200" << "M34";
                w.mLastFixPos = Position;
            }
            out << "G05 Y" + F4(b) + " F0000" + feedY4;
            // The return angle: the side's space angle when gPatBackAngle is under 0.01, else b
            // backed off by it. Example: b 20, back angle 5 gives 15; b -20 gives -15.
            double r;
            if (b < 0)
                r = s.gPatBackAngle < 0.01 ? -s.gSpaceAngleN : s.gPatBackAngle + b;
            else
                r = s.gPatBackAngle < 0.01 ? s.gSpaceAngleP : b - s.gPatBackAngle;
            out << "G05 Y" + F4(r) + " F0000" + feedY4;
            out << "G01";
            if (lastOfRun) EndOfRunLine(out, Position, Radius, Value, ToPos);
        }
        return;

    // ring.mProgBendY is also updated by other code; here it holds the previous step's raw bend.
    case 1: {
        // The single mechanism changes sides between positive and negative
        // bends: M18 puts it out, M19 takes it back.
        const double p = ring.mProgBendY;
        // A bend of 0 or below needs the bender out (Y at maxB, then M18). From a positive bend it
        // first goes to Y0 and takes the mechanism back with M19.
        if (b <= 0) {
            if (std::fabs(p) < 0.01) {
                out << "Y" + F4(maxB) + " F" + feedY << "M18" << "G04 P" + delay;
            } else if (p > 0) {
                out << "Y0 F" + feedY << "M19" << "G04 P" + delay;
                out << "Y" + F4(maxB) + " F" + feedY << "M18" << "G04 P" + delay;
            }
        } else {
            if (std::fabs(p) < 0.01) {
                out << "Y0 F" + feedY << "M18" << "G04 P" + delay;
            } else if (p < 0) {
                out << "Y" + F4(maxB) + " F" + feedY << "M19" << "G04 P" + delay;
                out << "Y0 F" + feedY << "M18" << "G04 P" + delay;
            }
        }
        // The raw bend is saved before scaling, so q below reads its sign and not the scaled
        // value.
        ring.mProgBendY = b;
        const double coefP = continuous ? s.gContBendCoefP : s.gPatBendCoefP;
        const double coefN = continuous ? s.gContBendCoefN : s.gPatBendCoefN;
        if (b <= 0) {
            // Unlike the double mechanism, a negative bend adds the space angle and is floored at
            // 0.
            b = coefN * b + s.gSpaceAngleN;
            if (b < 0) b = 0;
        } else {
            b = coefP * b + s.gSpaceAngleP;
            if (b > maxB) b = maxB;
        }
        if (continuous) {
            out << "X" + F4(Position) + " Y" + F4(b) + " F" + feedX;
        } else {
            out << "X" + F4(Position) + " F" + feedX;
            out << "G05 Y" + F4(b) + " F0000" + feedY4;
            // The return is chosen by the raw bend's sign, with a dead band of 0.1 in which no
            // return is written.
            const double q = ring.mProgBendY;
            if (q > 0.1) {
                const double r = s.gPatBackAngle < 0.01 ? s.gSpaceAngleP : b - s.gPatBackAngle;
                out << "G05 Y" + F4(r) + " F0000" + feedY4;
            } else if (q < -0.1) {
                const double r = s.gPatBackAngle < 0.01 ? s.gSpaceAngleN : s.gPatBackAngle + b;
                out << "G05 Y" + F4(r) + " F0000" + feedY4;
            }
            out << "G01";
        }
        // A positive run ends with the bender at Y0, a negative one at Y maxB; a raw bend within
        // 0.01 of 0 writes no end line.
        if (lastOfRun) {
            const double q = ring.mProgBendY;
            if (q > 0.01)
                out << "X" + F4(Position + Radius * Value) + " Y0.0000";
            else if (q < -0.01)
                out << "X" + F4(Position + Radius * Value) + " Y" + F4(maxB);
        }
        return;
    }

    default:
        return;
    }
}

}  // namespace velbend
