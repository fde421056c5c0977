/*
 * Handles manual axis motion from dialogs: steps by a fixed distance and jogs held until release.
 * A request is built as a MotionAsk at the axis's manual feed rate and passed to StartAxisMove,
 * which may refuse it. A jog records its direction and the run's stop count at the press, so a
 * release decelerates the axis only when no Stop came in between. Only axes 1 to 4 are accepted,
 * and a move of axis 1 may clear output 3 first. Seek-zero ownership and cancelling are handled
 * here too.
 */
#include "velbend/machine/dialog_motion.h"

#include "velbend/machine/run_state.h"

namespace velbend {
namespace {

// Axis numbers are 1-based; the jog arrays are indexed by n directly.
bool ValidAxis(int n) { return n >= 1 && n <= 4; }

}  // namespace

// With no distance the value is 0. The feed rate is set only for a valid axis.
MotionAsk ManualMotion(MachineContext& ctx, int n, std::optional<double> distance, const ValueSource& source) {
    MotionAsk ask;
    ask.axis = n;
    ask.distance = distance;
    ask.value = distance.value_or(0);
    ask.source = source;
    if (ValidAxis(n)) ask.feedPerMinute = ctx.axis(n).ManualFeedrate;
    ask.speed = SpeedSource::Manual;
    return ask;
}

// The ask is taken by value, so the distance reset and the endless limit do not reach the caller.
// held and stopsAtPress change only when the move starts.
bool HoldJog(MachineContext& ctx, MotionAsk ask, int16_t& held, uint32_t& stopsAtPress, int dir,
             const std::function<void()>& beforeMove) {
    ask.distance.reset();
    ask.atMost = dir * kEndlessJog;
    if (!StartAxisMove(ctx, ask, beforeMove)) return false;
    held = static_cast<int16_t>(dir);
    stopsAtPress = ctx.run.mStops;
    return true;
}

// A dir of 0 releases a jog in either direction; a release in the other direction leaves the jog
// running.
bool LetGoOfJog(MachineContext& ctx, int16_t& held, uint32_t stopsAtPress, int n, int dir) {
    if (held == 0 || (dir != 0 && held != dir)) return false;
    held = 0;
    // A Stop since the press has ended this jog: whatever moves the axis now
    // is another's.
    if (stopsAtPress != ctx.run.mStops) return false;
    ctx.card.dec_stop(0, n);
    return true;
}

// Only +1 and -1 are accepted as directions.
bool DialogJogPress(MachineContext& ctx, DialogJogs& jogs, int n, int dir, bool letMaterialGo) {
    if (dir != 1 && dir != -1) return false;
    if (!ValidAxis(n) || !MayAct(ctx, CommandClass::StartMotion)) return false;
    const auto i = static_cast<std::size_t>(n);
    return HoldJog(ctx, ManualMotion(ctx, n), jogs.dir[i], jogs.stops[i], dir, [&] {
        // The capture by reference is used only during the StartAxisMove call.
        if (n == 1 && letMaterialGo) ctx.card.write_bit(0, 3, 0);
    });
}

void DialogJogRelease(MachineContext& ctx, DialogJogs& jogs, int n, int dir) {
    if (!ValidAxis(n)) return;
    const auto i = static_cast<std::size_t>(n);
    LetGoOfJog(ctx, jogs.dir[i], jogs.stops[i], n, dir);
}

void ReportStepLength(MachineContext& ctx) {
    ctx.op.MsgBox(ctx.Tr("点动步长必须大于0！", "The jog step must be greater than 0!"), MsgButtons::Ok,
                  MsgIcon::Warning, ctx.TitleWrong());
}

// The step must come to at least one card count. Example: at 100 pulses per mm, 0.01 mm gives 1
// and passes.
bool StepGivesPulse(MachineContext& ctx, int n, double length) {
    return CardInt(length * ctx.axis(n).PulseEquivalent) >= 1;
}

bool DialogStepBy(MachineContext& ctx, int n, int dir, double length) {
    if (!ValidAxis(n) || !MayAct(ctx, CommandClass::StartMotion)) return false;
    if (!StepGivesPulse(ctx, n, length)) {
        ReportStepLength(ctx);
        return false;
    }
    // The sign of dir gives the signed distance.
    return DialogStep(ctx, n, dir * length);
}

bool DialogStep(MachineContext& ctx, int n, double distance) {
    const std::string a = std::to_string(n);
    return DialogStep(ctx, n, distance, DialogBoxSource("轴" + a + "的单步距离", "step of axis " + a));
}

bool DialogStep(MachineContext& ctx, int n, double distance, const ValueSource& source) {
    if (!ValidAxis(n) || !MayAct(ctx, CommandClass::StartMotion)) return false;
    return StartAxisMove(ctx, ManualMotion(ctx, n, distance, source), [&] {
        if (n == 1) ctx.card.write_bit(0, 3, 0);
    });
}

// A home state of n or n + 4 both belong to axis n, and the starter must match too.
bool OwnSeekZero(const RunState& run, int n, Starter who) {
    return ValidAxis(n) && (run.gHomeState == n || run.gHomeState == n + 4) && run.mHomeStarter == who;
}

// Clears the stop0 mode before decelerating, then ends the run's seek-zero state.
void CancelSeekZero(MachineContext& ctx, int n) {
    ctx.card.set_stop0_mode(0, n, 0, 0);
    ctx.card.dec_stop(0, n);
    EndSeekZero(ctx.run);
}

}  // namespace velbend
