/*
 * Shows a DrawingModel's display lines in a Qt widget and passes mouse and wheel input to free
 * functions that work on the Program and DrawingModel. The constructor installs the model's
 * onRedraw hook, and the destructor removes it. Paint maps drawing units to pixels from the
 * panel's view width, aspect and centre, and groups lines by colour. It draws them into an
 * off-screen RGB32 image, which it then copies to the device. Press and release events update the
 * cursor from mMousePointer afterwards, and move events are passed on only while mMousePointer is
 * 5.
 */
#include "velbend/ui/picture1_view.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "velbend/forms/drawing_view.h"

namespace velbend {

namespace {

// The Picture1_Mouse* calls receive 1, 2 or 4, or 0 for any other button; for move events Qt
// reports NoButton, so 0 is passed there.
int ButtonOf(Qt::MouseButton b) {
    switch (b) {
        case Qt::LeftButton: return 1;
        case Qt::RightButton: return 2;
        case Qt::MiddleButton: return 4;
        default: return 0;
    }
}

// The modifiers are combined as bits, so Shift+Ctrl gives 3 and Ctrl+Alt gives 6.
int ShiftOf(Qt::KeyboardModifiers m) {
    int s = 0;
    if (m & Qt::ShiftModifier) s |= 1;
    if (m & Qt::ControlModifier) s |= 2;
    if (m & Qt::AltModifier) s |= 4;
    return s;
}

// DisplayColor components are read as fractions in 0..1.
QColor ColorOf(const DisplayColor& c) { return QColor::fromRgbF(c.R, c.G, c.B); }

}  // namespace

Picture1View::Picture1View(Program& program, DrawingModel& drawing, QWidget* parent)
    : QWidget(parent), program_(program), drawing_(drawing) {
    setObjectName("Picture1");
    // Paint fills every pixel, black first, so the widget can skip clearing its background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(false);
    setFocusPolicy(Qt::ClickFocus);
    // The model asks for an immediate repaint with true, or for a queued update with false.
    drawing_.onRedraw = [this](bool now) {
        if (now)
            repaint();
        else
            update();
    };
}

// Clearing the hook stops the model from calling into a destroyed widget.
Picture1View::~Picture1View() { drawing_.onRedraw = nullptr; }

void Picture1View::Paint(QPainter& painter, const Program& program, const DrawingModel& drawing, int width,
                         int height) {
    if (width <= 0 || height <= 0) return;
    const auto& panel = program.ctx.panel;
    const double w = panel.gViewWidth;
    const double aspect = panel.gViewAspect;
    // The negated tests also catch NaN, which fails every comparison.
    if (!(w > 0) || !(aspect > 0)) {
        painter.fillRect(0, 0, width, height, Qt::black);
        return;
    }
    // Drawing units to pixels, Y up.
    const double sx = width / w;
    // For example, 756 px over a width of 100 gives sx 7.56; the visible height is aspect*w
    // drawing units.
    const double sy = height / (aspect * w);
    const double left = panel.gViewCenterX - w / 2;
    // Y is flipped by measuring down from this top edge (top - Y).
    const double top = panel.gViewCenterY + aspect * w / 2;
    const double W = width, H = height;

    // Lines of one colour are drawn together, in whole pixels: a line that
    // lies within the picture is set pixel by pixel, the others (reaching
    // beyond its edges) are joined into polylines where one ends on the pixel
    // where the next starts, and clipped by the painter.
    struct Group {
        DisplayColor color;
        std::vector<QPoint> ends;  // two per line
        std::vector<QLineF> far;   // lines reaching far beyond the picture (clipped by the painter)
    };
    std::vector<Group> groups;
    // This rounds toward minus infinity, unlike the cast: -0.5 casts to 0, is below it, and so
    // gives -1.
    auto pixel = [](double v) {
        const int i = static_cast<int>(v);
        return i - (v < i ? 1 : 0);
    };
    Group* g = nullptr;
    for (const DisplayLine& l : drawing.list.Lines) {
        // Consecutive lines of one colour reuse g; otherwise the groups are searched, and g is
        // taken anew after push_back because the push can move them.
        if (!g || !(g->color == l.Color)) {
            g = nullptr;
            for (Group& x : groups)
                if (x.color == l.Color) g = &x;
            if (!g) {
                groups.push_back(Group{l.Color, {}, {}});
                groups.back().ends.reserve(drawing.list.Lines.size());
                g = &groups.back();
            }
        }
        const double x1 = (l.X1 - left) * sx, y1 = (top - l.Y1) * sy;
        const double x2 = (l.X2 - left) * sx, y2 = (top - l.Y2) * sy;
        // Lines wholly beside the picture are left out.
        if ((x1 < 0 && x2 < 0) || (x1 >= W && x2 >= W) || (y1 < 0 && y2 < 0) || (y1 >= H && y2 >= H)) continue;
        // A non-finite coordinate makes the sum non-finite.
        if (!std::isfinite(x1 + y1 + x2 + y2)) continue;
        // Coordinates this large stay as floating-point lines and never reach the int cast in
        // pixel().
        if (std::fabs(x1) > 1e6 || std::fabs(y1) > 1e6 || std::fabs(x2) > 1e6 || std::fabs(y2) > 1e6) {
            g->far.emplace_back(x1, y1, x2, y2);
            continue;
        }
        g->ends.emplace_back(pixel(x1), pixel(y1));
        g->ends.emplace_back(pixel(x2), pixel(y2));
    }
    // Drawn into an image of the picture: pixels directly, polylines with
    // a painter of their own; then the image onto the device.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::black);
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    QPainter ip(&image);
    std::vector<QPoint> poly;
    auto flush = [&] {
        if (poly.size() > 1) ip.drawPolyline(poly.data(), static_cast<int>(poly.size()));
        poly.clear();
    };
    for (const Group& grp : groups) {
        const QRgb rgb = ColorOf(grp.color).rgb();
        auto inside = [&](QPoint q) { return q.x() >= 0 && q.y() >= 0 && q.x() < width && q.y() < height; };
        // The row offset uses bytesPerLine, so any row padding is respected.
        auto dot = [&](int x, int y) { reinterpret_cast<QRgb*>(bits + y * stride)[x] = rgb; };
        QPen pen(ColorOf(grp.color));
        pen.setWidth(1);
        pen.setCosmetic(true);
        ip.setPen(pen);
        for (size_t k = 0; k + 1 < grp.ends.size(); k += 2) {
            const QPoint p1 = grp.ends[k], p2 = grp.ends[k + 1];
            // A line within the picture is set pixel by pixel (Bresenham).
            if (inside(p1) && inside(p2)) {
                // Pending polyline segments are drawn before direct pixel writes, so the drawing
                // order follows the list.
                flush();
                int x = p1.x(), y = p1.y();
                // dy is kept negative, as this all-octant error form needs; err mixes both axes.
                const int dx = std::abs(p2.x() - x), dy = -std::abs(p2.y() - y);
                const int stepX = x < p2.x() ? 1 : -1, stepY = y < p2.y() ? 1 : -1;
                int err = dx + dy;
                for (;;) {
                    dot(x, y);
                    // Both ends lie inside, so every dot stays within the image until p2 is
                    // reached.
                    if (x == p2.x() && y == p2.y()) break;
                    const int e2 = 2 * err;
                    if (e2 >= dy) {
                        err += dy;
                        x += stepX;
                    }
                    if (e2 <= dx) {
                        err += dx;
                        y += stepY;
                    }
                }
                continue;
            }
            // A line starting on the previous end extends the polyline: (5,-3)-(10,2) then
            // (10,2)-(20,2) give one three-point polyline.
            if (poly.empty() || poly.back() != p1) {
                flush();
                poly.push_back(p1);
            }
            poly.push_back(p2);
        }
        flush();
        if (!grp.far.empty()) ip.drawLines(grp.far.data(), static_cast<int>(grp.far.size()));
    }
    // The image painter must end before the image is drawn.
    ip.end();
    painter.drawImage(0, 0, image);
}

void Picture1View::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Paint(painter, program_, drawing_, width(), height());
}

