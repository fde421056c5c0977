// The real main window: start-up on the simulated card, captions in both
// languages by objectName, the layout applied on resize, the machine loop,
// the group frame, the setup buttons, shut-down.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTabBar>

#include "main_window_fixture.h"
#include "velbend/forms/main_captions.h"
#include "velbend/forms/main_layout.h"
#include "velbend/machine/run_state.h"
#include "velbend/ui/dialog.h"
#include "velbend/ui/qt_operator.h"
#include "velbend/ui/run_modal.h"
#include "velbend/ui/widgets.h"

namespace velbend::testing {
namespace {

// The text a control shows, whatever kind of control it is.
QString Shown(MainForm& form, const std::string& name) {
    // Tab strips are addressed by caption names such as "TabStrip1(2)": the first nine characters
    // name the QTabBar, and the digit just before the closing parenthesis, counted from 1, picks
    // the tab. So "TabStrip1(2)" reads the text of tab index 1. This works only with a
    // single-digit strip number and a single-digit tab number.
    if (name.rfind("TabStrip", 0) == 0) {
        auto* bar = form.findChild<QTabBar*>(QString::fromStdString(name.substr(0, 9)));
        if (!bar) return "<no tab strip>";
        return bar->tabText(name[name.size() - 2] - '1');
    }
    // Actions are looked up before menus and widgets, so a name that is both an action and a
    // widget reads the action's text.
    if (QAction* a = form.Action(name)) return a->text();
    // Menu titles are found among the menu bar's children by objectName, since a QMenu is not
    // reached through form.Action.
    if (auto* m = form.menuBar()->findChild<QMenu*>(QString::fromStdString(name))) return m->title();
    // Each kind of widget carries its caption in a different property. A widget of no listed kind
    // yields "<no text>", and a missing one yields "<missing>", which no expected caption equals,
    // so a comparison against either fails with a readable value.
    QWidget* w = form.findChild<QWidget*>(QString::fromStdString(name));
    if (!w) return "<missing>";
    if (auto* g = qobject_cast<QGroupBox*>(w)) return g->title();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    return "<no text>";
}

using MainWindow = MainWindowTest;

TEST_F(MainWindow, StartsOnTheSimulatedCardWithEveryCaptionInBothLanguages) {
    Start();
    EXPECT_TRUE(op.messages.empty()) << op.LastText();
    // The fixture's start-up must leave gCardRet at 1 on the simulated card.
    EXPECT_EQ(program.ctx.run.gCardRet, 1);
    // The machine loop's interval is 30 ms, the same value the real timer is started with in the
    // loop test.
    EXPECT_EQ(program.ctx.panel.Timer2Interval, 30);
    EXPECT_EQ(form->windowTitle(), "奥斯特尔-数控围字机控制系统Korvo-V2.2.0");
    // Every entry of MainCaptions is checked by objectName against its Chinese text; the streamed
    // name identifies a failing entry.
    for (const auto& c : MainCaptions()) EXPECT_EQ(Shown(*form, c.caption.name), Q(c.caption.zh)) << c.caption.name;
    EXPECT_EQ(Shown(*form, "Command_Z2"), "摆 刀 回 零");
    EXPECT_EQ(Shown(*form, "Text1"), "控制");
    // The language switch goes through the menu action, as the operator does it, and must
    // recaption every control at once.
    Trigger("English");
    for (const auto& c : MainCaptions()) EXPECT_EQ(Shown(*form, c.caption.name), Q(c.caption.en)) << c.caption.name;
    EXPECT_EQ(Shown(*form, "Command_Z2"), "Swing SeekZero");
    EXPECT_EQ(Shown(*form, "Label3(3)"), "Swing Zero Switch");
    EXPECT_EQ(Shown(*form, "Text1"), "Control");
    EXPECT_EQ(form->windowTitle(), "Ostrel-Numerical Bending Machine Control System Korvo-V2.2.0");
    // Fixed captions.
    EXPECT_EQ(Shown(*form, "Languige"), "语言(Language)");
    EXPECT_EQ(Shown(*form, "English"), "英文(English)");
    EXPECT_EQ(Shown(*form, "StepCommand"), "单步测试");
    // Switching back to Chinese must restore captions too, not only the first switch.
    Trigger("Chinese");
    EXPECT_EQ(Shown(*form, "Command1"), "轮廓偏移");
}

TEST_F(MainWindow, PanelValuesShowInTheirBoxes) {
    Start();
    // Text2 and Text15 keep a leading blank that Text3 lacks, so the expected strings must contain
    // it exactly.
    EXPECT_EQ(Find<QLineEdit>("Text2")->text(), " 1000");
    EXPECT_EQ(Find<QLineEdit>("Text3")->text(), "60");
    EXPECT_EQ(Find<QLineEdit>("Text15")->text(), " 1.5");
    // No feed encoder in the sample machine: Check3 off and disabled.
    EXPECT_FALSE(Find<QCheckBox>("Check3")->isEnabled());
    // Typing reaches the panel (and the cutter radius the parameter).
    Find<QLineEdit>("Text4")->setText("12");
    EXPECT_EQ(program.ctx.panel.Text4, "12");
    Find<QLineEdit>("Text15")->setText("2.25");
    // Text15 is wired further, into the cutter-radius parameter, so 2.25 typed must arrive as the
    // double 2.25.
    EXPECT_DOUBLE_EQ(program.params.gSysParaTable.gMillRadius, 2.25);
    QTest::mouseClick(Find<QCheckBox>("Check2"), Qt::LeftButton);
    EXPECT_EQ(program.ctx.panel.Check2, 1);
}

TEST_F(MainWindow, ResizingMovesTheControlsToTheLayoutRectangles) {
    Start();
    // Two sizes are tried, so the layout is recomputed on each resize rather than once at
    // start-up.
    for (QSize size : {QSize(1200, 900), QSize(1400, 1000)}) {
        form->resize(size);
        QApplication::processEvents();
        const auto& l = form->model().layout;
        // Picture1 takes three quarters of the client width. For example, a 1008-pixel client
        // gives 756, the value checked at the end of the least-size test.
        EXPECT_NEAR(l.px.at("Picture1").Width, 0.75 * form->centralWidget()->width(), 1e-9);
        // Pixel rectangles lie on the client area and are allowed one pixel of rounding. For tab
        // strips only left and width are checked.
        for (const auto& [name, r] : l.px) {
            QWidget* w = form->Control(name);
            ASSERT_NE(w, nullptr) << name;
            EXPECT_NEAR(w->x(), r.Left, 1) << name;
            EXPECT_NEAR(w->width(), r.Width, 1) << name;
            if (name.rfind("TabStrip", 0) != 0) {
                EXPECT_NEAR(w->y(), r.Top, 1) << name;
                EXPECT_NEAR(w->height(), r.Height, 1) << name;
            }
        }
        // Rectangles in the tw map are in twips; they are converted with Twips and must match
        // exactly. Their heights are not compared.
        for (const auto& [name, r] : l.tw) {
            QWidget* w = form->Control(name);
            ASSERT_NE(w, nullptr) << name;
            EXPECT_EQ(w->x(), Twips(r.Left)) << name;
            EXPECT_EQ(w->y(), Twips(r.Top)) << name;
            EXPECT_EQ(w->width(), Twips(r.Width)) << name;
        }
        // The drawing view took the picture's size.
        EXPECT_EQ(program.ctx.panel.Picture1Width, std::round(l.px.at("Picture1").Width));
    }
}

TEST_F(MainWindow, TheMachineLoopTicksAndShowsPositionsAndLamps) {
    Start();
    // The card is driven directly, bypassing the window. Axis 1 moves 2500 pulses, and TextX must
    // read "25.00" within 500 ticks, so with the sample parameters 100 pulses show as one unit.
    program.ctx.card.set_speed(0, 1, 10000);
    program.ctx.card.pmove(0, 1, 2500);
    // Setting output bit 3 lights lamp Shape1(1) red, both in the panel model and in the label's
    // style sheet.
    program.ctx.card.write_bit(0, 3, 1);
    ASSERT_TRUE(TickUntil([&] { return Find<QLineEdit>("TextX")->text() == "25.00"; }, 500))
        << Find<QLineEdit>("TextX")->text().toStdString();
    EXPECT_EQ(program.ctx.panel.Shape1[1], MainPanel::kLampRed);
    EXPECT_TRUE(Find<QLabel>("Shape1(1)")->styleSheet().contains("#ff0000"));
    // The real timer runs the same tick.
    form->timer2()->start(30);
    EXPECT_TRUE(form->timer2()->isActive());
    EXPECT_EQ(form->timer2()->interval(), 30);
}

TEST_F(MainWindow, ClosingWritesTheSettingsAndTheGroupFile) {
    Start();
    // Both files are removed first, so their presence after close proves that closing wrote them.
    std::filesystem::remove(home / "formtext.ini");
    std::filesystem::remove(home / "SysPara/SYS_0.ini");
    Find<QLineEdit>("Text3")->setText("45");
    Trigger("English");
    form->close();
    // formtext.ini is eight CRLF-terminated lines, and the first is the Text3 value 45 typed
    // above.
    EXPECT_EQ(home.Read("formtext.ini"), "45\r\n10\r\n100\r\n 0 \r\n 0 \r\n0\r\n 0 \r\n 1 \r\n");
    EXPECT_TRUE(home.Exists("SysPara/SYS_0.ini"));
    EXPECT_TRUE(op.messages.empty()) << op.LastText();
}

TEST_F(MainWindow, ClosingWhileBusyStopsTheMachineFirst) {
    Start();
    program.ctx.card.set_speed(0, 1, 10000);
    // A long move plus gRunning set by hand makes the machine busy without a program. Close must
    // stop it before saving, and 100 ticks leave room for the deceleration.
    program.ctx.card.pmove(0, 1, 100000);
    program.ctx.run.gRunning = kTrue;
    Tick(3);
    form->close();
    EXPECT_FALSE(IsMachineBusy(program.ctx.run));
    Tick(100);
    EXPECT_EQ(Axis_Status(program.ctx), 0);
    EXPECT_TRUE(home.Exists("formtext.ini"));
}

TEST_F(MainWindow, SecondBuildHasNoMachineStatePanelAndItsOwnTitleAndLayout) {
    Start(true);
    EXPECT_EQ(form->windowTitle(), "奥斯特尔-数控围字机控制系统Korvo-V2.2.1");
    // In the second build these controls are never created (nullptr), while the controls in the
    // next list exist but stay hidden.
    for (const char* n : {"Frame5", "TabStrip2", "TextX", "Label3(0)", "Shape1(0)", "Label1(3)"})
        EXPECT_EQ(Find<QWidget>(n), nullptr) << n;
    for (const char* n : {"Check2", "Check3", "Check4", "Text2", "Check1"}) EXPECT_FALSE(Find<QWidget>(n)->isVisible()) << n;
    EXPECT_TRUE(Find<QWidget>("Command_SL")->isVisible());
    EXPECT_TRUE(Find<QWidget>("List1")->isVisible());
    const auto& l = form->model().layout;
    EXPECT_NEAR(Find<QWidget>("Frame6")->x(), 6, 1);
    EXPECT_NEAR(Find<QWidget>("Frame6")->width(), l.px.at("Frame6").Width, 1);
    // In this build Frame1's height follows from TabStrip1's: one third of it less 102.
    EXPECT_NEAR(l.px.at("Frame1").Height, l.px.at("TabStrip1").Height / 3 - 102, 1e-9);
    Trigger("English");
    EXPECT_EQ(form->windowTitle(), "Ostrel-Numerical Bending Machine Control System Korvo-V2.2.1");
    form->close();
    EXPECT_TRUE(home.Exists("formtext.ini"));
}

// The room a control has: its width, up to the next visible control that
// starts to its right on the same line.
int RoomOf(const QWidget* w) {
    // The room starts at the control's own width and shrinks to the gap before the nearest visible
    // sibling that starts to its right and overlaps it vertically. For example, a label at x=10,
    // 120 wide, with a sibling at x=100 on its row, has room 90.
    int room = w->width();
    for (const QObject* o : w->parentWidget()->children()) {
        const auto* s = qobject_cast<const QWidget*>(o);
        // The control itself, non-widget children and siblings hidden within the parent are
        // ignored, so only what the operator sees can cut a caption off.
        if (!s || s == w || !s->isVisibleTo(w->parentWidget())) continue;
        const QRect r = s->geometry(), g = w->geometry();
        // The sibling must start strictly to the right and share at least one pixel row, so
        // controls above, below or to the left never limit the room.
        if (r.left() > g.left() && r.top() <= g.bottom() && r.bottom() >= g.top())
            room = std::min(room, r.left() - g.left());
    }
    return room;
}

// The parameter chooses the build (false for the first, true for the second), as in the Road
// suite.
class Captions : public MainWindowTest, public ::testing::WithParamInterface<bool> {};

TEST_P(Captions, EveryCaptionShowsWholeInBothLanguages) {
    Start(GetParam());
    // These three names are checked besides MainCaptions because their longer English captions are
    // the likeliest to be cut.
    std::vector<std::string> names = {"Command_Z2", "Label1(6)", "Label3(3)"};
    for (const auto& c : MainCaptions()) names.push_back(c.caption.name);
    auto expectWhole = [&](const std::string& where) {
        for (const auto& name : names) {
            QWidget* w = form->Control(name);
            // Controls absent from this build or hidden at this moment are skipped, so one list
            // serves both builds and both tabs.
            if (!w || !w->isVisibleTo(form.get())) continue;
            const QFontMetrics fm(w->font());
            SCOPED_TRACE(name + " " + where + " pt " + std::to_string(w->font().pointSizeF()));
            if (auto* l = qobject_cast<QLabel*>(w)) {
                // A label's one-line text must fit in its room up to the next control on its line.
                EXPECT_LE(fm.horizontalAdvance(l->text()), RoomOf(l));
            } else if (auto* c = qobject_cast<QCheckBox*>(w)) {
                // A check box needs its indicator and the spacing after it besides the text, both
                // taken from the style.
                const int box = c->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, c) +
                                c->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, c);
                EXPECT_LE(fm.horizontalAdvance(c->text()) + box, RoomOf(c));
            } else if (auto* b = qobject_cast<QPushButton*>(w)) {
                // A push button may wrap its caption. The wrapped text must fit inside a margin of
                // 3 pixels at the sides and 1 at top and bottom, and the font may not be shrunk
                // below 6.5 pt to make it fit.
                const QRect inside = b->rect().adjusted(3, 1, -3, -1);
                const QRect need = fm.boundingRect(inside, Qt::AlignCenter | Qt::TextWordWrap, b->text());
                EXPECT_LE(need.width(), inside.width());
                EXPECT_LE(need.height(), inside.height());
                EXPECT_GE(w->font().pointSizeF(), 6.5);
            }
        }
    };
    // The setup tab, the parameter-group frame and the output frame are
    // looked at too.
    program.params.gUserLevel = 1;
    Trigger("切换参数组");
    program.ctx.panel.OutFrameVisible = true;
    for (const char* lang : {"English", "Chinese"}) {
        Trigger(lang);
        // The smallest size and a large one are tried on both tabs in both languages, eight
        // layouts in all.
        for (QSize size : {QSize(1008, 740), QSize(1400, 1000)}) {
            form->resize(size);
            for (int tab : {0, 1}) {
                Find<QTabBar>("TabStrip1")->setCurrentIndex(tab);
                QApplication::processEvents();
                expectWhole(std::string(lang) + " " + std::to_string(size.width()) + " tab " + std::to_string(tab));
            }
        }
    }
    EXPECT_TRUE(Find<QWidget>("Command3(4)")->isVisible());
    EXPECT_TRUE(Find<QWidget>("Label5(4)")->isVisible());
    program.params.gUserLevel = 0;
}

