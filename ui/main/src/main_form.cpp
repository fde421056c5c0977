/*
 * Builds a Qt main window whose widgets are created by name into a map, then mirrors the model in
 * model_ and the panel in program_.ctx onto those widgets and routes user events to free handler
 * functions. Each event goes through Handle, which drops a second entry under the same name and
 * then calls Refresh. Refresh pushes captions, enabled flags, values, visibility and tab choices
 * back to the widgets, writing only what differs. Edits, check boxes and radio buttons write
 * straight back into panel and model fields through their change signals. ApplyLayout places
 * widgets from rectangles computed by Resize on every resize and on first show. PumpEvents lets
 * the card library keep the window live during its waits.
 */
#include "velbend/ui/main_form.h"

#include <utility>

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFont>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabBar>
#include <QTimer>

#include "velbend/forms/dialog_common.h"
#include "velbend/forms/drawing_menus.h"
#include "velbend/forms/drawing_view.h"
#include "velbend/forms/main_captions.h"
#include "velbend/machine/jog.h"
#include "velbend/machine/program_writer.h"
#include "velbend/machine/run_state.h"
#include "velbend/machine/run_timer.h"
#include "velbend/machine/slot_export.h"
#include "velbend/machine/test_programs.h"
#include "velbend/params/sysfile.h"
#include "velbend/ui/dialog.h"
#include "velbend/ui/picture1_view.h"
#include "velbend/ui/qt_operator.h"
#include "velbend/ui/widgets.h"

#include "caption_fit.h"

