/*
 * Shows a row of pictures in perspective around a centre slide, or the same slides as a list. The
 * view, animator and renderer share one PictureFlowState: the animator moves the slides in it on a
 * timer, and the renderer draws them into a buffer that paintEvent copies out. Changes call
 * triggerRender, which gathers them into one render. Positions are integers in 1024ths of a pixel,
 * and angles count 1024 to the full turn. Web pictures come back through pending, which ties
 * request ids to slides, so a slide must leave that map before it is deleted.
 */
#include "pictureflow.h"

#include "labelex.h"
#include "outsidepictures.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QLoggingCategory>
#include <QMap>
#include <QMouseEvent>
#include <QNetworkReply>
#include <QPainter>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QWheelEvent>

// The threshold is info, so the qCDebug lines below stay silent until the category's debug output
// is enabled.
Q_LOGGING_CATEGORY(lcPictureFlow, "qtext.pictureflow", QtInfoMsg)

namespace QT_EXT {

// ---------------------------------------------------------------- fixed point

namespace PictureFlowMath {

namespace {
// sin over one full turn in 64 steps, scaled by 1024.
const int kSinTable[65] = {
    3,     103,   202,   300,   394,   485,   571,   652,   726,   793,   853,   904,   947,
    980,   1004,  1019,  1023,  1018,  1003,  978,   944,   901,   849,   789,   721,   647,
    566,   479,   388,   294,   196,   97,    -4,    -104,  -203,  -301,  -395,  -486,  -572,
    -653,  -727,  -794,  -854,  -905,  -948,  -981,  -1005, -1020, -1024, -1019, -1004, -979,
    -945,  -902,  -850,  -790,  -722,  -648,  -567,  -480,  -389,  -295,  -197,  -98,   3};
} // namespace

// Takes 1024 as a full turn and returns the sine times 1024, interpolated between two table
// entries. For 199 the entry is 12 with 7 of 16 steps left over: 947 + 7 * 33 / 16 = 961. The 65th
// entry repeats the first, so reading i + 1 is valid for the last step too.
int fixedSin(int angle)
{
    while (angle < 0)
        angle += 1024;
    angle &= 1023;
    const int i = angle >> 4;
    const int a = kSinTable[i];
    const int b = kSinTable[i + 1];
    return a + ((angle - (i << 4)) * (b - a)) / 16;
}

int fixedCos(int angle)
{
    // The cosine runs a quarter turn, 256 steps, ahead of the sine.
    return fixedSin(angle + 256);
}

qint64 fixedMul(qint64 a, qint64 b)
{
    // Arithmetic shift of the product; written as a division by a power of
    // two rounding down so negative products stay well defined.
    const qint64 p = a * b;
    // Multiplying two values scaled by 1024 scales the result twice; the shift takes one factor
    // out again. Rounding is downwards for both signs: a product of -1 gives -1, not 0.
    return p >= 0 ? p >> 10 : -((-p + 1023) >> 10);
}

qint64 fixedDiv(qint64 n, qint64 d)
{
    // Zero stands in for a quotient that does not exist. Callers for whom zero would be a real
    // position test the divisor themselves.
    if (d == 0)
        return 0;
    // The dividend is scaled by 2 to the 20th and the quotient shifted back by 10, so 1 / 2 gives
    // 512, one half in 1024ths.
    const qint64 q = (n * (qint64(1) << 20)) / d;
    return q >= 0 ? q >> 10 : -((-q + 1023) >> 10);
}

} // namespace PictureFlowMath

using namespace PictureFlowMath;

namespace {

bool isWebAddress(const QString &url)
{
    // The answer decides whether an address goes to the HTTP client or is loaded as a local file.
    return url.startsWith(QLatin1String("http://")) || url.startsWith(QLatin1String("https://"));
}

QRgb blendColor(QRgb c1, QRgb c2, int blend)
{
    // A blend of 256 gives c1 alone and 0 gives c2 alone. Each share is rounded down before the
    // sum, so no channel can exceed 255; two channels of 255 at blend 128 give 127 + 127 = 254.
    const int r = qRed(c1) * blend / 256 + qRed(c2) * (256 - blend) / 256;
    const int g = qGreen(c1) * blend / 256 + qGreen(c2) * (256 - blend) / 256;
    const int b = qBlue(c1) * blend / 256 + qBlue(c2) * (256 - blend) / 256;
    return qRgb(r, g, b);
}

// One running pass of the exponential blur over a run of pixels.
inline void blurStep(QRgb *pixel, int &r, int &g, int &b)
{
    // The running value keeps four extra bits and moves half the way to each pixel. Starting from
    // 0, two pixels of 200 become 100 and then 150, so an edge fades out along the run.
    r += ((qRed(*pixel) << 4) - r) >> 1;
    g += ((qGreen(*pixel) << 4) - g) >> 1;
    b += ((qBlue(*pixel) << 4) - b) >> 1;
    *pixel = qRgb(r >> 4, g >> 4, b >> 4);
}

inline void blurStart(const QRgb *pixel, int &r, int &g, int &b)
{
    r = qRed(*pixel) << 4;
    g = qGreen(*pixel) << 4;
    b = qBlue(*pixel) << 4;
}

void blurImage(QImage &image, const QRect &area)
{
    const QRect rect = area.intersected(image.rect());
    if (rect.isEmpty())
        return;
    const int left = rect.left();
    const int right = rect.right();
    const int top = rect.top();
    const int bottom = rect.bottom();
    // Pixels are addressed as whole QRgb values, so the image must have a 32-bit format, as
    // prepareSurface makes it.
    auto at = [&image](int x, int y) { return reinterpret_cast<QRgb *>(image.scanLine(y)) + x; };
    int r = 0;
    int g = 0;
    int b = 0;
    // Each pass runs down, right, up and left. A run smears colour only in its own direction, and
    // the opposite run evens that out.
    for (int pass = 0; pass < 2; ++pass) {
        for (int x = left; x <= right; ++x) {
            blurStart(at(x, top), r, g, b);
            for (int y = top + 1; y <= bottom; ++y)
                blurStep(at(x, y), r, g, b);
        }
        for (int y = top; y <= bottom; ++y) {
            QRgb *line = at(0, y);
            blurStart(line + left, r, g, b);
            for (int x = left + 1; x <= right; ++x)
                blurStep(line + x, r, g, b);
        }
        for (int x = left; x <= right; ++x) {
            blurStart(at(x, bottom), r, g, b);
            for (int y = bottom - 1; y >= top; --y)
                blurStep(at(x, y), r, g, b);
        }
        for (int y = top; y <= bottom; ++y) {
            QRgb *line = at(0, y);
            blurStart(line + right, r, g, b);
            for (int x = right - 1; x >= left; --x)
                blurStep(line + x, r, g, b);
        }
    }
}

// The HTTP client of the view, with a look at the reply a request is
// reading, so that an oversized picture can be refused while it arrives.
class PictureFlowHttp : public QHttpExt
{
public:
    using QHttpExt::QHttpExt;
    // Gives null when there is no reply under this id; slot_readProgress skips such requests.
    QNetworkReply *runningReply(int id) const { return runningReplies.value(id); }
};

} // namespace

// ---------------------------------------------------------------- state

PictureFlowState::PictureFlowState()
    : leftSlides(SidesCount), rightSlides(SidesCount)
{
}

PictureFlowState::~PictureFlowState()
{
    // The state owns the slides. The pending map, the renderer's imageHash and the list model only
    // point to them.
    qDeleteAll(slideImages);
}

void PictureFlowState::reposition()
{
    // 199 of 1024 is about 70 degrees, the turn of the slides at the sides.
    angle = 199;
    const int half = slideWidth / 2;
    // Offsets are in 1024ths of a pixel. For slides 150 wide, offsetX is 75 * (1024 - 347) + 150 *
    // 1024 = 204375, almost 200 pixels from the centre to the first side slide. The spacing stays
    // in whole pixels and is scaled where it is used.
    offsetX = half * (1024 - fixedCos(angle)) + slideWidth * 1024;
    offsetY = half * fixedSin(angle) + slideWidth * 256;
    spacing = 40;
}

// Puts the row at rest around centerIndex, using the angle and offsets from reposition, which must
// have run before. Slides next to either end of the list get indices below zero or past the last
// one; surface() answers null for those and nothing is drawn.
void PictureFlowState::reset()
{
    centerSlide.slideIndex = centerIndex;
    centerSlide.angle = 0;
    centerSlide.cx = 0;
    centerSlide.cy = 0;
    centerSlide.blend = 256;

    leftSlides.resize(SidesCount);
    rightSlides.resize(SidesCount);
    for (int i = 0; i < SidesCount; ++i) {
        SlideInfo &left = leftSlides[i];
        left.slideIndex = centerIndex - 1 - i;
        left.angle = angle;
        left.cx = -(offsetX + spacing * i * 1024);
        left.cy = offsetY;
        left.blend = 256;
        SlideInfo &right = rightSlides[i];
        right.slideIndex = centerIndex + 1 + i;
        right.angle = -angle;
        right.cx = offsetX + spacing * i * 1024;
        right.cy = offsetY;
        right.blend = 256;
        // The fifth slide on each side is half faded and the sixth invisible, which gives the
        // animation a slide to fade in.
        if (i == 4) {
            left.blend = 128;
            right.blend = 128;
        } else if (i == 5) {
            left.blend = 0;
            right.blend = 0;
        }
    }
}

// ---------------------------------------------------------------- animator

PictureFlowAnimator::PictureFlowAnimator(QObject *parent) : QObject(parent)
{
}

void PictureFlowAnimator::start(int slide)
{
    target = slide;
    // While the row is moving only the target changes; update() then turns the direction round if
    // the new target lies behind.
    if (!animateTimer.isActive() && state) {
        step = (target < state->centerSlide.slideIndex) ? -1 : 1;
        animateTimer.start(30);
    }
}

void PictureFlowAnimator::stop(int slide)
{
    step = 0;
    target = slide;
    // The position counts 65536 to a slide, so its upper part is an index and its lower 16 bits
    // the way to the next slide.
    frame = slide * 65536;
    animateTimer.stop();
}

void PictureFlowAnimator::update()
{
    if (!animateTimer.isActive() || step == 0 || !state)
        return;

    // The speed follows a sine curve over the distance left, which counts for two slides at most.
    // Two slides away a tick moves 33264, about half a slide; one slide away 16944; close to the
    // target 512, so the row glides to a stop.
    const int fi = qMin(qAbs(frame - target * 65536), 131072);
    const int ia = ((fi - 65536) * 1024) / 262144;
    const int speed = 512 + ((1024 + fixedSin(ia)) * 16384) / 1024;

    frame += speed * step;
    int index = frame >> 16;
    const int pos = frame & 0xffff;
    const int neg = 65536 - pos;
    const int tick = (step < 0) ? neg : pos;
    const int ftick = (tick * 1024) >> 16;
    // Moving left, the shift rounds down to the slide being approached, but the centre is still
    // the one being left. From slide 5 the first ticks give 4, raised back to 5 here.
    if (step < 0)
        index++;

    // A slide boundary has been passed: all slides take new indices, and the position snaps to the
    // whole slide so no remainder builds up.
    if (state->centerIndex != index) {
        state->centerIndex = index;
        frame = index * 65536;
        state->centerSlide.slideIndex = index;
        for (int i = 0; i < state->leftSlides.count(); ++i)
            state->leftSlides[i].slideIndex = index - 1 - i;
        for (int i = 0; i < state->rightSlides.count(); ++i)
            state->rightSlides[i].slideIndex = index + 1 + i;
    }

    // The centre slide turns and drifts towards the side it will join. Half way to the right
    // neighbour its angle is 99 of 199 and it stands half of offsetX to the left.
    state->centerSlide.angle = (step * tick * state->angle) >> 16;
    state->centerSlide.cx = int(-step * fixedMul(state->offsetX, ftick));
    state->centerSlide.cy = int(fixedMul(state->offsetY, ftick));

    // On arrival the row is put at rest from scratch, which also clears the partial angles and
    // blends of the last tick.
    if (state->centerIndex == target) {
        stop(target);
        state->reset();
        return;
    }

    for (int i = 0; i < state->leftSlides.count(); ++i) {
        SlideInfo &si = state->leftSlides[i];
        si.angle = state->angle;
        // The rows close up by the travelled share of one spacing, so when the indices change,
        // each slide already stands where its successor begins.
        si.cx = -(state->offsetX + state->spacing * i * 1024 + step * state->spacing * ftick);
        si.cy = state->offsetY;
    }
    for (int i = 0; i < state->rightSlides.count(); ++i) {
        SlideInfo &si = state->rightSlides[i];
        si.angle = -state->angle;
        si.cx = state->offsetX + state->spacing * i * 1024 - step * state->spacing * ftick;
        si.cy = state->offsetY;
    }

    // The neighbour moving into the centre loses its angle and offset as the rest of the way
    // shrinks. This has to follow the loops above, which gave it an ordinary side position.
    if (step > 0) {
        SlideInfo &si = state->rightSlides[0];
        const int f = (neg * 1024) >> 16;
        si.angle = (-(neg * state->angle)) >> 16;
        si.cx = int(fixedMul(state->offsetX, f));
        si.cy = int(fixedMul(state->offsetY, f));
    } else {
        SlideInfo &si = state->leftSlides[0];
        const int f = (pos * 1024) >> 16;
        si.angle = (pos * state->angle) >> 16;
        si.cx = int(-fixedMul(state->offsetX, f));
        si.cy = int(fixedMul(state->offsetY, f));
    }

    // A target set during the movement may now lie on the other side; the next tick then runs the
    // other way.
    if (target < index && step > 0)
        step = -1;
    if (target > index && step < 0)
        step = 1;

    // Fade the outermost slides in and out as the row moves.
    const int fade = pos / 256;
    const int n = state->leftSlides.count();
    QVector<SlideInfo> &left = state->leftSlides;
    QVector<SlideInfo> &right = state->rightSlides;
    for (int i = 0; i < n; ++i)
        left[i].blend = 256;
    for (int i = 0; i < right.count(); ++i)
        right[i].blend = (i < n - 2) ? 256 : 128;
    // Half way to the right fade is 128: the outermost right slide is at 64 and the next at 192,
    // while on the left the second from outside is at 64 and the third at 192. At least three
    // slides a side are needed for these indices.
    if (n >= 3) {
        left[n - 1].blend = (step > 0) ? 0 : 128 - fade / 2;
        left[n - 2].blend = (step > 0) ? 128 - fade / 2 : 256 - fade / 2;
        left[n - 3].blend = (step > 0) ? 256 - fade / 2 : 256;
        right[n - 1].blend = (step > 0) ? fade / 2 : 0;
        right[n - 2].blend = (step > 0) ? 128 + fade / 2 : fade / 2;
        right[n - 3].blend = (step > 0) ? 256 : 128 + fade / 2;
    }
}

// ---------------------------------------------------------------- renderers

PictureFlowAbstractRenderer::~PictureFlowAbstractRenderer() = default;

// Surfaces are inserted at a cost of 1, so the cache holds at most 20 and deletes the least
// recently used beyond that.
PictureFlowSoftwareRenderer::PictureFlowSoftwareRenderer() : cache(20)
{
}

PictureFlowSoftwareRenderer::~PictureFlowSoftwareRenderer()
{
    cache.clear();
    // The blank surface is shared by the slides without a picture and never enters the cache, so
    // it is deleted separately.
    delete blankSurface;
}

void PictureFlowSoftwareRenderer::init()
{
    if (!widget)
        return;
    // Surfaces are built for one slide size and one background, so a fresh start drops them all;
    // they are made again when next drawn.
    cache.clear();
    imageHash.clear();
    delete blankSurface;
    blankSurface = nullptr;

    size = widget->size();
    const int ww = size.width();
    const int wh = size.height();
    const int w = (ww + 1) / 2;
    const int h = (wh + 1) / 2;

    buffer = QImage(qMax(ww, 0), qMax(wh, 0), QImage::Format_RGB32);
    buffer.fill(state ? state->backgroundColor : 0);

    // One ray per screen column: its sideways slope in 1024ths, with the viewer one widget height
    // away. In a view of 400 by 200 the middle columns get -2 and 2 and the outer ones -1021 and
    // 1021. An odd width leaves one ray more than there are columns.
    rays.fill(0, 2 * w);
    if (h > 0) {
        for (int i = 0; i < w; ++i) {
            const qint64 gg = (512 + qint64(i) * 1024) / (2 * h);
            rays[w - i - 1] = -gg;
            rays[w + i] = gg;
        }
    }
    dirty = true;
}

// Both records go together, since surface() trusts a cached entry only when the hash names the
// same slide. Returns whether a surface was cached.
bool PictureFlowSoftwareRenderer::invalidateSlide(int index)
{
    imageHash.remove(index);
    return cache.remove(index);
}

void PictureFlowSoftwareRenderer::paint()
{
    if (!widget || !state)
        return;
    // init() also sets dirty, so a resized view is drawn anew below.
    if (widget->size() != size)
        init();

    // Prepared surfaces contain the background colour in their margins and reflection, so none can
    // outlive a change of it. This block does not set dirty; a new colour shows with the next
    // render.
    if (state->backgroundColor != bgcolor || state->captionColor != captionColor
        || state->reflectionEffect != effect) {
        bgcolor = state->backgroundColor;
        captionColor = state->captionColor;
        effect = state->reflectionEffect;
        cache.clear();
        imageHash.clear();
        // The blank surface carries the old background too.
        delete blankSurface;
        blankSurface = nullptr;
    }

    // An unchanged view that is merely uncovered again is served from the buffer without drawing
    // any slide.
    if (dirty) {
        render();
        const int c = state->centerSlide.slideIndex;
        // The centre index is out of range while the list is empty, and then there is no caption
        // to draw.
        if (c >= 0 && c < state->slideImages.count() && !buffer.isNull()) {
            QPainter painter(&buffer);
            painter.setPen(QColor::fromRgb(captionColor));
            painter.drawText(buffer.rect(), Qt::AlignHCenter | Qt::AlignTop,
                             state->slideImages.at(c)->caption);
        }
    }

    QPainter painter(widget);
    painter.drawImage(QPoint(0, 0), buffer);
}

void PictureFlowSoftwareRenderer::render()
{
    if (!buffer.isNull())
        buffer.fill(state ? state->backgroundColor : 0);
    renderSlides();
    dirty = false;
}

void PictureFlowSoftwareRenderer::renderSlides()
{
    if (!state || buffer.isNull())
        return;
    const int width = buffer.width();

    // Slides are drawn from the centre outwards, each limited to the columns still free, so a
    // nearer slide hides the ones behind it and no pixel is drawn twice. Without a centre slide
    // both sides start from the middle.
    const QRect centre = renderSlide(state->centerSlide);
    int leftEdge = centre.isEmpty() ? width / 2 : centre.left();
    int rightEdge = centre.isEmpty() ? width / 2 - 1 : centre.right();

    for (const SlideInfo &slide : qAsConst(state->leftSlides)) {
        if (leftEdge <= 0)
            break;
        const QRect rect = renderSlide(slide, 0, leftEdge - 1);
        if (!rect.isEmpty())
            leftEdge = rect.left();
    }
    for (const SlideInfo &slide : qAsConst(state->rightSlides)) {
        if (rightEdge + 1 >= width)
            break;
        const QRect rect = renderSlide(slide, rightEdge + 1, width - 1);
        if (!rect.isEmpty())
            rightEdge = rect.right();
    }
}

QRect PictureFlowSoftwareRenderer::renderSlide(const SlideInfo &slide, int col1, int col2)
{
    const int blend = slide.blend;
    if (blend <= 0 || !state)
        return QRect();
    QImage *src = surface(slide.slideIndex);
    if (!src || src->isNull())
        return QRect();

    // Surfaces lie on their side, one image line for each picture column, so the image's height is
    // the slide's width.
    const int sw = src->height();
    const int sh = src->width();
    const int h = buffer.height();
    const int w = buffer.width();
    if (w <= 0 || h <= 0 || rays.size() < w)
        return QRect();

    if (col1 > col2)
        std::swap(col1, col2);
    // Negative bounds stand for the edges of the buffer, and the rest are clamped into it, because
    // x indexes both the rays and the scan lines.
    col1 = (col1 >= 0) ? col1 : 0;
    col2 = (col2 >= 0) ? col2 : w - 1;
    col1 = qMin(col1, w - 1);
    col2 = qMin(col2, w - 1);

    const qint64 distance = h;
    const qint64 sdx = fixedCos(slide.angle);
    const qint64 sdy = fixedSin(slide.angle);
    // The left end of the slide lies half its width back along its direction from the centre
    // point. Projecting that end gives the first column worth testing: a slide 150 wide facing the
    // viewer in a buffer 400 by 200 gives column 124.
    const qint64 xs = slide.cx - qint64(state->slideWidth) * sdx / 2;
    const qint64 ys = slide.cy - qint64(state->slideWidth) * sdy / 2;
    const qint64 denominator = distance * 1024 + ys;
    // With the slide's edge at the horizon its left column is unknown: the
    // columns themselves decide.
    const qint64 xi = denominator == 0
        ? 0
        : qMax<qint64>(0, (qint64(w) * 512 + fixedDiv(xs * distance, denominator)) >> 10);
    if (xi >= w)
        return QRect();

    const QRgb background = state->backgroundColor;
    int first = -1;
    int last = -1;
    // For each screen column the ray is cut with the slide's plane. That yields the depth of the
    // hit and from it the picture column to copy.
    for (int x = int(qMax<qint64>(xi, col1)); x <= col2; ++x) {
        qint64 hity = 0;
        qint64 fk = rays[x];
        if (sdy) {
            fk = fk - fixedDiv(sdx, sdy);
            // This ray runs parallel to the slide and never meets it.
            if (fk == 0)
                continue;
            hity = -fixedDiv(rays[x] * distance - slide.cx + slide.cy * sdx / sdy, fk);
        }
        // The depth counts from the viewer, so a negative one is a hit behind him.
        const qint64 dist = distance * 1024 + hity;
        if (dist < 0)
            continue;
        const qint64 hitx = fixedMul(dist, rays[x]);
        // A slide seen edge-on has no width to map a column to, and fixedDiv would answer 0 and
        // pass for its middle.
        if (sdx == 0)
            continue;
        const qint64 column = sw / 2 + (fixedDiv(hitx - slide.cx, sdx) >> 10);
        // Columns are met from left to right, so past the right end of the picture the rest can be
        // skipped, while before its left end the search goes on.
        if (column >= sw)
            break;
        if (column < 0)
            continue;

        if (first < 0)
            first = x;
        last = x;

        // Two rows start at the middle and walk apart, one up and one down. The step dy is the
        // number of picture rows per screen row in 1024ths: at a depth of one buffer height it is
        // 1024, one for one, and deeper slides step faster and come out smaller.
        int y1 = h / 2;
        int y2 = y1 + 1;
        const qint64 dy = dist / h;
        qint64 p1 = qint64(sh / 2) * 1024 - dy / 2;
        qint64 p2 = qint64(sh / 2) * 1024 + dy / 2;
        const QRgb *ptr = reinterpret_cast<const QRgb *>(src->constScanLine(int(column)));
        // The opaque case has its own loop so that full slides are copied without blending each
        // pixel.
        if (blend == 256) {
            while (y1 >= 0 && y2 < h && p1 >= 0 && (p2 >> 10) < sh) {
                reinterpret_cast<QRgb *>(buffer.scanLine(y1))[x] = ptr[p1 >> 10];
                reinterpret_cast<QRgb *>(buffer.scanLine(y2))[x] = ptr[p2 >> 10];
                p1 -= dy;
                p2 += dy;
                y1--;
                y2++;
            }
        } else {
            while (y1 >= 0 && y2 < h && p1 >= 0 && (p2 >> 10) < sh) {
                reinterpret_cast<QRgb *>(buffer.scanLine(y1))[x] = blendColor(ptr[p1 >> 10], background, blend);
                reinterpret_cast<QRgb *>(buffer.scanLine(y2))[x] = blendColor(ptr[p2 >> 10], background, blend);
                p1 -= dy;
                p2 += dy;
                y1--;
                y2++;
            }
        }
    }
    if (first < 0)
        return QRect();
    // Only the columns matter to renderSlides, which continues from the left or right edge of this
    // rectangle.
    return QRect(QPoint(first, 0), QPoint(last, h - 1));
}

QImage *PictureFlowSoftwareRenderer::surface(int slideIndex)
{
    if (!state || slideIndex < 0 || slideIndex >= state->slideImages.count())
        return nullptr;
    ImageInfo *info = state->slideImages.at(slideIndex);
    // slideNeeded gives a subclass the chance to supply the picture at the moment it is drawn. It
    // is asked again at each render while the picture is still missing.
    if (info->picture.isNull() && flow) {
        flow->slideNeeded(slideIndex, info->userData, info);
        // The hook may have changed the list.
        if (slideIndex >= state->slideImages.count() || state->slideImages.at(slideIndex) != info)
            return nullptr;
    }

    if (info->picture.isNull()) {
        cache.remove(slideIndex);
        imageHash.remove(slideIndex);
        if (!blankSurface) {
            const int sw = state->slideWidth;
            const int sh = state->slideHeight;
            if (sw <= 0 || sh <= 0)
                return nullptr;
            QImage blank(sw, sh, QImage::Format_RGB32);
            QPainter painter(&blank);
            QLinearGradient gradient(QPointF(sw * 4 / 10, 0), QPointF(sw * 6 / 10, sh));
            gradient.setColorAt(0, Qt::black);
            gradient.setColorAt(1, Qt::white);
            painter.fillRect(blank.rect(), gradient);
            painter.setPen(QPen(QColor(64, 64, 64), 4));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(2, 2, sw - 3, sh - 3);
            painter.end();
            blankSurface = prepareSurface(blank);
        }
        return blankSurface;
    }

    // The index alone proves nothing, because slides move when others are removed. The surface
    // counts only if it was made for this very slide.
    if (imageHash.value(slideIndex) == info && cache.contains(slideIndex))
        return cache.object(slideIndex);

    QImage *prepared = prepareSurface(info->picture.toImage());
    if (!prepared)
        return nullptr;
    qCDebug(lcPictureFlow) << "Inserting into image cache " << slideIndex << " count: " << cache.count();
    // The cache takes ownership and may delete older surfaces to make room, so a returned pointer
    // is good only until the next call that changes the cache. renderSlide finishes with one
    // before it asks for another.
    cache.insert(slideIndex, prepared, 1);
    imageHash.insert(slideIndex, info);
    return cache.object(slideIndex);
}

// Builds the image that renderSlide reads: margin, picture and reflection side by side on each
// line, one line per picture column. Lying on its side, a slide column can be read along a single
// scan line. The caller owns the result.
QImage *PictureFlowSoftwareRenderer::prepareSurface(const QImage &picture)
{
    if (!state || picture.isNull())
        return nullptr;
    const int w = state->slideWidth;
    const int h = state->slideHeight;
    if (w <= 0 || h <= 0)
        return nullptr;

    // The picture is stretched to the slide whatever its proportions, and converted because the
    // loops below read whole QRgb pixels.
    const QImage img = picture.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                           .convertToFormat(QImage::Format_RGB32);
    qCDebug(lcPictureFlow) << "Allocating new QImage";

    // For a slide 150 high the line has 300 pixels: 50 of margin, 150 of picture and 100 of
    // reflection.
    const int hs = h * 2;
    const int hofs = h / 3;
    const QRgb background = state->backgroundColor;

    auto *result = new QImage(hs, w, QImage::Format_RGB32);
    result->fill(background);

    auto copyPicture = [&]() {
        for (int x = 0; x < w; ++x) {
            QRgb *line = reinterpret_cast<QRgb *>(result->scanLine(x));
            for (int y = 0; y < h; ++y)
                line[hofs + y] = reinterpret_cast<const QRgb *>(img.constScanLine(y))[x];
        }
    };
    copyPicture();

    // The reflection, fading into the background.
    const int ht = hs - h - hofs;
    if (ht > 0) {
        for (int x = 0; x < w; ++x) {
            QRgb *line = reinterpret_cast<QRgb *>(result->scanLine(x));
            for (int y = 0; y < ht; ++y) {
                const QRgb color = reinterpret_cast<const QRgb *>(img.constScanLine(h - 1 - y))[x];
                // The reflection starts at half strength and fades with depth: with ht at 100 the
                // weight goes from 128 in the first row down to 1 in the last.
                line[h + hofs + y] = blendColor(color, background, 128 * (ht - y) / ht);
            }
        }
    }

    // The blurred half begins at 150 in that example, though the reflection begins at 200. The
    // picture's lower part lends its colours to the blur and is then restored by the second copy.
    blurImage(*result, QRect(hs / 2, 0, hs / 2, w));
    // Only the reflection stays blurred.
    copyPicture();
    return result;
}

// ---------------------------------------------------------------- private part

class PictureFlowPrivate
{
public:
    PictureFlowState *state = nullptr;
    PictureFlowAnimator *animator = nullptr;
    PictureFlowSoftwareRenderer *renderer = nullptr;
    PictureListView *listView = nullptr;
    QTimer triggerTimer;
    QTimer cacheTimer;
    bool listMode = false;
    // Set by showPrevious and showNext and cleared by slot_cacheTimeout, which empties the cache
    // only if it finds it unset.
    bool navigated = false;
    QPixmap emptyPicture;
    PictureFlowHttp http;
    // Request id to the slide waiting for it. The pointers are not owned, and an index would not
    // do, since slides may move before the answer arrives.
    QMap<int, ImageInfo *> pending;
    qint64 maxBytes = LabelEx::defaultMaxImageBytes();