INSTANTIATE_TEST_SUITE_P(Builds, Captions, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "VelbendCS7" : "Velbend"; });

// Made small, the window stops at the least size at which every control
// shows: each lies wholly inside its frame (or the client area), where the
// operator reaches it.
class LeastSize : public MainWindowTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LeastSize, MadeSmallTheWindowKeepsEveryControlInSight) {
    Start(GetParam());
    QWidget* client = form->centralWidget();
    // The difference between window and client sizes is the menu bar; frameGeometry adds the
    // window frame on top of it.
    const QSize bars = form->size() - client->size();                     // the menu bar
    const QSize extra = form->frameGeometry().size() - client->size();  // and the window's frame
    // The least client size depends on the build and on the frame extras, and must be below the
    // default width of 1008.
    const ClientSize least = LeastClientSize(GetParam(), extra.width(), extra.height());
    ASSERT_LT(least.Width, 1008);
    // The window is asked for 640×420, below its minimum, so Qt clamps it. The client must then be
    // exactly the least size, and the minimum size is that plus the bars.
    form->resize(640, 420);
    QApplication::processEvents();
    EXPECT_EQ(client->size(), QSize(least.Width, least.Height));
    EXPECT_EQ(form->minimumSize(), QSize(least.Width, least.Height) + bars);
    const auto& l = form->model().layout;
    // The layout is recomputed at the clamped size, not at the 640×420 that was asked for.
    EXPECT_DOUBLE_EQ(l.px.at("Picture1").Width, 0.75 * least.Width);  // laid out at that size
    // Each control must have the expected parent and lie wholly inside that parent's rectangle.
    // The message gives its geometry and the parent's size when it does not.
    auto inSight = [&](const std::string& name, const char* frame) {
        QWidget* w = form->Control(name);
        ASSERT_NE(w, nullptr) << name;
        EXPECT_EQ(w->parentWidget()->objectName().toStdString(), frame) << name;
        EXPECT_TRUE(w->parentWidget()->rect().contains(w->geometry()))
            << name << " " << w->x() << "," << w->y() << " " << w->width() << "x" << w->height() << " in "
            << w->parentWidget()->width() << "x" << w->parentWidget()->height();
    };
    // Pixel-laid controls belong to MainFormClient, and twip-laid ones to the frame named in
    // l.frame. Controls listed in l.hidden are exempt.
    for (const auto& [name, r] : l.px)
        if (!l.hidden.count(name)) inSight(name, "MainFormClient");
    for (const auto& [name, r] : l.tw)
        if (!l.hidden.count(name)) inSight(name, l.frame.at(name).c_str());
    // ■ is reached where it shows.
    auto* stop = Find<QPushButton>("Command_Stop");
    EXPECT_TRUE(stop->isVisible());
    // Stop is mapped into client coordinates, since its parent may be a frame, and must lie wholly
    // within the client.
    EXPECT_TRUE(client->rect().contains(QRect(stop->mapTo(client, QPoint(0, 0)), stop->size())));
    // Larger sizes are taken as they come.
    form->resize(QSize(1008, 710) + bars);
    QApplication::processEvents();
    EXPECT_EQ(client->size(), QSize(1008, 710));
    EXPECT_DOUBLE_EQ(l.px.at("Picture1").Width, 756);
}

