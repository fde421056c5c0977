/*
 * Corrects the feed axis by its encoder. It compares the length the encoder reports with the
 * length wanted and, while the difference is beyond the tolerance, moves by the difference in
 * rounds. Each round must shrink the error, and there is a limit on the rounds. Program
 * corrections start with StartFeedCheck (M34 checks again, M35 once) and continue in
 * FeedCheckTick. Dialog corrections start with StartDialogCorrection and continue in
 * DialogCorrectionTick, gated by a tick count and the axis status. Round state lives in
 * EncoderRounds; a correction that does not converge stops the program and reports the error.
 */
#include "velbend/machine/feed_correction.h"

#include <cmath>
#include <string>

#include "velbend/common/numtext.h"
#include "velbend/machine/motion_check.h"

namespace velbend {
namespace {

// Both values are divisors in the length calculations below.
bool EquivalentsUsable(MachineContext& ctx) {
    return ctx.axis(1).PulseEquivalent != 0 && ctx.sys().gEncoderEquiv != 0;
}

// What the encoder says the strip went (mm).
double EncoderLength(MachineContext& ctx) {
    int32_t seen = 0;
    ctx.card.get_actual_pos(0, 1, &seen);
    ctx.run.gCardRet = seen;
    // Example: 5000 counts at 100 counts per mm is 50 mm.
    return seen / ctx.sys().gEncoderEquiv;
}

// A correction that does not converge: stopped as Stop stops the machine
// (a program with it), then told.
void StopDiverging(MachineContext& ctx, double left) {
    // The command position is read before ProgramStopped so the message shows where the strip
    // stood.
    int32_t at = 0;
    ctx.card.get_command_pos(0, 1, &at);
    const std::string e = Format(std::fabs(left), "0.000");
    const std::string p = Format(at / ctx.axis(1).PulseEquivalent, "0.000");
    ProgramStopped(ctx);
    const std::string zh = "送料编码器的读数与送料不符：修正后仍差" + e + " mm，已停止，送料停在" + p +
                           " mm处，请检查编码器及其当量！";
    const std::string en = "The feed encoder does not follow the feed: still " + e +
                           " mm off after the correction, so it stopped; the strip stands at " + p +
                           " mm, please check the encoder and its equivalent!";
    ctx.op.MsgBox(ctx.Tr(zh.c_str(), en.c_str()), MsgButtons::Ok, MsgIcon::Critical, ctx.TitleWrong());
}

}  // namespace

void ReportZeroEquivalent(MachineContext& ctx) {
    ctx.op.MsgBox(ctx.Tr("送料轴脉冲当量或编码器当量为0，无法进行送料修正！",
                         "Pulse or encoder equivalent of the feed axis is 0, no feed correction!"),
                  MsgButtons::Ok, MsgIcon::Warning, ctx.TitleWrong());
}

// The zero-equivalent message is shown once, while mEquivalentTold stays set.
void ReportZeroEquivalentInProgram(MachineContext& ctx) {
    if (ctx.run.mEquivalentTold != 0) return;
    ctx.run.mEquivalentTold = 1;
    ReportZeroEquivalent(ctx);
}

double EncoderTolerance(MachineContext& ctx) {
    // The tolerance is two pulses or the set precision, whichever is larger. Example: at 100
    // pulses per mm two pulses are 0.02 mm, so a precision of 0.05 wins.
    const double byPulses = 2.0 / ctx.axis(1).PulseEquivalent;
    return byPulses > ctx.sys().gEncoderPrecision ? byPulses : ctx.sys().gEncoderPrecision;
}

CorrectionStep EncoderCorrectionRound(MachineContext& ctx, EncoderRounds& r, double wanted, bool checkAgain) {
    const double e = wanted - EncoderLength(ctx);
    if (std::fabs(e) <= EncoderTolerance(ctx)) {
        r = {};
        return CorrectionStep::Done;
    }
    // A pulse of slack: the rounds move whole pulses.
    const double pulse = 1.0 / std::fabs(ctx.axis(1).PulseEquivalent);
    // Not checked in the first round (rounds is 0, corrected is 0). After that the error must be
    // within kCorrectionShare of the last correction plus one pulse.
    const bool converging = std::fabs(e) <= kCorrectionShare * std::fabs(r.corrected) + pulse;
    if (r.rounds > 0 && (!converging || r.rounds >= kCorrectionRounds)) {
        r = {};
        StopDiverging(ctx, e);
        return CorrectionStep::Stopped;
    }
    MotionAsk ask;
    ask.axis = 1;
    ask.distance = e;
    ask.value = e;
    ask.source = TechnologicalSource("编码器的送料修正", "encoder's feed correction");
    ask.feedPerMinute = ctx.axis(1).AutoFeedrate;
    ask.speed = SpeedSource::Automatic;
    if (!StartAxisMove(ctx, ask)) {
        r = {};
        ProgramStopped(ctx);
        return CorrectionStep::Stopped;
    }
    // With checkAgain off the round state is cleared after one move, so no later tick checks it.
    r.corrected = e;
    ++r.rounds;
    r.pending = checkAgain ? 1 : 0;
    if (!checkAgain) r = {};
    return checkAgain ? CorrectionStep::Going : CorrectionStep::Done;
}

void StartFeedCheck(MachineContext& ctx, bool checkAgain) {
    auto& run = ctx.run;
    run.mFeedCheck = {};
    // The wanted length is where the card commanded the strip, in mm.
    ctx.card.get_command_pos(0, 1, &run.mFeedCheckPos);
    if (!EquivalentsUsable(ctx)) {
        ReportZeroEquivalentInProgram(ctx);
        return;
    }
    const double wanted = run.mFeedCheckPos / ctx.axis(1).PulseEquivalent;
    // A correction in progress holds the program 6 ticks before FeedCheckTick checks again.
    if (EncoderCorrectionRound(ctx, run.mFeedCheck, wanted, checkAgain) == CorrectionStep::Going)
        run.mDwellTicks = 6;
}

bool FeedCheckTick(MachineContext& ctx) {
    auto& run = ctx.run;
    // False lets the program go on; true holds it.
    if (run.mFeedCheck.pending == 0) return false;
    if (!EquivalentsUsable(ctx)) {
        run.mFeedCheck = {};
        ReportZeroEquivalentInProgram(ctx);
        return true;
    }
    const double wanted = run.mFeedCheckPos / ctx.axis(1).PulseEquivalent;
    switch (EncoderCorrectionRound(ctx, run.mFeedCheck, wanted, true)) {
        case CorrectionStep::Done:
            // The command position is where the program put the strip, so
            // its later moves count from there.
            ctx.card.set_command_pos(0, 1, run.mFeedCheckPos);
            return false;
        case CorrectionStep::Going:
            run.mDwellTicks = 3;
            return true;
        case CorrectionStep::Stopped:
            break;
    }
    // Stopped holds the program too; ProgramStopped has already ended the run.
    return true;
}

void StartDialogCorrection(MachineContext& ctx, double wanted) {
    auto& run = ctx.run;
    run.gPendingComp = wanted;
    // Waits 5 ticks after the axis stops before the first reading.
    run.gCompWaitTicks = 5;
    run.mCompCheck = {};
}

void DialogCorrectionTick(MachineContext& ctx) {
    auto& run = ctx.run;
    // Lengths of 0.1 mm or less, and NaN, never start a correction.
    if (!(run.gPendingComp > 0.1)) return;
    // Nothing is counted or read while Axis_Status is nonzero.
    if (Axis_Status(ctx) != 0) return;
    if (run.gCompWaitTicks > 0) {
        --run.gCompWaitTicks;
        return;
    }
    if (!EquivalentsUsable(ctx)) {
        run.mCompCheck = {};
        run.gPendingComp = 0;
        ReportZeroEquivalent(ctx);
        return;
    }
    switch (EncoderCorrectionRound(ctx, run.mCompCheck, run.gPendingComp, true)) {
        case CorrectionStep::Going:
            // Re-checks on the next idle tick after the correction move.
            run.gCompWaitTicks = 1;
            break;
        case CorrectionStep::Done:
        case CorrectionStep::Stopped:
            run.mCompCheck = {};
            run.gPendingComp = 0;
            break;
    }
}

}  // namespace velbend