    // Drops the entries of one slide. Its requests run on, but slot_Finished no longer knows their
    // ids and ignores the answers.
    void forget(const ImageInfo *slide)
    {
        for (auto it = pending.begin(); it != pending.end();) {
            if (it.value() == slide)
                it = pending.erase(it);
            else
                ++it;
        }
    }
};

// ---------------------------------------------------------------- PictureFlow

PictureFlow::PictureFlow(QWidget *parent) : QWidget(parent), d(new PictureFlowPrivate)
{
    d->cacheTimer.setInterval(60000);
    connect(&d->cacheTimer, &QTimer::timeout, this, &PictureFlow::slot_cacheTimeout);

    d->state = new PictureFlowState;
    // reset() copies the angle and offsets that reposition() computes, so the order matters.
    d->state->reposition();
    d->state->reset();

    d->renderer = new PictureFlowSoftwareRenderer;
    d->renderer->state = d->state;
    d->renderer->widget = this;
    d->renderer->flow = this;
    d->renderer->placeholder = d->emptyPicture;
    // init() needs the widget and reads the state's colour, so it comes after both are set.
    d->renderer->init();

    d->animator = new PictureFlowAnimator;
    d->animator->state = d->state;
    connect(&d->animator->animateTimer, &QTimer::timeout, this, &PictureFlow::updateAnimation);

    d->triggerTimer.setSingleShot(true);
    // An interval of zero fires when control returns to the event loop, so a burst of changes ends
    // in a single render.
    d->triggerTimer.setInterval(0);
    connect(&d->triggerTimer, &QTimer::timeout, this, &PictureFlow::render);
    connect(&d->http, &QHttpExt::sig_Finished, this, &PictureFlow::slot_Finished);
    connect(&d->http, &QHttpExt::sig_ReadProgress, this, &PictureFlow::slot_readProgress);

    setAttribute(Qt::WA_StaticContents, true);
    // The buffer covers the whole widget, so Qt need not clear it first, which would flicker.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    setAttribute(Qt::WA_NoSystemBackground, true);
}

PictureFlow::~PictureFlow()
{
    // Nothing may arrive for a view that is going away.
    d->pending.clear();
    // Disconnecting comes before aborting, because an aborted request may still report its end.
    d->http.disconnect(this);
    d->http.abortAll();
    // The list's model reads the slides: it goes before them.
    delete d->listView;
    d->listView = nullptr;
    delete d->renderer;
    delete d->animator;
    delete d->state;
    delete d;
}

int PictureFlow::slideCount() const
{
    return d->state->slideImages.count();
}

QColor PictureFlow::backgroundColor() const
{
    return QColor(d->state->backgroundColor);
}

void PictureFlow::setBackgroundColor(const QColor &c)
{
    d->state->backgroundColor = c.rgb();
    if (d->listView)
        d->listView->setStyleSheet(QStringLiteral("QListView { background-color: %1; }").arg(c.name()));
    triggerRender();
}

QSize PictureFlow::slideSize() const
{
    return QSize(d->state->slideWidth, d->state->slideHeight);
}

void PictureFlow::setSlideSize(QSize size)
{
    d->state->slideWidth = size.width();
    d->state->slideHeight = size.height();
    d->state->reposition();
    triggerRender();
}

QImage PictureFlow::slide(int index) const
{
    if (index < 0 || index >= slideCount())
        return QImage();
    return d->state->slideImages.at(index)->picture.toImage();
}

QString PictureFlow::slideText(int index) const
{
    if (index < 0 || index >= slideCount())
        return QString();
    return d->state->slideImages.at(index)->caption;
}

QString PictureFlow::slideUrl(int index) const
{
    if (index < 0 || index >= slideCount())
        return QString();
    return d->state->slideImages.at(index)->url;
}

bool PictureFlow::isSlideRequested(int index) const
{
    if (index < 0 || index >= slideCount())
        return false;
    return d->state->slideImages.at(index)->requested;
}

void PictureFlow::addSlide(const QImage &image, const QString &text, const QVariant &data)
{
    auto *info = new ImageInfo;
    // A missing image shows the picture given to setDefaultPixmap; if there is none, the
    // renderer's blank surface is used.
    info->picture = image.isNull() ? d->renderer->placeholder : QPixmap::fromImage(image);
    info->caption = text;
    info->userData = data;
    d->state->slideImages.append(info);
    qCDebug(lcPictureFlow) << "Allocating new ImageInfo: " << d->state->slideImages.count();
    triggerRender();
}

void PictureFlow::addSlide(const QImage &image)
{
    addSlide(image, QString(), QVariant());
}

void PictureFlow::addSlide(const QPixmap &pixmap, const QString &text, const QVariant &data)
{
    addSlide(pixmap.toImage(), text, data);
}

void PictureFlow::addSlide(const QPixmap &pixmap)
{
    addSlide(pixmap, QString(), QVariant());
}

void PictureFlow::addSlide(const QString &url, const QString &text, const QVariant &data)
{
    addSlide(QImage(), text, data);
    // Only the address is noted; nothing is fetched until loadSlide is called for this slide.
    d->state->slideImages.last()->url = url;
}

void PictureFlow::setText(int index, const QString &text)
{
    if (index < 0 || index >= slideCount())
        return;
    d->state->slideImages[index]->caption = text;
}

QVariant PictureFlow::dataFromIndex(int index) const
{
    if (index < 0 || index >= slideCount())
        return QVariant();
    return d->state->slideImages.at(index)->userData;
}

int PictureFlow::indexFromData(const QVariant &data) const
{
    for (int i = 0; i < slideCount(); ++i) {
        if (d->state->slideImages.at(i)->userData == data)
            return i;
    }
    return -1;
}

void PictureFlow::getUserDataIndexes(QVector<QVariant> &list) const
{
    for (const ImageInfo *info : qAsConst(d->state->slideImages))
        list.append(info->userData);
}

// The slide leaves pending before it is deleted, so a late answer cannot reach freed memory. The
// loop below includes slideCount() itself, which is the old last index: after removing slide 2 of
// five, indices 2 to 4 are renewed.
void PictureFlow::removeSlide(int index)
{
    if (index < 0 || index >= slideCount())
        return;
    ImageInfo *info = d->state->slideImages.takeAt(index);
    d->forget(info);
    delete info;
    // The slides after it move down: their surfaces are made again.
    for (int i = index; i <= slideCount(); ++i)
        d->renderer->invalidateSlide(i);
    triggerRender();
}

void PictureFlow::setSlide(int index, const QImage &image)
{
    if (index < 0 || index >= slideCount())
        return;
    d->state->slideImages[index]->picture = QPixmap::fromImage(image);
    clearCache();
    triggerRender();
}

void PictureFlow::setSlide(int index, const QPixmap &pixmap)
{
    setSlide(index, pixmap.toImage());
}

void PictureFlow::setSlideUrl(int index, const QString &url)
{
    if (index < 0 || index >= slideCount())
        return;
    ImageInfo *info = d->state->slideImages.at(index);
    if (isWebAddress(url)) {
        const int id = d->http.get(url);
        // An id of 0 means there is no request to wait for; the older one, if there is any, then
        // stays valid.
        if (id != 0) {
            // An older request for this slide must not win over this one.
            d->forget(info);
            d->pending.insert(id, info);
        }
    } else {
        QPixmap picture;
        // A file that cannot be read leaves the slide's former picture in place.
        if (picture.load(url))
            info->picture = picture;
        d->renderer->invalidateSlide(index);
    }
    triggerRender();
}

void PictureFlow::setSlideUserData(int index, const QVariant &data)
{
    if (index < 0 || index >= slideCount())
        return;
    d->state->slideImages[index]->userData = data;
    triggerRender();
}

void PictureFlow::setSlideText(int index, const QString &text)
{
    if (index < 0 || index >= slideCount())
        return;
    d->state->slideImages[index]->caption = text;
    triggerRender();
}

int PictureFlow::centerIndex() const
{
    return d->state->centerIndex;
}

void PictureFlow::setCenterIndex(int index)
{
    // The lower bound is applied last, so an empty view gets 0 and not -1.
    index = qMin(index, slideCount() - 1);
    index = qMax(index, 0);
    d->state->centerIndex = index;
    d->state->reset();
    // This sets the animator's position to the new centre as well; otherwise the next movement
    // would start from the old one.
    d->animator->stop(index);
    triggerRender();
}

void PictureFlow::clear()
{
    const int count = slideCount();
    qDeleteAll(d->state->slideImages);
    d->state->slideImages.clear();
    d->pending.clear();
    // New slides may be given the same indices (and memory): no surface of
    // the old ones may be taken for theirs.
    for (int i = 0; i < count; ++i)
        d->renderer->invalidateSlide(i);
    // The centre index is kept, so slides added afterwards appear around the same position.
    d->state->reset();
    triggerRender();
}

void PictureFlow::clearCache()
{
    qCDebug(lcPictureFlow) << "PictureFlow clearing cache...";
    d->renderer->init();
}

void PictureFlow::setDefaultPixmap(const QPixmap &picture)
{
    d->renderer->placeholder = picture;
}

void PictureFlow::loadVisibleSlides()
{
    // The centre slide and up to nine after it are asked for; loadSlide skips those requested
    // before.
    const int first = d->state->centerIndex;
    const int end = qMin(first + 10, slideCount());
    for (int i = qMax(first, 0); i < end; ++i)
        loadSlide(i);
}

bool PictureFlow::loadSlide(int index)
{
    if (index < 0 || index >= slideCount())
        return false;
    ImageInfo *info = d->state->slideImages.at(index);
    if (info->requested)
        return false;
    // Set before the attempt and not taken back, so a slide is tried once here even if its picture
    // fails to load.
    info->requested = true;
    qCDebug(lcPictureFlow) << "Loading slide: " << index;

    if (!isWebAddress(info->url)) {
        if (!info->url.isEmpty()) {
            QPixmap picture;
            if (picture.load(info->url))
                info->picture = picture;
        }
        d->renderer->invalidateSlide(index);
        triggerRender();
        return true;
    }

    const int id = d->http.get(info->url);
    if (id != 0)
        d->pending.insert(id, info);
    return true;
}

void PictureFlow::setMaxImageBytes(qint64 bytes)
{
    // Zero or a negative limit restores the default.
    d->maxBytes = bytes > 0 ? bytes : LabelEx::defaultMaxImageBytes();
}

qint64 PictureFlow::maxImageBytes() const
{
    return d->maxBytes;
}

QHttpExt *PictureFlow::httpClient() const
{
    return &d->http;
}

int PictureFlow::pendingRequestCount() const
{
    return d->pending.count();
}

PictureFlowAnimator *PictureFlow::animator() const
{
    return d->animator;
}

PictureFlowSoftwareRenderer *PictureFlow::renderer() const
{
    return d->renderer;
}

QTimer *PictureFlow::cacheTimer() const
{
    return &d->cacheTimer;
}

void PictureFlow::setListMode(bool on)
{
    d->listMode = on;
    // The list view is made on first use and afterwards only shown and hidden. It has no model
    // yet; render() supplies one.
    if (on && !d->listView) {
        d->listView = new PictureListView(this);
        d->listView->setViewMode(QListView::IconMode);
        d->listView->setUniformItemSizes(true);
        d->listView->setIconSize(slideSize());
        d->listView->setSpacing(2);
        d->listView->setContextMenuPolicy(Qt::CustomContextMenu);
        d->listView->setGeometry(rect());
        connect(d->listView, &QWidget::customContextMenuRequested, this,
                &PictureFlow::slot_customContextMenuRequested);
        connect(d->listView, &QAbstractItemView::doubleClicked, this, &PictureFlow::slot_listDoubleClicked);
        connect(d->listView, &PictureListView::signal_selChanged, this, &PictureFlow::slot_listSelChanged);
    }
    if (d->listView)
        d->listView->setVisible(on);
    triggerRender();
}

bool PictureFlow::isListMode() const
{
    return d->listMode;
}

PictureListView *PictureFlow::listView() const
{
    return d->listView;
}

// At rest the row goes back by one. If it is moving right it is called back to its present centre,
// and if it is already moving left the target is set two before the centre, so repeated presses
// speed it up. From 5 on its way to 4, a second press aims at 3.
void PictureFlow::showPrevious()
{
    d->navigated = true;
    const int step = d->animator->step;
    const int center = d->state->centerIndex;
    if (step > 0)
        d->animator->start(center);
    if (step == 0 && center > 0)
        d->animator->start(center - 1);
    if (step < 0)
        d->animator->target = qMax(0, center - 2);
}

void PictureFlow::showNext()
{
    // Pictures ahead are requested before moving, so they have time to arrive.
    loadVisibleSlides();
    d->navigated = true;
    const int step = d->animator->step;
    const int center = d->state->centerIndex;
    if (step < 0)
        d->animator->start(center);
    if (step == 0 && center < slideCount() - 1)
        d->animator->start(center + 1);
    if (step > 0)
        d->animator->target = qMin(center + 2, slideCount() - 1);
}

void PictureFlow::showSlide(int index)
{
    index = qMax(index, 0);
    index = qMin(slideCount() - 1, index);
    if (index == d->state->centerSlide.slideIndex)
        return;
    loadVisibleSlides();
    d->animator->start(index);
}

void PictureFlow::render()
{
    d->renderer->dirty = true;
    if (d->listMode && d->listView) {
        qCDebug(lcPictureFlow) << "Allocating new image model";
        // The model tells the view nothing about single changes, so each render builds a new one.
        // setModel creates a new selection model and deletes neither old object; both go only
        // after the view has let go of them. The selection is lost with them.
        QItemSelectionModel *oldSelection = d->listView->selectionModel();
        QAbstractItemModel *oldModel = d->listView->model();
        auto *model = new CoverFlowModel(d->listView);
        model->setSlides(&d->state->slideImages, d->state->slideWidth, d->state->slideHeight);
        d->listView->setModel(model);
        delete oldSelection;
        delete oldModel;
    }
    update();
}

void PictureFlow::triggerRender()
{
    d->triggerTimer.start();
}

void PictureFlow::slot_listSelChanged(const QItemSelection &selected)
{
    if (selected.isEmpty())
        return;
    // Only the first selected row is reported.
    const QModelIndexList indexes = selected.indexes();
    if (!indexes.isEmpty())
        emit centerIndexChanged(indexes.first().row());
}

void PictureFlow::slot_listDoubleClicked(const QModelIndex &index)
{
    if (index.isValid() && index.row() >= 0)
        emit centerIndexActivated(index.row());
}

void PictureFlow::slot_customContextMenuRequested(const QPoint &)
{
    if (!d->listView)
        return;
    const QModelIndex current = d->listView->currentIndex();
    if (current.isValid())
        emit centerIndexContextMenu(current.row());
}

void PictureFlow::slot_Finished(const QHttpExt::httpInfo *info)
{
    // Ids not in the map belong to slides that were removed, refused for size or given a newer
    // address.
    if (!info || !d->pending.contains(info->id))
        return;
    qCDebug(lcPictureFlow) << "PictureFlow::slot_Finished url: " << info->url;
    ImageInfo *slide = d->pending.take(info->id);

    auto paintText = [this, slide](const QString &text) {
        if (slide->picture.isNull()) {
            // Nothing to write on yet: a slide-sized plain picture.
            QPixmap plain(qMax(1, d->state->slideWidth), qMax(1, d->state->slideHeight));
            plain.fill(QColor(d->state->backgroundColor));
            slide->picture = plain;
        }
        // The message is drawn onto the slide's own picture, so it appears in the row and in the
        // list alike.
        QPainter painter(&slide->picture);
        painter.setPen(Qt::white);
        painter.setFont(font());
        painter.drawText(slide->picture.rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere, text);
    };

    if (info->error) {
        qCDebug(lcPictureFlow) << "PictureFlow::slot_Finished http error - " << info->errorText;
        paintText(info->errorText);
    } else if (info->data.size() > d->maxBytes) {
        paintText(tr("Image too large"));
    } else {
        QPixmap picture;
        if (QT_EXT::loadOutsidePixmap(picture, info->data)) {
            slide->picture = picture;
            qCDebug(lcPictureFlow) << "PictureFlow::slot_Finished pixmap loaded with size " << info->data.size();
        } else {
            qCDebug(lcPictureFlow) << "PictureFlow::slot_Finished pixmap failed to load";
        }
    }
    // The slide may have moved since the request, so its present index is looked up for the cache.
    const int index = d->state->slideImages.indexOf(slide);
    if (index >= 0)
        d->renderer->invalidateSlide(index);
    triggerRender();
}

// The progress figures do not say which request they belong to, so all pending ones are examined.
void PictureFlow::slot_readProgress(qint64, qint64)
{
    // A picture larger than the limit is refused as it arrives: its slide
    // says so and nothing more of it is read.
    QList<QPair<int, QNetworkReply *>> refused;
    for (auto it = d->pending.constBegin(); it != d->pending.constEnd(); ++it) {
        QNetworkReply *reply = d->http.runningReply(it.key());
        if (!reply)
            continue;
        // Without the header this is 0, and the bytes already waiting decide alone.
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (reply->bytesAvailable() > d->maxBytes || announced > d->maxBytes)
            refused.append({it.key(), reply});
    }
    for (const auto &entry : qAsConst(refused)) {
        // Taken out before the abort, whose finished signal would otherwise lead slot_Finished to
        // write an error over the message. Collecting first also keeps the map unchanged while it
        // is walked.
        ImageInfo *slide = d->pending.take(entry.first);
        qCDebug(lcPictureFlow) << "PictureFlow: refused" << slide->url << "- more than" << d->maxBytes << "bytes";
        if (slide->picture.isNull()) {
            QPixmap plain(qMax(1, d->state->slideWidth), qMax(1, d->state->slideHeight));
            plain.fill(QColor(d->state->backgroundColor));
            slide->picture = plain;
        }
        {
            // The braces end the painter here, before the picture is used elsewhere.
            QPainter painter(&slide->picture);
            painter.setPen(Qt::white);
            painter.setFont(font());
            painter.drawText(slide->picture.rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere,
                             tr("Image too large"));
        }
        const int index = d->state->slideImages.indexOf(slide);
        if (index >= 0)
            d->renderer->invalidateSlide(index);
        entry.second->abort();
    }
    if (!refused.isEmpty())
        triggerRender();
}

void PictureFlow::slot_cacheTimeout()
{
    // The first timeout after a move only clears the flag; the surfaces go at the next one without
    // a move in between, so they survive a full interval of rest.
    if (d->navigated)
        d->navigated = false;
    else
        clearCache();
}

void PictureFlow::updateAnimation()
{
    // A slide crossing takes several ticks, so the index is compared and the signal sent only on
    // the tick that changes it.
    const int old = centerIndex();
    d->animator->update();
    triggerRender();
    if (centerIndex() != old)
        emit centerIndexChanged(centerIndex());
}

// A hook that does nothing here; a subclass may fill in the picture of the slide it is given, and
// surface() checks afterwards that the slide is still in the list.
void PictureFlow::slideNeeded(int, const QVariant &, ImageInfo *)
{
}

QRect PictureFlow::centerRect() const
{
    const int left = (width() - d->state->slideWidth) / 2;
    const int top = (height() - d->state->slideHeight) / 2;
    return QRect(left, top, d->state->slideWidth + 1, d->state->slideHeight + 1);
}

void PictureFlow::keyPressEvent(QKeyEvent *event)
{
    qCDebug(lcPictureFlow) << "PictureFlow::keyPressEvent";
    if (d->listMode) {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && d->listView
            && d->listView->currentIndex().isValid()) {
            emit centerIndexActivated(d->listView->currentIndex().row());
            event->accept();
            return;
        }
        QWidget::keyPressEvent(event);
        return;
    }