INSTANTIATE_TEST_SUITE_P(Builds, LeastSize, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "VelbendCS7" : "Velbend"; });

// A caption shown without the mnemonic Qt's translation adds ("是(&Y)", "&Yes").
QString Plain(QString text) { return text.remove(QRegularExpression("\\(&.\\)")).remove('&'); }

// The stock buttons of the message and input boxes are Qt's own texts: in
// the Chinese program Chinese, in the English one English, following each
// switch of the language.  Without Qt's Chinese translation the boxes keep
// their English buttons.
TEST_F(MainWindow, StockButtonsSpeakTheProgramsLanguage) {
    // Without qtbase_zh_CN.qm the Chinese button texts cannot appear, so the test stops at once
    // with the folder it looked in.
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    ASSERT_TRUE(QFile::exists(folder + "/qtbase_zh_CN.qm"))
        << "Qt's Chinese translation qtbase_zh_CN.qm is not in " << folder.toStdString()
        << ": scripts/deps.sh installs it (qt6-translations-l10n)";
    Start();
    // The boxes are parented to the main window through SetParent.
    QtOperator qt;
    qt.SetParent(form.get());
    // The sorted captions of the buttons of a box brought up through the seam.
    auto buttonsOf = [&](const std::function<void()>& open) {
        QStringList texts;
        EXPECT_TRUE(RunModal(open, [&](QDialog* d) {
            for (auto* b : d->findChild<QDialogButtonBox*>()->buttons()) texts << Plain(b->text());
        }));
        texts.sort();
        return texts.join(" ").toStdString();
    };
    auto box = [&](MsgButtons kind) {
        return buttonsOf([&] { qt.MsgBox("加工完成！", kind, MsgIcon::None, "操作提示"); });
    };
    auto prompt = [&] { return buttonsOf([&] { qt.InputBox("请输入加工平面Z坐标：", "操作提示", ""); }); };
    // Chinese comes again after English, so switching back must also reload Qt's texts.
    for (const char* language : {"Chinese", "English", "Chinese"}) {
        SCOPED_TRACE(language);
        Trigger(language);
        const bool zh = std::string(language) == "Chinese";
        EXPECT_EQ(box(MsgButtons::Ok), zh ? "确定" : "OK");
        EXPECT_EQ(box(MsgButtons::OkCancel), zh ? "取消 确定" : "Cancel OK");
        EXPECT_EQ(box(MsgButtons::YesNo), zh ? "否 是" : "No Yes");
        EXPECT_EQ(prompt(), zh ? "取消 确定" : "Cancel OK");
    }
    // No translation file: English buttons, and the program goes on.
    Trigger("English");
    // Pointing UseQtTexts at the home folder, which has no translation file, returns false. The
    // following box keeps English buttons, and the later switch to Chinese loads them again.
    EXPECT_FALSE(UseQtTexts(0, home.path().string().c_str()));
    EXPECT_EQ(box(MsgButtons::OkCancel), "Cancel OK");
    Trigger("Chinese");
    EXPECT_EQ(box(MsgButtons::Ok), "确定");
}