namespace velbend {
namespace {

// Set while PumpEvents is inside processEvents, so a pump call made from an event handled there
// returns at once instead of nesting the event loop.
bool g_pumping = false;

// The card library's waits call this: the window stays live, and a handler
// already running refuses to be entered again (MainForm::Handle).
void PumpEvents(void*) {
    if (g_pumping) return;
    g_pumping = true;
    // Handles pending events for at most 5 milliseconds per call, so a card wait that calls the
    // pump often is not held up long by the window.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    g_pumping = false;
}

// Rounds each of the four values to the nearest integer, halves away from zero: Left 10.5 and
// Width 99.4 give x 11 and width 99.
QRect PixelRect(const LayoutRect& r) {
    return QRect(static_cast<int>(std::lround(r.Left)), static_cast<int>(std::lround(r.Top)),
                 static_cast<int>(std::lround(r.Width)), static_cast<int>(std::lround(r.Height)));
}

QRect TwipRect(const LayoutRect& r) { return TwipsRect(r.Left, r.Top, r.Width, r.Height); }

// The window's outer size: frame and title bar included where the platform
// tells them.
QSize OuterSize(const QWidget* w) {
    // Before the window is shown the frame can report zero size; each dimension then falls back to
    // the widget's own size, on its own.
    const QRect frame = w->frameGeometry();
    return {frame.width() > 0 ? frame.width() : w->width(), frame.height() > 0 ? frame.height() : w->height()};
}

// Writing only on a difference keeps a box the user is typing in from being reset, which would
// move its cursor, each time Refresh runs.
void SetTextIfChanged(QLineEdit* e, const std::string& s) {
    const QString q = Q(s);
    if (e->text() != q) e->setText(q);
}

void SetLabelIfChanged(QLabel* l, const std::string& s) {
    const QString q = Q(s);
    if (l->text() != q) l->setText(q);
}

// The window-background value shows the palette colour; any other value prints its low 24 bits as
// six zero-padded hex digits, so 0x12FF00 gives "#12ff00" and 0xFF gives "#0000ff".
QString LampStyle(uint32_t colour) {
    if (colour == MainPanel::kWindowBackground) return "background-color: palette(window); border: 1px solid gray;";
    return QString("background-color: #%1; border: 1px solid gray;").arg(colour & 0xFFFFFF, 6, 16, QChar('0'));
}

}  // namespace

// Tries the three families in the order listed and installs the first one the font database knows
// at 9 points; if none is present the application font is left as it was.
void UseProgramFont() {
    for (const char* family : {"WenQuanYi Micro Hei", "Noto Sans CJK SC", "WenQuanYi Zen Hei"}) {
        if (QFontDatabase::hasFamily(family)) {
            QApplication::setFont(QFont(family, 9));
            return;
        }
    }
}

MainForm::MainForm(Program& program, QWidget* parent) : QMainWindow(parent), program_(program), model_(program) {
    setObjectName("MainForm");
    // Created before the widgets because BuildWidgets and ApplyLayout fit captions through it.
    fitter_ = new CaptionFitter(this);
    LoadWindowIcon(this);
    BuildWidgets();
    BuildMenus();
    // Connect needs both the named widgets and the menu actions, so it follows BuildWidgets and
    // BuildMenus.
    Connect();
    timer2_ = new QTimer(this);
    timer2_->setObjectName("Timer2");
    connect(timer2_, &QTimer::timeout, this, [this] { Timer2_Timer(); });
    // Start-up's first messages come before the saved language is read.
    FollowLanguage();
    // Handle runs Refresh once Form_Load returns, so the panel state it sets is shown at once;
    // timer2_ exists by then, so that Refresh may already start the timer.
    Handle("Form_Load", [this] { Form_Load(model_); });
    // pumpBound_ becomes true only when the card is loaded and set_pump_callback returns 0; the
    // destructor clears the callback only in that case.
    BindPump();
    Refresh();
    // Design size: a client area of 1008 x 710 pixels.
    resize(1008, 710 + menuBar()->sizeHint().height());
    // Runs before the window is shown, when KeepLeastSize still returns early; showEvent lays out
    // again on the first show.
    ApplyLayout();
    if (program_.ctx.panel.Timer2Interval > 0) timer2_->start(program_.ctx.panel.Timer2Interval);
}

MainForm::~MainForm() {
    // Stopped first so no tick reaches a handler while the window is being taken apart.
    timer2_->stop();
    if (pumpBound_) program_.ctx.card.set_pump_callback(nullptr, nullptr);
    // The widgets go while the model they show is still here (the drawing
    // view lets go of the drawing as it goes), and nothing they send on the
    // way reaches a handler.
    ReleaseHeldButtons(this);
    // Cuts every connection from any child object to this window, so signals sent while the
    // widgets are destroyed reach no lambda.
    for (QObject* o : findChildren<QObject*>()) o->disconnect(this);
    // The central widget and everything under it are deleted here, while the model and the
    // picture's drawing are still members.
    delete takeCentralWidget();
}

// Records the widget in widgets_ under its name and sets the same object name; a second Add under
// an existing name replaces the map entry.
QWidget* MainForm::Add(QWidget* w, const std::string& name) {
    w->setObjectName(Q(name));
    widgets_[name] = w;
    return w;
}

// Returns nullptr for a name that was never added, as happens for the bottom-band widgets in the
// second build.
QWidget* MainForm::Control(const std::string& name) const {
    auto it = widgets_.find(name);
    return it == widgets_.end() ? nullptr : it->second;
}

QAction* MainForm::Action(const std::string& name) const {
    auto it = actions_.find(name);
    return it == actions_.end() ? nullptr : it->second;
}

void MainForm::BuildWidgets() {
    // In the second build Frame5 and TabStrip2 are never created, so tab2_ is set only in the
    // other build and later code checks it before use.
    const bool cs7 = program_.ctx.secondBuild;
    auto* client = new QWidget(this);
    client->setObjectName("MainFormClient");
    setCentralWidget(client);

    auto frame = [&](const std::string& name, QWidget* parent = nullptr) {
        auto* g = new QGroupBox(parent ? parent : client);
        Add(g, name);
        return g;
    };
    auto label = [&](QWidget* parent, const std::string& name) {
        auto* l = new QLabel(parent);
        Add(l, name);
        return l;
    };
    auto edit = [&](QWidget* parent, const std::string& name, bool readOnly = false) {
        auto* e = new QLineEdit(parent);
        e->setReadOnly(readOnly);
        Add(e, name);
        return e;
    };
    auto button = [&](QWidget* parent, const std::string& name) {
        auto* b = new QPushButton(parent);
        b->setFocusPolicy(Qt::TabFocus);
        Add(b, name);
        return b;
    };
    auto check = [&](QWidget* parent, const std::string& name) {
        auto* c = new QCheckBox(parent);
        Add(c, name);
        return c;
    };

    // Stored directly in widgets_ rather than through Add, so Add does not set its object name.
    picture_ = new Picture1View(program_, model_.drawing, client);
    widgets_["Picture1"] = picture_;
    // Two bordered frames laid over the picture, red for Shape2 and cyan for Shape3; Refresh
    // places and shows them from panel.Shape2 and panel.Shape3.
    for (const char* m : {"Shape2", "Shape3"}) {
        auto* s = new QFrame(picture_);
        Add(s, m);
        s->setStyleSheet(std::string(m) == "Shape2" ? "border: 2px solid red;" : "border: 2px solid cyan;");
        s->hide();
    }

    tab1_ = new QTabBar(client);
    Add(tab1_, "TabStrip1");
    // Tabs drawn along the bottom edge; ApplyLayout pins the bar to the bottom of its layout
    // rectangle to match.
    tab1_->setShape(QTabBar::RoundedSouth);
    tab1_->addTab("控制");
    tab1_->addTab("设置");
    tab1_->setExpanding(true);
    auto* t1 = edit(client, "Text1", true);
    t1->setAlignment(Qt::AlignCenter);
    t1->setFocusPolicy(Qt::NoFocus);

    // Feeding.
    auto* f1 = frame("Frame1");
    label(f1, "Label1(0)");
    edit(f1, "Text2");
    label(f1, "Label0(5)");
    check(f1, "Check1");
    edit(f1, "Text3");
    label(f1, "Label0(6)");
    check(f1, "Check3");
    check(f1, "Check4");
    for (const char* n : {"Command_TL", "Command_SL"}) {
        // A HoldButton reports press and release as held and letGo; Connect turns these into the
        // MouseDown and MouseUp handlers.
        auto* h = new HoldButton(f1);
        h->setFocusPolicy(Qt::TabFocus);
        Add(h, n);
    }
    button(f1, "Command_XZ");
    // Seek zero.
    auto* f2 = frame("Frame2");
    for (const char* n : {"Command_Z1", "Command_Z2", "Command_Z3"}) button(f2, n);
    // Machining.
    auto* f3 = frame("Frame3");
    for (const char* n : {"Label1(1)", "Label1(2)", "Label1(12)", "Label0(7)", "Label0(9)"}) label(f3, n);
    edit(f3, "Text4");
    edit(f3, "Text5");
    edit(f3, "Text7");  // lies under Text15; keeps the end-feed length
    edit(f3, "Text15");
    check(f3, "Check2");
    const std::pair<const char*, QStyle::StandardPixmap> runButtons[] = {
        {"Command_Run", QStyle::SP_MediaPlay}, {"Command_Pause", QStyle::SP_MediaPause}, {"Command_Stop", QStyle::SP_MediaStop}};
    for (auto [n, icon] : runButtons) {
        auto* b = button(f3, n);
        b->setIcon(style()->standardIcon(icon));
        b->setIconSize(QSize(24, 24));
    }
    button(f3, "StepCommand")->hide();
    edit(f3, "StepText", true)->hide();
    // Contour offset.
    auto* f7 = frame("Frame7");
    button(f7, "Command1");
    edit(f7, "Text6");
    label(f7, "Label0(8)");
    // Setup buttons.
    auto* f4 = frame("Frame4");
    for (int i = 0; i < 6; ++i) button(f4, Indexed("Command10", i));
    f4->setAutoFillBackground(true);  // lies over the other frames of the column
    f4->hide();

    // Bottom band.
    if (!cs7) {
        auto* f5 = frame("Frame5");
        for (int i = 0; i < 5; ++i) {
            label(f5, Indexed("Label1", 3 + i));
            label(f5, Indexed("Label0", i));
        }
        // Position readouts: read-only and never take focus, so Tab skips them.
        for (const char* n : {"TextX", "TextY", "TextZ", "TextA", "TextF"}) edit(f5, n, true)->setFocusPolicy(Qt::NoFocus);
        for (int i = 0; i < 6; ++i) {
            auto* s = label(f5, Indexed("Shape1", i));
            // All six lamps start in the window colour; Refresh restyles each from panel.Shape1.
            s->setStyleSheet(LampStyle(MainPanel::kWindowBackground));
        }
        label(f5, "Label2(0)");
        label(f5, "Label2(1)");
        for (int i = 0; i < 4; ++i) {
            auto* l = label(f5, Indexed("Label3", i));
            // QLabel has no click signal, so presses on the four Label3 labels are caught in
            // eventFilter.
            l->installEventFilter(this);
        }
        tab2_ = new QTabBar(client);
        Add(tab2_, "TabStrip2");
        tab2_->addTab("加工基本信息");
        tab2_->addTab("字形详细信息");
        tab2_->setExpanding(true);
    }
    auto* f9 = frame("Frame9");
    for (int i = 0; i < 3; ++i) button(f9, Indexed("Command4", i));
    auto* f6 = frame("Frame6");
    for (int r = 0; r < 4; ++r) {
        label(f6, Indexed("Label1", 8 + r));
        auto* line = new QFrame(f6);
        Add(line, "Line" + std::to_string(r + 1));
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        label(f6, Indexed("Label4", r));
    }
    auto* list = new QListWidget(client);
    Add(list, "List1");
    // Hidden in the first build; Refresh later shows or hides it from model_.List1Visible.
    if (!cs7) list->hide();

    // Slotting-program output frame.
    auto* out = new QFrame(client);
    Add(out, "OutFrame");
    out->setFrameShape(QFrame::Box);
    out->setAutoFillBackground(true);
    auto* t10 = edit(out, "Text10", true);
    t10->setGeometry(0, 0, 360, 22);
    for (int i = 0; i < 5; ++i) label(out, Indexed("Label5", i))->setGeometry(12, 34 + i * 34, 170, 22);
    edit(out, "Text8")->setGeometry(190, 34, 150, 22);
    for (int i = 0; i < 4; ++i) edit(out, Indexed("Text9", i))->setGeometry(190, 68 + i * 34, 150, 22);
    button(out, "Command2(0)")->setGeometry(60, 214, 100, 30);
    button(out, "Command2(1)")->setGeometry(200, 214, 100, 30);
    out->hide();

    // Parameter-group frame.
    auto* qh = new QFrame(client);
    Add(qh, "QHparaFrame");
    qh->setFrameShape(QFrame::Box);
    qh->setAutoFillBackground(true);
    auto* t12 = edit(qh, "Text12", true);
    t12->setGeometry(0, 0, 500, 22);
    t12->setAlignment(Qt::AlignCenter);
    for (int k = 0; k < 2; ++k) {
        auto* g = frame(Indexed("Frame8", k), qh);
        g->setGeometry(10 + k * 245, 30, 235, 310);
        // Makes the ten radio buttons of each Frame8 exclusive, with ids 0 to 9 matching their
        // index.
        auto* group = new QButtonGroup(g);
        for (int i = 0; i < 10; ++i) {
            auto* o = new QRadioButton(QString::number(i + 1), g);
            Add(o, Indexed(k == 0 ? "Option1" : "Option2", i));
            o->setGeometry(10, 24 + i * 28, 45, 22);
            group->addButton(o, i);
            edit(g, Indexed(k == 0 ? "Text11" : "Text13", i))->setGeometry(60, 24 + i * 28, 165, 22);
        }
    }
    button(qh, "Command3(3)")->setGeometry(10, 345, 235, 26);
    button(qh, "Command3(4)")->setGeometry(255, 345, 235, 26);
    for (int i = 0; i < 3; ++i) button(qh, Indexed("Command3", i))->setGeometry(40 + i * 150, 378, 120, 26);
    qh->hide();

    // Machine-debug choice frame.
    auto* tsh = new QFrame(client);
    Add(tsh, "TshFrame");
    tsh->setFrameShape(QFrame::Box);
    tsh->setAutoFillBackground(true);
    auto* l7 = label(tsh, "Label7");
    l7->setGeometry(12, 10, 336, 70);
    l7->setWordWrap(true);
    edit(tsh, "Text14")->setGeometry(12, 88, 336, 24);
    button(tsh, "Command5(0)")->setGeometry(40, 130, 120, 30);
    button(tsh, "Command5(1)")->setGeometry(200, 130, 120, 30);
    tsh->hide();

    // The layout's hidden list is used just below, and its px and tw rectangles are read by
    // ApplyLayout after Resize.
    model_.layout = DesignLayout(cs7);
    // Text7 keeps its value under Text15; in the second build the options
    // live in the operator dialog, and the jog speed and step boxes keep
    // their values (the speed comes from the axis parameters, the step is
    // off).
    for (const std::string& n : model_.layout.hidden) widgets_.at(n)->hide();
    // Names in the caption list that have no widget in this build are skipped.
    for (const auto& c : FixedMainCaptions()) {
        if (QWidget* w = Control(c.name)) SetWidgetText(w, Q(c.zh));
    }
}

void MainForm::BuildMenus() {
    QMenuBar* bar = menuBar();
    auto menu = [&](QMenu* parent, const std::string& name) {
        // A null parent puts the menu on the bar, otherwise it becomes a submenu; the menu and its
        // menu action share the same object name.
        QMenu* m = parent ? parent->addMenu(Q(name)) : bar->addMenu(Q(name));
        m->setObjectName(Q(name));
        m->menuAction()->setObjectName(Q(name));
        menus_[name] = m;
        return m;
    };
    auto entry = [&](QMenu* m, const std::string& name) {
        QAction* a = m->addAction(Q(name));
        a->setObjectName(Q(name));
        actions_[name] = a;
        return a;
    };
    QMenu* file = menu(nullptr, "文件");
    entry(file, "打开");
    entry(file, "关闭");
    QMenu* output = menu(file, "输出");
    entry(output, "字形PLT");
    entry(output, "开槽程序");
    entry(file, "退出");
    QMenu* view = menu(nullptr, "视图");
    for (const char* n : {"字形Y镜向", "还原视图", "取消选择", "查看选择面积"}) entry(view, n);
    QMenu* node = menu(nullptr, "节点");
    for (const char* n : {"删除节点", "取消删除", "取消前一个删除", "增加节点", "取消增加", "取消前一个增加"}) entry(node, n);
    QMenu* para = menu(nullptr, "参数");
    entry(para, "切换参数组");
    entry(para, "当前参数组");
    QMenu* help = menu(nullptr, "帮助");
    entry(help, "关于我们");
    // Registered under the key it is created with; the title set next only changes what is shown,
    // so lookups in menus_ must use the key.
    QMenu* lang = menu(nullptr, "Languige");
    lang->setTitle("语言(Language)");
    // The action stays keyed as "Chinese" and "English" in actions_; only its shown text carries
    // both languages.
    entry(lang, "Chinese")->setText("中文(Chinese)");
    entry(lang, "English")->setText("英文(English)");
}

// A second entry under a name still running, for example from PumpEvents during a card wait, is
// dropped, not queued; handlers with different names may still nest. After the handler returns,
// Refresh shows its effect, unless Handle was reached from inside Refresh through a signal, in
// which case dirty_ makes that Refresh run again at its end.
template <class F>
void MainForm::Handle(const char* name, F&& f) {
    if (running_.count(name)) return;  // entered again from inside a card wait
    running_.insert(name);
    f();
    running_.erase(name);
    if (refreshing_) dirty_ = true;
    else Refresh();
}

void MainForm::Connect() {
    auto& ctx = program_.ctx;
    auto& panel = ctx.panel;
    auto click = [&](const std::string& name, auto fn) {
        // Names that are missing or are not buttons are skipped without a connection.
        auto* b = qobject_cast<QAbstractButton*>(Control(name));
        if (!b) return;
        // Copied into the lambda because the name argument does not outlive this call.
        const std::string key = name;
        connect(b, &QAbstractButton::clicked, this, [this, key, fn] { Handle(key.c_str(), fn); });
    };
    // Text boxes bound to the panel.
    const std::pair<const char*, std::string*> texts[] = {
        {"Text2", &panel.Text2}, {"Text3", &panel.Text3}, {"Text4", &panel.Text4}, {"Text5", &panel.Text5},
        {"Text6", &panel.Text6}, {"Text7", &panel.Text7}, {"Text8", &panel.Text8}, {"Text9(0)", &panel.Text9[0]},
        {"Text9(1)", &panel.Text9[1]}, {"Text9(2)", &panel.Text9[2]}, {"Text9(3)", &panel.Text9[3]},
        {"Text14", &panel.Text14}};
    // Each text change, typed or set by Refresh, writes the box's text into its panel field, so
    // box and panel stay equal.
    for (auto [name, field] : texts) {
        auto* e = qobject_cast<QLineEdit*>(Control(name));
        const std::string key = name;
        // Text5 also runs Text5_Change; when that change comes from Refresh, Handle marks dirty_
        // and the outer Refresh repeats.
        connect(e, &QLineEdit::textChanged, this, [this, field, key](const QString& t) {
            *field = t.toStdString();
            if (key == "Text5") Handle("Text5_Change", [this] { Text5_Change(program_, model_.drawing); });
        });
    }
    // Text15 changes go to Text15_Change directly, outside Handle, so no Refresh follows them.
    connect(qobject_cast<QLineEdit*>(Control("Text15")), &QLineEdit::textChanged, this,
            [this](const QString& t) { Text15_Change(model_, t.toStdString()); });
    const std::pair<const char*, int16_t*> checks[] = {
        {"Check1", &panel.Check1}, {"Check2", &panel.Check2}, {"Check3", &panel.Check3}, {"Check4", &panel.Check4}};
    for (auto [name, field] : checks) {
        auto* c = qobject_cast<QCheckBox*>(Control(name));
        // Stores 1 or 0; Refresh shows a box as checked only when its field equals 1.
        connect(c, &QCheckBox::toggled, this, [field](bool on) { *field = on ? 1 : 0; });
    }

    // Machine buttons.
    click("Command_Run", [this] { Command_Run_Click(program_.ctx); });
    click("Command_Pause", [this] { Command_Pause_Click(program_.ctx); });
    click("Command_Stop", [this] { Command_Stop_Click(program_.ctx); });
    click("StepCommand", [this] { StepCommand_Click(program_.ctx); });
    click("Command_XZ", [this] { Command_XZ_Click(program_.ctx); });
    click("Command_Z1", [this] { Command_Z1_Click(program_.ctx); });
    click("Command_Z2", [this] { Command_Z2_Click(program_.ctx); });
    click("Command_Z3", [this] { Command_Z3_Click(program_.ctx); });
    click("Command1", [this] { Command1_Click(program_, model_.drawing); });
    for (int i = 0; i < 2; ++i) {
        click(Indexed("Command2", i), [this, i] { Command2_Click(program_.ctx, static_cast<int16_t>(i)); });
        click(Indexed("Command5", i), [this, i] { Command5_Click(program_.ctx, static_cast<int16_t>(i)); });
    }
    for (int i = 0; i < 3; ++i)
        click(Indexed("Command4", i), [this, i] { Command4_Click(program_.ctx, static_cast<int16_t>(i)); });
    for (int i = 0; i < 5; ++i)
        click(Indexed("Command3", i), [this, i] { Command3_Click(model_, static_cast<int16_t>(i)); });
    // These buttons bypass Handle: OpenSetupDialog keeps its own guard and refreshes itself.
    for (int i = 0; i < 6; ++i) {
        auto* b = qobject_cast<QAbstractButton*>(Control(Indexed("Command10", i)));
        connect(b, &QAbstractButton::clicked, this, [this, i] { OpenSetupDialog(i); });
    }
    // Both handlers get the fixed arguments 1, 0, 0, 0, and each uses its own key, so a release
    // can run while the press handler is still inside a card wait.
    auto hold = [&](const char* name, void (*down)(MachineContext&, int16_t, int16_t, double, double),
                    void (*up)(MachineContext&, int16_t, int16_t, double, double)) {
        auto* h = qobject_cast<HoldButton*>(Control(name));
        const std::string downKey = std::string(name) + "_MouseDown", upKey = std::string(name) + "_MouseUp";
        connect(h, &HoldButton::held, this, [this, down, downKey] {
            Handle(downKey.c_str(), [this, down] { down(program_.ctx, 1, 0, 0, 0); });
        });
        connect(h, &HoldButton::letGo, this, [this, up, upKey] {
            Handle(upKey.c_str(), [this, up] { up(program_.ctx, 1, 0, 0, 0); });
        });
    };
    hold("Command_SL", Command_SL_MouseDown, Command_SL_MouseUp);
    hold("Command_TL", Command_TL_MouseDown, Command_TL_MouseUp);

    // Group frame.
    for (int i = 0; i < 10; ++i) {
        auto* o1 = qobject_cast<QRadioButton*>(Control(Indexed("Option1", i)));
        auto* o2 = qobject_cast<QRadioButton*>(Control(Indexed("Option2", i)));
        // Both toggles write their state, so after the exclusive group switches, only the checked
        // index stays true in the model.
        connect(o1, &QRadioButton::toggled, this, [this, i](bool on) { model_.group.option1[i] = on; });
        connect(o2, &QRadioButton::toggled, this, [this, i](bool on) { model_.group.option2[i] = on; });
        auto* t11 = qobject_cast<QLineEdit*>(Control(Indexed("Text11", i)));
        auto* t13 = qobject_cast<QLineEdit*>(Control(Indexed("Text13", i)));
        connect(t11, &QLineEdit::textChanged, this, [this, i](const QString& t) { model_.group.text11[i] = t.toStdString(); });
        connect(t13, &QLineEdit::textChanged, this, [this, i](const QString& t) { model_.group.text13[i] = t.toStdString(); });
    }

    // Tab strips: a refused click puts the strip back.
    connect(tab1_, &QTabBar::currentChanged, this, [this](int index) {
        // A change made by Refresh to match the model is not a click; handlers take a 1-based tab,
        // so index 0 is passed as 1.
        if (refreshing_) return;
        Handle("TabStrip1_Click", [this, index] { TabStrip1_Click(model_, index + 1); });
    });
    if (tab2_) {
        connect(tab2_, &QTabBar::currentChanged, this, [this](int index) {
            if (refreshing_) return;
            Handle("TabStrip2_Click", [this, index] { TabStrip2_Click(model_, index + 1); });
        });
    }
    // List1: a row made current by the keys or by a press highlights its
    // segment; a click on the row that already was current highlights it
    // again.  Filling the list highlights nothing.
    auto* list = qobject_cast<QListWidget*>(Control("List1"));
    // A press on the list's viewport clears list1Moved_ in eventFilter before the row changes.
    list->viewport()->installEventFilter(this);
    // A press on a new row sets the flag here and handles it, so the itemClicked that follows
    // skips; a press on the current row fires no row change, the flag stays clear and itemClicked
    // handles it. Row -1 comes from clearing the list.
    connect(list, &QListWidget::currentRowChanged, this, [this](int row) {
        if (refreshing_ || row < 0) return;
        list1Moved_ = true;
        Handle("List1_Click", [this, row] { List1_Click(program_, model_.drawing, row); });
    });
    connect(list, &QListWidget::itemClicked, this, [this, list](QListWidgetItem* item) {
        if (std::exchange(list1Moved_, false)) return;  // its press made the row current
        const int row = list->row(item);
        Handle("List1_Click", [this, row] { List1_Click(program_, model_.drawing, row); });
    });
    // Picture changes refresh directly, not through Handle.
    connect(picture_, &Picture1View::changed, this, [this] { Refresh(); });

    // Menus: the drawing's, then the language and parameter entries.
    InstallDrawingMenus(menuBar(), program_, model_.drawing, this, [this] { Refresh(); });
    // The about box is a modal dialog as well (the menu's own slot, connected
    // first, runs it): when it closes, the window's activate handler runs.
    connect(actions_["关于我们"], &QAction::triggered, this, [this] {
        // Without an about dialog in the program the activate handler is not run.
        if (!FindDialog(DialogKind::About)) return;
        Handle("Form_Activate", [this] { Form_Activate(model_); });
    });
    connect(actions_["Chinese"], &QAction::triggered, this, [this] { Handle("Chinese_Click", [this] { Chinese_Click(model_); }); });
    connect(actions_["English"], &QAction::triggered, this, [this] { Handle("English_Click", [this] { English_Click(model_); }); });
    connect(actions_["切换参数组"], &QAction::triggered, this,
            [this] { Handle("切换参数组_Click", [this] { 切换参数组_Click(model_); }); });
    connect(actions_["当前参数组"], &QAction::triggered, this,
            [this] { Handle("当前参数组_Click", [this] { 当前参数组_Click(model_); }); });
}

void MainForm::OpenSetupDialog(int index) {
    // Command10Dialog yields no kind for some button and user level pairs, and then the button
    // does nothing.
    auto kind = Command10Dialog(index, program_.params.gUserLevel);
    if (!kind) return;
    const DialogOpener* open = FindDialog(static_cast<DialogKind>(*kind));
    if (!open) return;
    const std::string key = "Command10_Click";
    // One key serves all six buttons, so while any setup dialog is open no second one opens.
    if (running_.count(key)) return;
    running_.insert(key);
    // Released before the modal dialog takes input, so no hold button stays pressed behind it.
    ReleaseHeldButtons(this);
    // The string taken before the dialog opens is handed to DialogClosed afterwards, which
    // compares against it.
    const std::string tableBefore = DialogOpening(model_);
    (*open)(program_, this);
    running_.erase(key);
    DialogClosed(model_, tableBefore);
    Refresh();
}

void MainForm::BindPump() {
    Card& card = program_.ctx.card;
    pumpBound_ = card.Loaded() && card.set_pump_callback(&PumpEvents, nullptr) == 0;
}

void MainForm::Timer2_Timer() {
    // Qualified so the free Timer2_Timer is called rather than this member of the same name.
    Handle("Timer2_Timer", [this] { velbend::Timer2_Timer(program_.ctx); });
}

void MainForm::Refresh() {
    // Guards against Refresh nesting through signals raised by the values it sets; the handlers it
    // raises only mark dirty_.
    if (refreshing_) return;
    refreshing_ = true;
    auto& panel = program_.ctx.panel;
    const bool cs7 = program_.ctx.secondBuild;
    // Runs first so the Qt texts match the current language before captions are compared.
    FollowLanguage();

    // Captions, enabled and visible flags of the model.
    bool recaptioned = false;
    // The "Form" entry is the window title; entries such as "TabStrip1.Tab(2)" name a tab, and all
    // others are widgets, menus or actions.
    for (const auto& [name, state] : model_.controls) {
        if (name == "Form") {
            if (windowTitle() != Q(state.text)) setWindowTitle(Q(state.text));
            continue;
        }
        if (name.rfind("TabStrip", 0) == 0 && name.find(".Tab(") != std::string::npos) {
            // name[8] is the digit after "TabStrip"; the digit before the closing bracket is
            // 1-based, so "TabStrip1.Tab(2)" gives tab index 1. Only single-digit numbers parse,
            // and tab2_ is null in the second build.
            QTabBar* bar = name[8] == '1' ? tab1_ : tab2_;
            const int tab = name[name.size() - 2] - '1';
            if (bar && bar->tabText(tab) != Q(state.text)) bar->setTabText(tab, Q(state.text));
            continue;
        }
        if (QWidget* w = Control(name)) {
            if (state.hasText) {
                if (auto* g = qobject_cast<QGroupBox*>(w)) {
                    if (g->title() != Q(state.text)) g->setTitle(Q(state.text));
                } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
                    if (b->text() != Q(state.text)) {
                        b->setText(Q(state.text));
                        recaptioned = true;
                    }
                } else if (auto* l = qobject_cast<QLabel*>(w)) {
                    if (l->text() != Q(state.text)) {
                        l->setText(Q(state.text));
                        recaptioned = true;
                    }
                } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
                    SetTextIfChanged(e, state.text);
                }
            }
            // Every named widget in the model takes its enabled flag here; later steps for Check3
            // and Command10 override this.
            w->setEnabled(state.enabled);
            continue;
        }
        if (auto it = menus_.find(name); it != menus_.end()) {
            if (state.hasText) it->second->setTitle(Q(state.text));
        } else if (QAction* a = Action(name)) {
            if (state.hasText) a->setText(Q(state.text));
            a->setEnabled(state.enabled);
        }
    }

    // Fitting runs only when a button or label caption actually changed.
    if (recaptioned) FitCaptions();

    // Panel values.
    const std::pair<const char*, const std::string*> texts[] = {
        {"Text2", &panel.Text2}, {"Text3", &panel.Text3}, {"Text4", &panel.Text4}, {"Text5", &panel.Text5},
        {"Text6", &panel.Text6}, {"Text7", &panel.Text7}, {"Text8", &panel.Text8}, {"Text9(0)", &panel.Text9[0]},
        {"Text9(1)", &panel.Text9[1]}, {"Text9(2)", &panel.Text9[2]}, {"Text9(3)", &panel.Text9[3]},
        {"Text14", &panel.Text14}, {"StepText", &panel.StepText}, {"TextX", &panel.TextX}, {"TextY", &panel.TextY},
        {"TextZ", &panel.TextZ}, {"TextA", &panel.TextA}, {"TextF", &panel.TextF}};
    // Boxes absent in this build, such as TextX in the second build, give a null cast and are
    // skipped.
    for (auto [name, field] : texts)
        if (auto* e = qobject_cast<QLineEdit*>(Control(name))) SetTextIfChanged(e, *field);
    SetTextIfChanged(qobject_cast<QLineEdit*>(Control("Text15")), model_.Text15);
    SetTextIfChanged(qobject_cast<QLineEdit*>(Control("Text1")), model_.Text1);
    for (int i = 0; i < 4; ++i) SetLabelIfChanged(qobject_cast<QLabel*>(Control(Indexed("Label4", i))), panel.Label4[i]);
    SetLabelIfChanged(qobject_cast<QLabel*>(Control("Label7")), panel.Label7);
    for (int i = 0; i < 2; ++i) {
        auto* b = qobject_cast<QAbstractButton*>(Control(Indexed("Command5", i)));
        if (b->text() != Q(panel.Command5[i])) b->setText(Q(panel.Command5[i]));
    }
    // An empty panel caption leaves the caption set from the model in place.
    if (!panel.StepCommandCaption.empty()) {
        auto* b = qobject_cast<QAbstractButton*>(Control("StepCommand"));
        if (b->text() != Q(panel.StepCommandCaption)) b->setText(Q(panel.StepCommandCaption));
    }
    const std::pair<const char*, int16_t> checks[] = {
        {"Check1", panel.Check1}, {"Check2", panel.Check2}, {"Check3", panel.Check3}, {"Check4", panel.Check4}};
    for (auto [name, value] : checks) {
        auto* c = qobject_cast<QCheckBox*>(Control(name));
        if (c->isChecked() != (value == 1)) c->setChecked(value == 1);
    }
    // Needs both the panel flag and the model flag, and must come after the model loop, which
    // would otherwise set Check3 from the model alone.
    Control("Check3")->setEnabled(panel.Check3Enabled && model_.Control("Check3").enabled);
    // The lamps exist only in the first build.
    if (!cs7) {
        for (int i = 0; i < 6; ++i) {
            QWidget* s = Control(Indexed("Shape1", i));
            const QString style = LampStyle(panel.Shape1[i]);
            if (s->styleSheet() != style) s->setStyleSheet(style);
        }
    }
    const std::pair<const char*, const PanelMarker*> markers[] = {{"Shape2", &panel.Shape2}, {"Shape3", &panel.Shape3}};
    for (auto [name, m] : markers) {
        QWidget* w = Control(name);
        if (m->Visible) {
            // Width and height are at least 2 pixels, so a Width of 0.4 rounds to 0 and is shown
            // as 2; the geometry is updated only while the marker is visible.
            const QRect r(static_cast<int>(std::lround(m->Left)), static_cast<int>(std::lround(m->Top)),
                          std::max(2, static_cast<int>(std::lround(m->Width))),
                          std::max(2, static_cast<int>(std::lround(m->Height))));
            if (w->geometry() != r) w->setGeometry(r);
        }
        if (w->isVisibleTo(picture_) != m->Visible) w->setVisible(m->Visible);
    }
    auto* list = qobject_cast<QListWidget*>(Control("List1"));
    // The list is rebuilt only when its count or any row text differs; row changes this causes are
    // ignored because refreshing_ is set.
    bool sameList = list->count() == static_cast<int>(panel.List1.size());
    for (int i = 0; sameList && i < list->count(); ++i) sameList = list->item(i)->text() == Q(panel.List1[i]);
    if (!sameList) {
        list->clear();
        for (const auto& line : panel.List1) list->addItem(Q(line));
    }

    // Visibility.
    auto show = [&](const char* name, bool visible) {
        // Changes a widget only when both its visibility in the window and its own flag under its
        // parent differ from the wanted value, so a hide is skipped while an ancestor already
        // hides it. Frames are therefore set before the buttons inside them, such as QHparaFrame
        // before Command3(3).
        QWidget* w = Control(name);
        if (w && w->isVisibleTo(this) != visible && (w->isVisibleTo(w->parentWidget()) != visible)) w->setVisible(visible);
    };
    show("Frame4", model_.Frame4Visible);
    show("Frame6", model_.Frame6Visible);
    show("List1", model_.List1Visible);
    show("OutFrame", panel.OutFrameVisible);
    show("TshFrame", panel.TshFrameVisible);
    show("QHparaFrame", model_.group.visible);
    show("Command3(3)", model_.group.copyButtonsVisible);
    show("Command3(4)", model_.group.copyButtonsVisible);
    show("StepCommand", panel.StepCommandVisible);
    show("StepText", panel.StepTextVisible);
    show("Text14", panel.Text14Visible);
    // Only true options are applied; checking one unchecks the rest of its exclusive group, whose
    // toggles write false back to the model.
    if (model_.group.visible) {
        for (int i = 0; i < 10; ++i) {
            auto* o1 = qobject_cast<QRadioButton*>(Control(Indexed("Option1", i)));
            auto* o2 = qobject_cast<QRadioButton*>(Control(Indexed("Option2", i)));
            if (model_.group.option1[i] && !o1->isChecked()) o1->setChecked(true);
            if (model_.group.option2[i] && !o2->isChecked()) o2->setChecked(true);
        }
    }
    for (int i = 0; i < 10; ++i) {
        SetTextIfChanged(qobject_cast<QLineEdit*>(Control(Indexed("Text11", i))), model_.group.text11[i]);
        SetTextIfChanged(qobject_cast<QLineEdit*>(Control(Indexed("Text13", i))), model_.group.text13[i]);
    }
    // The model keeps 1-based tabs; the change this sets is ignored by the tab handlers while
    // refreshing_ is true.
    if (tab1_->currentIndex() != model_.tab1 - 1) tab1_->setCurrentIndex(model_.tab1 - 1);
    if (tab2_ && tab2_->currentIndex() != model_.tab2 - 1) tab2_->setCurrentIndex(model_.tab2 - 1);

    // Setup buttons: present and disabled while their dialog is not part of
    // the program.
    for (int i = 0; i < 6; ++i) {
        // A setup button is enabled only when its kind exists for the user level, its dialog is
        // registered and the model enables it.
        auto kind = Command10Dialog(i, program_.params.gUserLevel);
        const bool available = kind && FindDialog(static_cast<DialogKind>(*kind)) != nullptr;
        Control(Indexed("Command10", i))->setEnabled(available && model_.Control(Indexed("Command10", i)).enabled);
    }
    if (QAction* about = Action("关于我们")) about->setEnabled(FindDialog(DialogKind::About) != nullptr);

    // The timer restarts when stopped or when the interval changed, but never after the window has
    // closed.
    if (timer2_ && panel.Timer2Interval > 0 && !closed_ &&
        (!timer2_->isActive() || timer2_->interval() != panel.Timer2Interval)) {
        timer2_->start(panel.Timer2Interval);
    }
    // Cleared before the dirty check so the repeated Refresh is not turned away, and it repeats as
    // long as handlers keep marking dirty_.
    refreshing_ = false;
    // A handler raised by a value set here (Text5's change) changed the
    // panel: show that too.
    if (dirty_) {
        dirty_ = false;
        Refresh();
    }
}