    // Ctrl must be the only modifier for a jump of ten; with others held as well the key moves by
    // one. showSlide keeps the index in range.
    const bool ctrlOnly = event->modifiers() == Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Left:
        if (ctrlOnly)
            showSlide(centerIndex() - 10);
        else
            showPrevious();
        event->accept();
        return;
    case Qt::Key_Right:
        if (ctrlOnly)
            showSlide(centerIndex() + 10);
        else
            showNext();
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (centerIndex() >= 0) {
            emit centerIndexActivated(centerIndex());
            event->accept();
        }
        return;
    default:
        break;
    }

    const QString key = event->text();
    if (key.isEmpty())
        return;
    // The search begins at the first slide each time, so of several captions with the same initial
    // the first one is shown.
    for (int i = 0; i < slideCount(); ++i) {
        const QString &caption = d->state->slideImages.at(i)->caption;
        if (!caption.isEmpty() && QString(caption.at(0).toLower()) == key) {
            showSlide(i);
            break;
        }
    }
}

void PictureFlow::mousePressEvent(QMouseEvent *event)
{
    if (!d->listMode) {
        const QRect centre = centerRect();
        // Beside the centre slide any button moves the row towards the side clicked; on it the
        // left button activates and the right one asks for a menu.
        if (!centre.contains(event->pos())) {
            if (event->x() > width() / 2)
                showNext();
            else
                showPrevious();
        } else if (event->button() == Qt::LeftButton) {
            emit centerIndexActivated(centerIndex());
        } else if (event->button() == Qt::RightButton) {
            emit centerIndexContextMenu(centerIndex());
        }
    }
    QWidget::mousePressEvent(event);
}