// A short message's box is wide enough for its whole title in a title bar,
// beside the window's icon and three buttons; a long one keeps its width.
TEST_F(MainWindow, AShortMessageShowsItsWholeTitle) {
    Start();
    QtOperator qt;
    qt.SetParent(form.get());
    QFont bold = QApplication::font();
    bold.setBold(true);
    // Room is reserved for the window icon and three title-bar buttons at 24 pixels each: 4×24 =
    // 96.
    const int buttons = 4 * 24;
    const std::string longText(400, 'x');
    // The empty title is included to check that a substitute title is shown and measured.
    for (const char* title : {"Operation Tips", "操作提示", ""}) {
        int shortWidth = 0, longWidth = 0;
        QString shown;
        RunModal([&] { qt.MsgBox("OK!", MsgButtons::Ok, MsgIcon::None, title); },
                 [&](QDialog* d) {
                     shortWidth = d->width();
                     shown = d->windowTitle();
                 });
        RunModal([&] { qt.MsgBox(longText, MsgButtons::Ok, MsgIcon::None, title); },
                 [&](QDialog* d) { longWidth = d->width(); });
        EXPECT_FALSE(shown.isEmpty()) << title;  // an empty title is the program's name
        // The short box must be at least as wide as its bold title plus the 96 pixels of icon and
        // buttons.
        EXPECT_GE(shortWidth, QFontMetrics(bold).horizontalAdvance(shown) + buttons) << title;
        // A 400-character text must widen its box beyond the short one, so the title rule sets a
        // floor and not a fixed width.
        EXPECT_GT(longWidth, shortWidth) << title;
    }
}

