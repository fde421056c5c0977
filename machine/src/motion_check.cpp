/*
 * Checks a requested single-axis move against the machine's range and the card's count and speed
 * limits, and reports each refusal as a two-language warning naming the value and where it is set.
 * StartAxisMove is the usual entry: it runs MotionAllowed, then the caller's optional step, then
 * turns the distance into pulses for MoveAxis. MoveAxis sets speed, start speed and acceleration
 * before the card's pmove. Distances become pulses by PulseEquivalent, and feeds per minute become
 * pulses a second by PulseEquivalent / 60.
 */
#include "velbend/machine/motion_check.h"

#include <cmath>

#include <limits>

#include "velbend/common/numtext.h"

namespace velbend {
namespace {

// A value as a message shows it: Str without its leading blank.
std::string ValueText(double v) {
    std::string t = Str(v);
    // Only one leading blank is dropped; an empty text is returned as it is.
    if (!t.empty() && t.front() == ' ') t.erase(0, 1);
    return t;
}

void Tell(MachineContext& ctx, const std::string& zh, const std::string& en) {
    ctx.op.MsgBox(ctx.Tr(zh.c_str(), en.c_str()), MsgButtons::Ok, MsgIcon::Warning, ctx.TitleWrong());
}

// behind chooses the "backwards" text over the "beyond the machine" one; the value shown is
// ask.value, not the distance checked.
void ReportDistance(MachineContext& ctx, const MotionAsk& ask, bool behind) {
    const ValueSource& s = ask.source;
    const std::string v = ValueText(ask.value);
    Tell(ctx,
         s.zh + "（" + v + "）" + (behind ? "会使送料后退" : "超出机床的范围") + "，没有移动，请在" + s.whereZh +
             "中修改！",
         "The " + s.en + " (" + v + ")" +
             (behind ? " would feed the strip backwards" : " is beyond what the machine can do") +
             "; nothing moved, please change it in " + s.whereEn + "!");
}

// What a speed is called in a refusal, in both languages; empty for the
// jog speed, which is the main window's box rather than an axis's.
struct SpeedName {
    const char* zh;
    const char* en;
};

// JogSpeed and ProgramLines get empty names. ReportSlowSpeed and ReportFastSpeed treat the jog
// speed on their own, and MotionAllowed never checks the speed of ProgramLines.
SpeedName NameOf(SpeedSource source) {
    switch (source) {
        case SpeedSource::Manual: return {"手动速度", "manual speed"};
        case SpeedSource::Automatic: return {"自动速度", "automatic speed"};
        case SpeedSource::SeekZero: return {"回零速度", "seek-zero speed"};
        case SpeedSource::Retract: return {"退料速度", "retract speed"};
        case SpeedSource::ZeroCompensation: return {"回零摆正速度", "zero compensation speed"};
        case SpeedSource::JogSpeed:
        case SpeedSource::ProgramLines: break;
    }
    return {"", ""};
}

// A speed of less than a pulse a second.
void ReportSlowSpeed(MachineContext& ctx, const MotionAsk& ask) {
    const std::string a = std::to_string(ask.axis);
    const std::string v = ValueText(ask.feedPerMinute);
    switch (ask.speed) {
        // The jog and manual texts show no value; the automatic text and the named speeds after
        // the switch do.
        case SpeedSource::JogSpeed:
            Tell(ctx, "点动速度必须大于0！", "The jog speed must be greater than 0!");
            return;
        case SpeedSource::Manual:
            Tell(ctx, "轴" + a + "的手动速度必须大于0，请检查轴参数！",
                 "The manual speed of axis " + a + " must be greater than 0, please check the axis parameters!");
            return;
        case SpeedSource::Automatic:
            Tell(ctx, "轴" + a + "的自动速度" + v + "不足每秒一个脉冲，请检查轴参数！",
                 "The automatic speed " + v + " of axis " + a +
                     " gives less than one pulse a second, please check the axis parameters!");
            return;
        // Program lines are refused without any message.
        case SpeedSource::ProgramLines: return;
        default: break;
    }
    const SpeedName name = NameOf(ask.speed);
    Tell(ctx, "轴" + a + "的" + name.zh + "（" + v + "）不足每秒一个脉冲，没有移动，请检查轴参数！",
         std::string("The ") + name.en + " (" + v + ") of axis " + a +
             " gives less than one pulse a second; nothing moved, please check the axis parameters!");
}

// A speed beyond the card's speed register.
void ReportFastSpeed(MachineContext& ctx, const MotionAsk& ask) {
    const std::string a = std::to_string(ask.axis);
    const std::string v = ValueText(ask.feedPerMinute);
    if (ask.speed == SpeedSource::JogSpeed) {
        Tell(ctx, "点动速度（" + v + "）超出运动卡的速度范围，没有移动，请在主窗口中修改！",
             "The jog speed (" + v + ") is beyond what the card can be given; nothing moved, please change it in "
             "the main window!");
        return;
    }
    const SpeedName name = NameOf(ask.speed);
    Tell(ctx, "轴" + a + "的" + name.zh + "（" + v + "）超出运动卡的速度范围，没有移动，请检查轴参数！",
         std::string("The ") + name.en + " (" + v + ") of axis " + a +
             " is beyond what the card can be given; nothing moved, please check the axis parameters!");
}

}  // namespace

ValueSource DialogBoxSource(const std::string& zh, const std::string& en) {
    return {zh, en, "本对话框", "this dialog"};
}

ValueSource TechnologicalSource(const std::string& zh, const std::string& en) {
    return {zh, en, "工艺参数设置", "the Technological Parameter Setup"};
}

bool PulsesWithinMachine(MachineContext& ctx, int axis, double pulses) {
    // The same bound as the distance check, in pulses: kMaxCoordinate times |PulseEquivalent|,
    // besides the card's own count limit.
    return CardCountOk(pulses) && std::fabs(pulses) <= kMaxCoordinate * std::fabs(ctx.axis(axis).PulseEquivalent);
}

bool DistanceWithinMachine(MachineContext& ctx, int axis, double distance) {
    return std::isfinite(distance) && std::fabs(distance) <= kMaxCoordinate &&
           PulsesWithinMachine(ctx, axis, distance * ctx.axis(axis).PulseEquivalent);
}

int32_t CardInt(double v) {
    // NaN becomes 0. Rounding uses RoundHalfEven, then the result is clamped to the int32 range,
    // so infinities saturate rather than overflow.
    if (std::isnan(v)) return 0;
    const double r = RoundHalfEven(v);
    if (r >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (r <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(r);
}

bool CardCountOk(double pulses) { return std::isfinite(pulses) && std::fabs(RoundHalfEven(pulses)) <= kCardMax; }

int32_t CardSpeed(MachineContext& ctx, int axis, double feedPerMinute) {
    // Example: 600 a minute with PulseEquivalent 100 gives 600 * 100 / 60 = 1000 pulses a second.
    return CardInt(feedPerMinute * ctx.axis(axis).PulseEquivalent / 60.0);
}

bool SpeedGivesPulses(MachineContext& ctx, int axis, double feedPerMinute) {
    // A feed that rounds below one pulse a second, or a negative one, fails. With PulseEquivalent
    // 100, a feed of 0.2 gives 0.33 and is refused, while 0.5 gives 0.83, rounds to 1 and passes.
    return CardSpeed(ctx, axis, feedPerMinute) >= 1;
}

bool SpeedFitsCard(MachineContext& ctx, int axis, double feedPerMinute) {
    return CardCountOk(feedPerMinute * ctx.axis(axis).PulseEquivalent / 60.0);
}

void SetAxisMotion(MachineContext& ctx, int axis, double feedPerMinute, int32_t startSpeed) {
    ctx.card.set_speed(0, axis, CardSpeed(ctx, axis, feedPerMinute));
    ctx.card.set_startv(0, axis, startSpeed);
    // Acceleration is given to the card scaled by 10000 and rounded.
    ctx.card.set_acc(0, axis, CardInt(ctx.axis(axis).Acceleration * 10000.0));
}

bool MotionAllowed(MachineContext& ctx, const MotionAsk& ask) {
    if (ask.axis < 1 || ask.axis > 4) return false;
    if (ask.distance) {
        const double d = *ask.distance;
        // With standsAt set, distance is a target position and the pulses are relative to where
        // the axis stands. Example: distance 0 with standsAt 500 gives -500, a move back to 0.
        const double pulses = d * ctx.axis(ask.axis).PulseEquivalent - ask.standsAt.value_or(0);
        // forwardOnly refuses any negative distance, even one inside the range.
        const bool behind = ask.forwardOnly && d < 0;
        if (behind || !DistanceWithinMachine(ctx, ask.axis, d) || !CardCountOk(pulses)) {
            ReportDistance(ctx, ask, behind);
            return false;
        }
        // A move that rounds to zero pulses is accepted without judging its speed.
        if (CardInt(pulses) == 0) return true;
    }
    // Program lines skip both speed checks.
    if (ask.speed == SpeedSource::ProgramLines) return true;
    if (!SpeedGivesPulses(ctx, ask.axis, ask.feedPerMinute)) {
        ReportSlowSpeed(ctx, ask);
        return false;
    }
    if (!SpeedFitsCard(ctx, ask.axis, ask.feedPerMinute)) {
        ReportFastSpeed(ctx, ask);
        return false;
    }
    return true;
}

bool StartAxisMove(MachineContext& ctx, const MotionAsk& ask, const std::function<void()>& beforeMove,
                   int32_t startSpeed) {
    // A move with neither a distance nor a nonzero atMost is refused without a message.
    if (!ask.distance && ask.atMost == 0) return false;
    if (!MotionAllowed(ctx, ask)) return false;
    // beforeMove runs only once every check has passed and before the card is given speeds, so a
    // refused move leaves the card untouched. Callers use it, for example, to set a stop mode.
    if (beforeMove) beforeMove();
    const int32_t pulses =
        ask.distance ? CardInt(*ask.distance * ctx.axis(ask.axis).PulseEquivalent - ask.standsAt.value_or(0))
                     : ask.atMost;
    MoveAxis(ctx, ask.axis, ask.feedPerMinute, pulses, startSpeed);
    return true;
}

void MoveAxis(MachineContext& ctx, int axis, double feedPerMinute, int32_t pulses, int32_t startSpeed) {
    // MoveAxis checks nothing itself; callers outside StartAxisMove must have checked the speed.
    SetAxisMotion(ctx, axis, feedPerMinute, startSpeed);
    ctx.card.pmove(0, axis, pulses);
}

}  // namespace velbend