void PictureFlow::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!d->listMode && centerRect().contains(event->pos()))
        emit centerIndexDoubleClick(centerIndex());
    QWidget::mouseDoubleClickEvent(event);
}

void PictureFlow::wheelEvent(QWheelEvent *event)
{
    const QPoint delta = event->angleDelta();
    // The horizontal delta counts only when the vertical one is zero, as with a sideways wheel.
    const int value = delta.y() != 0 ? delta.y() : delta.x();
    if (value > 0)
        showNext();
    else
        showPrevious();
    event->accept();
}

void PictureFlow::paintEvent(QPaintEvent *event)
{
    if (d->listMode) {
        // The list view covers the widget in this mode and paints itself.
        QWidget::paintEvent(event);
        return;
    }
    d->renderer->paint();
}

void PictureFlow::resizeEvent(QResizeEvent *event)
{
    if (d->listMode) {
        if (d->listView)
            d->listView->resize(event->size());
    } else {
        const int h = event->size().height();
        // The division drops its remainder, so the side shrinks in steps: a height of 300 gives
        // 300 - 3 * 44 = 168, while 269 gives 181 and 270 gives 138.
        const int side = h - (h / 90) * 44;
        setSlideSize(QSize(side, side));
    }
    QWidget::resizeEvent(event);
}