TEST_F(MainWindow, SetupTabDuringARunChangesNothing) {
    Start();
    auto* tab = Find<QTabBar>("TabStrip1");
    tab->setCurrentIndex(1);
    EXPECT_TRUE(Find<QWidget>("Frame4")->isVisible());
    EXPECT_EQ(Find<QLineEdit>("Text1")->text(), "设置");
    tab->setCurrentIndex(0);
    // With gRunning set by hand, choosing the setup tab is refused: the strip returns to tab 0,
    // Frame4 stays hidden and Text1 reads "控制" again.
    program.ctx.run.gRunning = kTrue;
    tab->setCurrentIndex(1);
    EXPECT_FALSE(Find<QWidget>("Frame4")->isVisible());
    EXPECT_EQ(tab->currentIndex(), 0);
    EXPECT_EQ(Find<QLineEdit>("Text1")->text(), "控制");
    // gRunning is set back so the stop and close logic does not see a run.
    program.ctx.run.gRunning = 0;
}

TEST_F(MainWindow, SetupButtonsAreEnabledExactlyWhenTheirDialogExists) {
    Start();
    for (int16_t level : {0, 2}) {
        program.params.gUserLevel = level;
        form->Refresh();
        for (int i = 0; i < 6; ++i) {
            // Command10Dialog gives, for a button and user level, a pointer to the dialog kind it
            // opens. The button must be enabled exactly when that kind is registered.
            const int kind = *Command10Dialog(i, level);
            const bool registered = FindDialog(static_cast<DialogKind>(kind)) != nullptr;
            // Button 4 is also disabled whenever gBendMechanisms is 0, even if its dialog is
            // registered.
            EXPECT_EQ(Find<QWidget>(Indexed("Command10", i))->isEnabled(),
                      registered && !(i == 4 && program.params.gSysParaTable.gBendMechanisms == 0))
                << i << " level " << level;
        }
    }
    program.params.gUserLevel = 0;
}