void Picture1View::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The model gets the new pixel size before the next paint.
    GLResize(program_, drawing_, width(), height());
    update();
}

void Picture1View::mousePressEvent(QMouseEvent* e) {
    const QPointF at = e->position();
    Picture1_MouseDown(program_, drawing_, ButtonOf(e->button()), ShiftOf(e->modifiers()), at.x(), at.y());
    // A press can change mMousePointer (to 5 when a drag starts), so the cursor follows it.
    SyncCursor();
    emit changed();
}

void Picture1View::mouseMoveEvent(QMouseEvent* e) {
    // With mouse tracking off, moves arrive only while a button is held.
    if (drawing_.mMousePointer != 5) return;
    const QPointF at = e->position();
    Picture1_MouseMove(program_, drawing_, ButtonOf(e->button()), ShiftOf(e->modifiers()), at.x(), at.y());
}

void Picture1View::mouseReleaseEvent(QMouseEvent* e) {
    const QPointF at = e->position();
    Picture1_MouseUp(program_, drawing_, ButtonOf(e->button()), ShiftOf(e->modifiers()), at.x(), at.y());
    SyncCursor();
}

void Picture1View::wheelEvent(QWheelEvent* e) {
    // 120 eighths of a degree make one notch; finer wheels add up to one.
    wheelRest_ += e->angleDelta().y();
    bool zoomed = false;
    // The remainder keeps its sign: 60 then 60 gives one zoom in, leaving 0; -240 gives two zooms
    // out.
    while (wheelRest_ >= 120 || wheelRest_ <= -120) {
        const bool in = wheelRest_ > 0;
        wheelRest_ += in ? -120 : 120;
        WheelZoom(program_, drawing_, in);
        zoomed = true;
    }
    e->accept();
    if (zoomed) emit changed();
}

void Picture1View::SyncCursor() {
    // Pointer values without a case restore the default cursor.
    switch (drawing_.mMousePointer) {
        case 2: setCursor(Qt::CrossCursor); break;
        case 12: setCursor(Qt::ForbiddenCursor); break;
        case 5: setCursor(Qt::SizeAllCursor); break;
        default: unsetCursor(); break;
    }
}

}  // namespace velbend