// ---------------------------------------------------------------- list model

CoverFlowModel::CoverFlowModel(QObject *parent) : QAbstractItemModel(parent)
{
}

void CoverFlowModel::setSlides(const QVector<ImageInfo *> *slides, int width, int height)
{
    beginResetModel();
    // The model borrows the view's list and never deletes from it. Announcing a reset makes an
    // attached view forget indexes into the earlier list.
    m_slides = slides;
    m_decorationSize = QSize(width, height);
    endResetModel();
}

QModelIndex CoverFlowModel::index(int row, int column, const QModelIndex &) const
{
    // No range check is made here; data() tests the row against the list before using it.
    return createIndex(row, column);
}

QModelIndex CoverFlowModel::parent(const QModelIndex &) const
{
    return QModelIndex();
}

int CoverFlowModel::rowCount(const QModelIndex &) const
{
    if (!m_slides)
        return 0;
    qCDebug(lcPictureFlow) << "CoverFlowModel::rowCount: " << m_slides->count();
    return m_slides->count();
}

int CoverFlowModel::columnCount(const QModelIndex &) const
{
    return m_columnCount;
}

QVariant CoverFlowModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_slides || index.row() < 0 || index.row() >= m_slides->count())
        return QVariant();
    const ImageInfo *info = m_slides->at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::ToolTipRole:
        return info->caption;
    case Qt::DecorationRole:
        if (info->picture.isNull() || !m_decorationSize.isValid())
            return QVariant();
        // Scaled anew at each request, to the slide size the model was given when it was built.
        return info->picture.scaled(m_decorationSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    default:
        return QVariant();
    }
}

bool CoverFlowModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    return QAbstractItemModel::setData(index, value, role);
}

Qt::ItemFlags CoverFlowModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

} // namespace QT_EXT

// ---------------------------------------------------------------- list view

PictureListView::PictureListView(QWidget *parent) : QListView(parent)
{
}

void PictureListView::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    // The base class updates the view first, so receivers of the signal see the new selection
    // already in place.
    QListView::selectionChanged(selected, deselected);
    emit signal_selChanged(selected);
}