TEST_F(MainWindow, ADialogClosingActivatesTheWindowAgain) {
    Start();
    auto* text2 = Find<QLineEdit>("Text2");
    const std::pair<const char*, std::function<void()>> openers[] = {
        {"about box", [&] { Trigger("关于我们"); }}, {"user dialog", [&] { Click("Command10(5)"); }}};
    for (const auto& [what, open] : openers) {
        // Text2 is retyped on each round, so the second opener is checked from the same state as
        // the first.
        text2->setText("1234");
        ASSERT_EQ(program.ctx.panel.Text2, "1234");
        // Escape closes each dialog. After it, Text2 must show the axis parameter " 1000" again,
        // the effect of the window being activated anew.
        EXPECT_TRUE(RunModal(open, [](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); })) << what;
        // The typed jog speed gives way to the axis parameter.
        EXPECT_EQ(text2->text().toStdString(), " 1000") << what;
    }
}

TEST_F(MainWindow, GroupFrameOpensFromTheMenuAndCloses) {
    Start();
    program.params.gUserLevel = 1;
    Trigger("切换参数组");
    EXPECT_TRUE(Find<QWidget>("QHparaFrame")->isVisible());
    EXPECT_TRUE(Find<QWidget>("Command3(3)")->isVisible());
    EXPECT_EQ(Find<QLineEdit>("Text11(0)")->text(), "标准机型");
    EXPECT_TRUE(Find<QAbstractButton>("Option1(0)")->isChecked());
    Find<QLineEdit>("Text11(1)")->setText("B");
    // Command3(0) saves the edited name of group 1 from Text11(1) into gSysGroupNames.
    Click("Command3(0)");
    EXPECT_EQ(program.params.gSysGroupNames[1], "B");
    // 机床用户 chosen in the users dialog while the frame stays open: the
    // copy buttons go with the level.
    EXPECT_TRUE(RunModal([&] { Click("Command10(5)"); }, [](QDialog* d) {
        QWidget* option = d->findChild<QAbstractButton*>("Option1");
        // The click lands 8 pixels from Option1's left edge, on its indicator, so the radio button
        // is really toggled.
        QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(8, option->height() / 2));
        QTest::keyClick(d, Qt::Key_Escape);
    }));
    // Choosing 机床用户 drops the level to 0. The copy buttons Command3(3) and Command3(4) disappear
    // while the frame stays open.
    EXPECT_EQ(program.params.gUserLevel, 0);
    EXPECT_TRUE(Find<QWidget>("QHparaFrame")->isVisible());
    EXPECT_FALSE(Find<QWidget>("Command3(3)")->isVisible());
    EXPECT_FALSE(Find<QWidget>("Command3(4)")->isVisible());
    // Command3(2) closes the frame. The current-group message then names both the system group and
    // the curvature-table group.
    Click("Command3(2)");
    EXPECT_FALSE(Find<QWidget>("QHparaFrame")->isVisible());
    Trigger("当前参数组");
    EXPECT_EQ(op.LastText(), "当前系统参数：标准机型，曲率表参数：铝板0.8");
}