void MainForm::KeepLeastSize() {
    QWidget* client = centralWidget();
    // The client area has its size once the window's layout has run.
    if (!isVisible()) return;
    // Frame, title bar and menu bar together; leastFor_ keeps the last value, so the minimum is
    // recomputed only when these change.
    const QSize extra = OuterSize(this) - client->size();
    if (extra == leastFor_) return;
    leastFor_ = extra;
    const ClientSize least = LeastClientSize(program_.ctx.secondBuild, extra.width(), extra.height());
    // The window's own size holds the menu bar besides the client area.
    const QSize bars = size() - client->size();
    // The least client size plus the menu bar: with a 1008 x 735 window over a 1008 x 710 client,
    // bars is 0 x 25 and is added to the least size.
    setMinimumSize(least.Width + bars.width(), least.Height + bars.height());
}

void MainForm::ApplyLayout() {
    KeepLeastSize();
    QWidget* client = centralWidget();
    const QSize outer = OuterSize(this);
    // Outer pixels times 15, so a 1024-pixel-wide window gives 15360.
    const double outerW = outer.width() * 15.0;
    const double outerH = outer.height() * 15.0;
    // When Resize returns false nothing is placed and captions are not refitted.
    if (!Resize(model_, client->width(), client->height(), outerW, outerH)) return;
    for (const auto& [name, r] : model_.layout.px) {
        QWidget* w = Control(name);
        if (!w) continue;
        QRect g = PixelRect(r);
        // The tab bar takes its preferred height at the bottom of its rectangle: top 600, height
        // 40 and a hint of 30 give top 610, bottom 639.
        if (w == tab1_) {
            const int h = tab1_->sizeHint().height();
            g = QRect(g.left(), g.bottom() - h + 1, g.width(), h);
        } else if (w == tab2_) {
            g.setHeight(tab2_->sizeHint().height());
        }
        if (w->geometry() != g) w->setGeometry(g);
    }
    for (const auto& [name, r] : model_.layout.tw) {
        QWidget* w = Control(name);
        if (!w) continue;
        QRect g = TwipRect(r);
        // Separator lines are forced to 2 pixels high whatever their layout height.
        if (name.rfind("Line", 0) == 0) g.setHeight(2);
        if (w->geometry() != g) w->setGeometry(g);
    }
    // Frames over the tab strip stay above it.
    for (const char* n : {"Frame1", "Frame2", "Frame3", "Frame7", "Frame4", "Frame6", "List1", "OutFrame", "QHparaFrame", "TshFrame"})
        if (QWidget* w = Control(n)) w->raise();
    // Runs on every layout pass, since fitted captions depend on the widgets' new sizes.
    FitCaptions();
}

