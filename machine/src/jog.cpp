#include "velbend/machine/jog.h"

#include <cmath>
#include <string>

#include "velbend/common/numtext.h"
#include "velbend/machine/cutter_back.h"
#include "velbend/machine/dialog_motion.h"

namespace velbend {
namespace {

// fromInput: the press of an external button (input 18 or 19) rather than
// of a screen button; each release stops only the jog of its own press.
void JogPress(MachineContext& ctx, int16_t dir, bool fromInput) {
    auto& run = ctx.run;
    auto& card = ctx.card;
    if (!MayAct(ctx, CommandClass::StartMotion)) return;
    int32_t s = 0;
    if (card.get_status(0, 1, &s) > 0) return;  // no card
    // A speed or a step that gives no pulse would creep, or step the other
    // way: refused before anything moves.
    const bool stepping = ctx.panel.Check1 != 0;
    const double length = Val(ctx.panel.Text3);
    MotionAsk ask;
    ask.axis = 1;
    ask.feedPerMinute = Val(ctx.panel.Text2);
    ask.speed = SpeedSource::JogSpeed;
    if (stepping && !StepGivesPulse(ctx, 1, length)) {
        // Judged for its speed first: a step of no pulse is told as such.
        if (MotionAllowed(ctx, ask)) ReportStepLength(ctx);
        return;
    }
    const auto materialOff = [&] { card.write_bit(0, 3, 0); };
    if (!stepping) {
        if (!HoldJog(ctx, ask, run.mJogDirection, run.mJogStops, dir, materialOff)) return;
        run.mJogFromInput = fromInput ? 1 : 0;
        return;
    }
    ask.distance = dir * length;
    ask.value = length;
    ask.source = {"点动步长", "jog step", "主窗口", "the main window"};
    if (StartAxisMove(ctx, ask, materialOff)) run.mJogDirection = 0;
}

void JogRelease(MachineContext& ctx, int16_t dir, bool fromInput) {
    auto& run = ctx.run;
    // Only the endless jog that the press of this button started is
    // stopped, whatever the machine does now; a step move runs to its end.
    if (run.mJogFromInput != (fromInput ? 1 : 0)) return;
    LetGoOfJog(ctx, run.mJogDirection, run.mJogStops, 1, dir);
    if (run.mJogDirection == 0) run.mJogFromInput = 0;
}

// The first move of a seek zero: the search on the zero switch (its
// direction the sign of the seek-zero speed), or the feed's retract.
MotionAsk SearchAsk(MachineContext& ctx, int n, int32_t direction) {
    MotionAsk ask;
    ask.axis = n;
    ask.atMost = direction * kSearchPulses;
    ask.feedPerMinute = std::fabs(static_cast<double>(static_cast<int>(ctx.axis(n).SeekZeroFeedrate)));
    ask.speed = SpeedSource::SeekZero;
    return ask;
}

MotionAsk RetractAsk(MachineContext& ctx, double feed) {
    const double retract = ctx.sys().gFeedRetract;
    MotionAsk ask;
    ask.axis = 1;
    ask.distance = -retract;
    ask.value = retract;
    ask.source = TechnologicalSource("送料回零的退料长度", "retract length of the feed's seek zero");
    // The retract runs at the speed as given: one below a pulse a second
    // (0, negative) would pull the strip back for ever or the wrong way.
    ask.feedPerMinute = feed;
    ask.speed = SpeedSource::Retract;
    return ask;
}

MotionAsk CompensationAsk(MachineContext& ctx, int n) {
    const AxisPara& ax = ctx.axis(n);
    MotionAsk ask;
    ask.axis = n;
    ask.distance = static_cast<double>(ax.ZeroCompDistance);
    ask.value = ax.ZeroCompDistance;
    ask.source = ZeroCompSource(n);
    ask.feedPerMinute = ax.ZeroCompFeedrate;
    ask.speed = SpeedSource::ZeroCompensation;
    return ask;
}

void RecordSeekZero(RunState& run, int n, int32_t logic, Starter who) {
    run.gHomeState = static_cast<int16_t>(n);
    run.gHomeStarted = 1;
    run.mHomeStarter = who;
    run.mHomeLogic = static_cast<int16_t>(logic);
}

// A seek zero that cannot go on sets no zero: it ends, and a program
// waiting for it is stopped as Stop stops it.
void AbandonSeekZero(MachineContext& ctx) {
    if (AnyRunFlag(ctx.run)) ProgramStopped(ctx);
    else EndSeekZero(ctx.run);
}

void ReportSwitchSilent(MachineContext& ctx, int n, bool programStopped) {
    const std::string a = std::to_string(n), in = std::to_string(ZeroSwitchInput(n));
    const std::string zh = "轴" + a + "回零失败：零点开关（输入" + in + "）在搜索中没有响应，没有设定零点" +
                           (programStopped ? "，加工已停止！" : "！");
    const std::string en = "The seek zero of axis " + a + " failed: its zero switch (input " + in +
                           ") did not answer during the search; no zero was set" +
                           (programStopped ? ", and the program is stopped!" : "!");
    ctx.op.MsgBox(ctx.Tr(zh.c_str(), en.c_str()), MsgButtons::Ok, MsgIcon::Critical, ctx.TitleWrong());
}

}  // namespace

ValueSource ZeroCompSource(int n) {
    const std::string a = std::to_string(n);
    return {"轴" + a + "的回零摆正距离", "Zero Compensate Distance of axis " + a, "电机综合设置", "the Axis Setup"};
}

int ZeroSwitchInput(int n) { return 6 * (n - 1) + 2; }

bool SeekZeroUsable(MachineContext& ctx, int n, double retractFeed) {
    if (n < 1 || n > 4) return false;
    const MotionAsk first =
        n == 1 && ctx.sys().gFeedRetract >= 0.5 ? RetractAsk(ctx, retractFeed) : SearchAsk(ctx, n, 1);
    return MotionAllowed(ctx, first) && MotionAllowed(ctx, CompensationAsk(ctx, n));
}

int32_t SeekZeroDirection(const AxisPara& ax) { return ax.SeekZeroFeedrate > 0 ? 1 : -1; }

bool StartFeedRetract(MachineContext& ctx, double feed, Starter who) {
    if (!SeekZeroUsable(ctx, 1, feed)) return false;
    if (!StartAxisMove(ctx, RetractAsk(ctx, feed))) return false;
    RecordSeekZero(ctx.run, 1, 0, who);
    return true;
}

bool StartSeekZeroSearch(MachineContext& ctx, int n, int32_t logic, int32_t direction, Starter who) {
    if (!SeekZeroUsable(ctx, n, 0)) return false;
    if (!StartAxisMove(ctx, SearchAsk(ctx, n, direction), [&] { ctx.card.set_stop0_mode(0, n, 1, logic); }))
        return false;
    RecordSeekZero(ctx.run, n, logic, who);
    return true;
}

bool StartFeedSeekZero(MachineContext& ctx, double retractFeed, Starter who) {
    if (ctx.run.gHomeState != 0) return false;
    if (ctx.sys().gFeedRetract >= 0.5) return StartFeedRetract(ctx, retractFeed, who);
    // Off the switch (input 2 inactive): forward until it is reached.
    if (ctx.card.read_bit(0, ZeroSwitchInput(1)) == 1) return StartSeekZeroSearch(ctx, 1, 0, 1, who);
    // On the switch already: back off it and stop where it is left.
    return StartSeekZeroSearch(ctx, 1, 1, -1, who);
}

void SeekZeroTick(MachineContext& ctx) {
    auto& run = ctx.run;
    if (run.gHomeStarted > 0) {
        --run.gHomeStarted;
        return;
    }
    if (run.gHomeState < 1 || run.gHomeState > 8) return;
    const int n = (run.gHomeState - 1) % 4 + 1;
    ctx.card.get_status(0, n, &run.gCardRet);
    if (run.gCardRet != 0) return;
    if (n == 1 && ctx.sys().gFeedRetract >= 0.5) {
        // The feed axis without a zero switch: no stop mode, no zeroing.
        if (StartAxisMove(ctx, CompensationAsk(ctx, 1))) EndSeekZero(run);
        else AbandonSeekZero(ctx);
        return;
    }
    if (run.gHomeState <= 4) {
        ctx.card.set_stop0_mode(0, n, 0, 0);
        // The search stands: on its switch, or at the end of its length (or
        // a limit) with the switch never answering.
        if (ctx.card.read_bit(0, ZeroSwitchInput(n)) != run.mHomeLogic) {
            const bool program = AnyRunFlag(run);
            AbandonSeekZero(ctx);
            ReportSwitchSilent(ctx, n, program);
            return;
        }
        if (!StartAxisMove(ctx, CompensationAsk(ctx, n))) {
            AbandonSeekZero(ctx);
            return;
        }
        run.gHomeState = static_cast<int16_t>(n + 4);
    } else {
        ctx.card.set_command_pos(0, n, 0);
        ctx.card.set_actual_pos(0, n, 0);
        EndSeekZero(run);
        if (n == 2) run.mBendHomed = kTrue;
    }
}

void Command_SL_MouseDown(MachineContext& ctx, int16_t, int16_t, double, double) { JogPress(ctx, 1, false); }
void Command_SL_MouseUp(MachineContext& ctx, int16_t, int16_t, double, double) { JogRelease(ctx, 1, false); }
void Command_TL_MouseDown(MachineContext& ctx, int16_t, int16_t, double, double) { JogPress(ctx, -1, false); }
void Command_TL_MouseUp(MachineContext& ctx, int16_t, int16_t, double, double) { JogRelease(ctx, -1, false); }
void ExternalJogPress(MachineContext& ctx, int16_t dir) { JogPress(ctx, dir, true); }
void ExternalJogRelease(MachineContext& ctx, int16_t dir) { JogRelease(ctx, dir, true); }

void Command_XZ_Click(MachineContext& ctx) {
    auto& run = ctx.run;
    if (run.mSeekFromProgram != 1 && !MayAct(ctx, CommandClass::StartMotion)) return;
    const Starter who = run.mSeekFromProgram == 1 ? Starter::Program : Starter::MainWindow;
    run.mSeekFromProgram = 0;
    // Without a zero switch the strip is pulled back at the jog speed typed
    // in the panel.
    StartFeedSeekZero(ctx, Val(ctx.panel.Text2), who);
}

void Command_Z1_Click(MachineContext& ctx) {
    auto& run = ctx.run;
    if (!MayAct(ctx, CommandClass::StartMotion)) return;
    if (run.gHomeState != 0) return;
    const auto& ax = ctx.axis(2);
    if (ax.PulseEquivalent == 0) {
        ctx.op.MsgBox(ctx.Tr("弯弧轴脉冲当量为0，无法回零！",
                             "Pulse equivalent of the bending axis is 0, no seek zero!"),
                      MsgButtons::Ok, MsgIcon::Warning, ctx.TitleWrong());
        return;
    }
    // Its compensation is checked before the move that comes before the search.
    if (!SeekZeroUsable(ctx, 2, 0)) return;
    int32_t c = 0;
    ctx.card.get_command_pos(0, 2, &c);
    const double p = c / ax.PulseEquivalent;
    if (run.mBendHomePhase == 0 && (run.mBendHomed == 0 || (run.mBendHomed == kTrue && p > 10))) {
        // Back to 0 after an earlier seek zero, else back off 30 degrees,
        // at the seek-zero speed.
        MotionAsk ask = SearchAsk(ctx, 2, 1);
        ask.atMost = 0;
        ask.source = {"弯弧轴回零前的回退", "bending axis's move before its seek zero", "电机综合设置",
                      "the Axis Setup"};
        if (run.mBendHomed == kTrue) {
            ask.distance = 0.0;
            ask.standsAt = c;
        } else {
            ask.distance = -30.0;
            ask.value = -30;
        }
        if (!StartAxisMove(ctx, ask)) return;
        run.mBendHomePhase = kTrue;
        run.mHomeStarter = Starter::MainWindow;
        return;
    }
    run.mBendHomePhase = 0;
    StartSeekZeroSearch(ctx, 2, 0, SeekZeroDirection(ax), Starter::MainWindow);
}

void ContinueBendSeekZero(MachineContext& ctx) {
    auto& run = ctx.run;
    if (run.mBendHomePhase != kTrue) return;
    run.mBendHomePhase = 0;
    const Starter who = run.mHomeStarter;
    if (!StartSeekZeroSearch(ctx, 2, 0, SeekZeroDirection(ctx.axis(2)), who)) AbandonSeekZero(ctx);
}

bool SwingSeekZeroBlocked(MachineContext& ctx) {
    if (ctx.card.read_bit(0, 17) != 1 || ctx.sys().gCutterUpDownMode != 0) return false;
    ctx.op.MsgBox(ctx.Tr("切刀未在原位，请先回切刀！", "Cutter is not at zero position!"), MsgButtons::Ok,
                  MsgIcon::None, "");
    return true;
}

void Command_Z2_Click(MachineContext& ctx, Starter who) {
    if (!MayAct(ctx, CommandClass::StartMotion)) return;
    if (SwingSeekZeroBlocked(ctx)) return;
    if (ctx.run.gHomeState != 0) return;
    StartSeekZeroSearch(ctx, 4, 0, SeekZeroDirection(ctx.axis(4)), who);
}

void Command_Z3_Click(MachineContext& ctx, Starter who) {
    auto& run = ctx.run;
    if (!MayAct(ctx, CommandClass::StartMotion)) return;
    const int16_t mode = ctx.sys().gCutterUpDownMode;
    if (mode == 1) {
        if (run.gHomeState != 0) return;
        StartSeekZeroSearch(ctx, 3, 0, SeekZeroDirection(ctx.axis(3)), who);
    } else if (mode == 0) {
        StartCylinderStroke(ctx, 2);  // cutter back
    }
}

}  // namespace velbend