TEST_F(MainWindow, ZeroSwitchLampClickArmsTheOverrideDuringAStroke) {
    Start();
    program.params.gUserLevel = 2;
    // With no stroke in progress, a click on the zero-switch lamp leaves the override off even at
    // level 2.
    QTest::mouseClick(Find<QWidget>("Label3(0)"), Qt::LeftButton);
    EXPECT_EQ(program.ctx.run.mSensorOverride, 0);
    // Output bit 1 is set before the second click; with it set, clicking Label3(2) arms
    // mSensorOverride.
    program.ctx.card.write_bit(0, 1, 1);
    QTest::mouseClick(Find<QWidget>("Label3(2)"), Qt::LeftButton);
    EXPECT_EQ(program.ctx.run.mSensorOverride, 1);
    program.params.gUserLevel = 0;
}

}  // namespace
}  // namespace velbend::testing

namespace velbend::testing {
namespace {

TEST_F(MainWindow, CardWaitsPumpTheWindowSoStopStaysLive) {
    Start();
    using Home1 = int32_t (*)(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                              int32_t, int32_t, int32_t);
    using SuddenStop = int32_t (*)(int32_t, int32_t);
    // Both functions are looked up in the simulator library by symbol, and the test stops if
    // either is absent.
    auto home1 = sim.Sym<Home1>("korvotarvik_home1");
    auto suddenStop = sim.Sym<SuddenStop>("korvotarvik_sudden_stop");
    ASSERT_NE(home1, nullptr);
    ASSERT_NE(suddenStop, nullptr);
    // No zero switch: the search waits until something stops it.  The Stop
    // button, clicked from inside the wait, must be reached.
    int stopClicks = 0;
    // A zero-delay single shot runs only when the event loop is pumped. It fires only if the wait
    // inside home1 processes window events, and there it clicks Stop.
    QTimer::singleShot(0, form.get(), [&] {
        ++stopClicks;
        Click("Command_Stop");
    });
    std::atomic<bool> returned{false};
    // The guard polls every 10 ms for up to 1000 rounds, about 10 s. If home1 has not returned, it
    // stops the axis itself, so a wait that never pumps ends in a failure instead of a hang.
    std::thread guard([&] {
        for (int i = 0; i < 1000 && !returned; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!returned) suddenStop(0, 1);  // no pump: end the wait anyway (the test then fails)
    });
    const int32_t r = home1(0, 1, 0, 0, 0, 1000, 10000, 10000, 100, 1000, 1000, 0);
    returned = true;
    guard.join();
    // Exactly one Stop click must have happened during the wait, and home1 must report 1.
    EXPECT_EQ(stopClicks, 1);
    EXPECT_EQ(r, 1);
}

TEST_F(MainWindow, AHandlerWaitingOnTheCardIsNotEnteredAgain) {
    Start();
    using Home1 = int32_t (*)(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                              int32_t, int32_t, int32_t);
    auto home1 = sim.Sym<Home1>("korvotarvik_home1");
    auto suddenStop = sim.Sym<int32_t (*)(int32_t, int32_t)>("korvotarvik_sudden_stop");
    ASSERT_NE(home1, nullptr);
    auto* tabs = Find<QTabBar>("TabStrip2");
    tabs->setCurrentIndex(1);
    // Tab 1 rebuilds the drawing; here the rebuild waits on a seek zero.
    int rebuilds = 0;
    // The hook waits on a seek zero only on its first call; every later rebuild returns at once,
    // so the count tells which handlers ran.
    program.ctx.hooks.BuildDisplayList = [&](int16_t) {
        if (++rebuilds == 1) home1(0, 1, 0, 0, 0, 1000, 10000, 10000, 100, 1000, 1000, 0);
    };
    // This runs inside the first rebuild's wait. The strip changes must not enter the tab handler
    // again, while Stop must still run and rebuild: rebuild 2.
    QTimer::singleShot(0, form.get(), [&] {
        tabs->setCurrentIndex(1);  // clicks on the strip while its handler waits
        tabs->setCurrentIndex(0);
        Click("Command_Stop");     // Stop also rebuilds the drawing: rebuild 2
    });
    std::atomic<bool> returned{false};
    std::thread guard([&] {
        for (int i = 0; i < 1000 && !returned; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!returned) suddenStop(0, 1);
    });
    // The switch from tab 1 to 0 calls the handler, which rebuilds and waits in home1 until Stop
    // ends it.
    tabs->setCurrentIndex(0);
    returned = true;
    guard.join();
    // Only two rebuilds mean the nested strip clicks were not handled. The model keeps tab2 at 1
    // while the bar itself shows 0.
    EXPECT_EQ(rebuilds, 2);
    EXPECT_EQ(form->model().tab2, 1);
    EXPECT_EQ(tabs->currentIndex(), 0);
}

}  // namespace
}  // namespace velbend::testing