void MainForm::FollowLanguage() {
    // Every nonzero language counts as 1, and UseQtTexts runs only when that value changes.
    const int language = program_.language() == 0 ? 0 : 1;
    if (language == qtTextsLanguage_) return;
    UseQtTexts(static_cast<int16_t>(language));
    qtTextsLanguage_ = language;
}

void MainForm::FitCaptions() {
    for (const auto& [name, w] : widgets_) {
        // Values and prompts written at run time keep the window's font.
        if (name.rfind("Label4", 0) == 0 || name.rfind("Shape", 0) == 0 || name == "Label7") continue;
        // The name skips above also cover Shape1 to Shape3 and every Label4 entry.
        fitter_->Fit(w);
    }
}

void MainForm::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    // Every resize, including the one in the constructor, lays the window out again.
    ApplyLayout();
}

void MainForm::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    // Only the first show lays out, now that the frame geometry is known, and then runs the
    // activate handler.
    if (!shown_) {
        shown_ = true;
        ApplyLayout();
        Handle("Form_Activate", [this] { Form_Activate(model_); });
    }
}

void MainForm::closeEvent(QCloseEvent* e) {
    // A second close only accepts; held buttons, Form_Unload and the timer are dealt with once.
    if (!closed_) {
        ReleaseHeldButtons(this);
        Handle("Form_Unload", [this] { Form_Unload(model_); });
        // Set after Form_Unload, whose Refresh may still start the timer; the stop right after
        // ends it, and later Refresh calls no longer restart it.
        closed_ = true;
        timer2_->stop();
    }
    e->accept();
}

bool MainForm::event(QEvent* e) {
    // Releases hold buttons when the window loses activation, so one whose release goes elsewhere
    // is not left pressed.
    if (e->type() == QEvent::WindowDeactivate) ReleaseHeldButtons(this);
    return QMainWindow::event(e);
}

bool MainForm::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::MouseButtonPress) {
        // Each press on the list starts with the flag clear, so itemClicked can tell whether the
        // press changed the row.
        if (auto* list = qobject_cast<QListWidget*>(Control("List1")); list && watched == list->viewport())
            list1Moved_ = false;
        for (int i = 0; i < 4; ++i) {
            if (watched == Control(Indexed("Label3", i))) {
                Handle("Label3_Click", [this, i] { Label3_Click(model_, static_cast<int16_t>(i)); });
                // The press is consumed, so the label sees nothing further of it.
                return true;
            }
        }
    }
    // Other events and watched objects go to the base class unchanged.
    return QMainWindow::eventFilter(watched, e);
}

}  // namespace velbend