namespace velbend::testing {
namespace {

TEST_F(MainWindow, JogMovesWhileHeldAndStopsOnReleaseOrDeactivation) {
    Start();
    // Two ticks first, so the loop's view of the external jog inputs starts at rest and does not
    // cancel the press.
    Tick(2);  // the machine loop has seen the external jog inputs at rest
    auto* feed = Find<QWidget>("Command_SL");
    // Holding Command_SL sets the jog direction to +1 and moves axis 1. Releasing it stops the
    // axis within 100 ticks, time for the deceleration.
    QTest::mousePress(feed, Qt::LeftButton);
    Tick(5);
    EXPECT_EQ(program.ctx.run.mJogDirection, 1);
    int32_t moving = 0;
    program.ctx.card.get_status(0, 1, &moving);
    EXPECT_NE(moving, 0);
    QTest::mouseRelease(feed, Qt::LeftButton);
    Tick(100);
    program.ctx.card.get_status(0, 1, &moving);
    EXPECT_EQ(moving, 0);
    // Held again, then the window loses the activation: the hold ends.
    QTest::mousePress(Find<QWidget>("Command_TL"), Qt::LeftButton);
    Tick(5);
    EXPECT_EQ(program.ctx.run.mJogDirection, -1);
    // Deactivation is sent directly and clears the jog direction at once, without waiting for a
    // tick or a mouse release.
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(form.get(), &deactivate);
    EXPECT_EQ(program.ctx.run.mJogDirection, 0);
    Tick(100);
    program.ctx.card.get_status(0, 1, &moving);
    EXPECT_EQ(moving, 0);
    // Seek zero of the feed axis from its button.
    Click("Command_XZ");
    EXPECT_EQ(program.ctx.run.gHomeState, 1);
    Click("Command_Stop");
    EXPECT_EQ(program.ctx.run.gHomeState, 0);
}

TEST_F(MainWindow, MachineAdjustOpensTheTestFrame) {
    Start();
    // Command4(0) shows the test frame with its start prompt and its confirm button, and
    // Command5(1) hides it again.
    Click("Command4(0)");
    EXPECT_TRUE(Find<QWidget>("TshFrame")->isVisible());
    EXPECT_EQ(Find<QLabel>("Label7")->text(), "准备开始送料加工");
    EXPECT_EQ(Find<QPushButton>("Command5(0)")->text(), "确认");
    Click("Command5(1)");
    EXPECT_FALSE(Find<QWidget>("TshFrame")->isVisible());
}

}  // namespace
}  // namespace velbend::testing
