#pragma once

#include "qhttpext.h"

#include <QAbstractItemModel>
#include <QCache>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QItemSelection>
#include <QListView>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <QVector>
#include <QWidget>

class PictureListView;

namespace QT_EXT {

// Fixed-point helpers of the cover flow: 10 fractional bits (1.0 = 1024),
// angles in 1/1024 of a full turn.
namespace PictureFlowMath {
int fixedSin(int angle);
int fixedCos(int angle);
qint64 fixedMul(qint64 a, qint64 b);
// 0 when d is 0: callers that cannot draw with it check d first.
qint64 fixedDiv(qint64 n, qint64 d);
} // namespace PictureFlowMath

// One slide: its picture, caption, the address it is loaded from and the
// owner's value.
struct ImageInfo
{
    QPixmap picture;
    QString caption;
    QString url;
    bool requested = false;
    QVariant userData;
};

// One drawn position: the slide shown there, its turn, its place on the
// floor plane (cx sideways, cy depth; fixed point) and its opacity 0..256.
struct SlideInfo
{
    int slideIndex = 0;
    int angle = 0;
    int cx = 0;
    int cy = 0;
    int blend = 256;
};

class PictureFlowState
{
public:
    PictureFlowState();
    ~PictureFlowState();

    // The geometry for the slide size, and the drawn positions around the
    // centre index.
    void reposition();
    void reset();

    QRgb backgroundColor = 0;
    QRgb captionColor = 0xffffffff;
    int slideWidth = 150;
    int slideHeight = 200;
    int reflectionEffect = 1;

    QVector<ImageInfo *> slideImages;

    int angle = 0;
    int spacing = 0;
    int offsetX = 0;
    int offsetY = 0;

    SlideInfo centerSlide;
    QVector<SlideInfo> leftSlides;
    QVector<SlideInfo> rightSlides;
    int centerIndex = 0;

    static constexpr int SidesCount = 6;
};

class PictureFlowAnimator : public QObject
{
    Q_OBJECT
public:
    explicit PictureFlowAnimator(QObject *parent = nullptr);

    void start(int slide);
    void stop(int slide);
    void update();

    PictureFlowState *state = nullptr;
    int target = 0;
    int step = 0;
    int frame = 0;
    QTimer animateTimer;
};

class PictureFlowAbstractRenderer
{
public:
    PictureFlowAbstractRenderer() = default;
    virtual ~PictureFlowAbstractRenderer();

    virtual void init() = 0;
    virtual void paint() = 0;
    virtual bool invalidateSlide(int index) = 0;

    PictureFlowState *state = nullptr;
    bool dirty = false;
    QPixmap placeholder;
    QWidget *widget = nullptr;
};

class PictureFlow;

class PictureFlowSoftwareRenderer : public PictureFlowAbstractRenderer
{
public:
    PictureFlowSoftwareRenderer();
    ~PictureFlowSoftwareRenderer() override;

    void init() override;
    void paint() override;
    bool invalidateSlide(int index) override;

    // Fills the frame buffer with the background and draws the slides.
    void render();
    const QImage &frameBuffer() const { return buffer; }
    int cachedSurfaceCount() const { return cache.count(); }

    // The flow whose slideNeeded hook runs for slides without a picture.
    PictureFlow *flow = nullptr;

private:
    void renderSlides();
    QRect renderSlide(const SlideInfo &slide, int col1 = -1, int col2 = -1);
    QImage *surface(int slideIndex);
    QImage *prepareSurface(const QImage &picture);

    QSize size;
    QRgb bgcolor = 0;
    QRgb captionColor = 0;
    int effect = -1;
    QImage buffer;
    QVector<qint64> rays;
    QImage *blankSurface = nullptr;
    QCache<int, QImage> cache;
    QHash<int, ImageInfo *> imageHash;
};

class PictureFlowPrivate;

// A row of pictures in perspective: the centre one faces the viewer, up to
// six on each side are turned away, each with a blurred reflection; moves
// between slides are animated. Slides are pictures or web addresses, the
// latter fetched only when they come near the centre. In list mode the same
// slides are shown in an icon list instead.
class PictureFlow : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor)
    Q_PROPERTY(QSize slideSize READ slideSize WRITE setSlideSize)
    Q_PROPERTY(int slideCount READ slideCount)
    Q_PROPERTY(int centerIndex READ centerIndex WRITE setCenterIndex)

public:
    explicit PictureFlow(QWidget *parent = nullptr);
    ~PictureFlow() override;

    QColor backgroundColor() const;
    void setBackgroundColor(const QColor &c);
    QSize slideSize() const;
    void setSlideSize(QSize size);
    int slideCount() const;
    int centerIndex() const;

    QImage slide(int index) const;
    QString slideText(int index) const;
    QString slideUrl(int index) const;
    bool isSlideRequested(int index) const;

    void setDefaultPixmap(const QPixmap &picture);
    void setListMode(bool on);
    bool isListMode() const;
    PictureListView *listView() const;

    // Loads the centre slide and the ones after it, at most 10.
    void loadVisibleSlides();
    virtual bool loadSlide(int index);

    // Web pictures larger than this are refused ("Image too large").
    void setMaxImageBytes(qint64 bytes);
    qint64 maxImageBytes() const;

    // What the view is made of (tests and the benchmark look at them).
    QHttpExt *httpClient() const;
    int pendingRequestCount() const;
    PictureFlowAnimator *animator() const;
    PictureFlowSoftwareRenderer *renderer() const;
    QTimer *cacheTimer() const;

signals:
    void centerIndexChanged(int index);
    void centerIndexActivated(int index);
    void centerIndexContextMenu(int index);
    void centerIndexDoubleClick(int index);

public slots:
    void addSlide(const QImage &image, const QString &text, const QVariant &data);
    void addSlide(const QImage &image);
    void addSlide(const QPixmap &pixmap, const QString &text, const QVariant &data);
    void addSlide(const QPixmap &pixmap);
    void addSlide(const QString &url, const QString &text, const QVariant &data);
    void setText(int index, const QString &text);
    QVariant dataFromIndex(int index) const;
    int indexFromData(const QVariant &data) const;
    void getUserDataIndexes(QVector<QVariant> &list) const;
    void removeSlide(int index);
    void setSlide(int index, const QImage &image);
    void setSlide(int index, const QPixmap &pixmap);
    void setSlideUrl(int index, const QString &url);
    void setSlideUserData(int index, const QVariant &data);
    void setSlideText(int index, const QString &text);
    void setCenterIndex(int index);
    void clear();
    void clearCache();
    void showPrevious();
    void showNext();
    void showSlide(int index);
    void render();
    void triggerRender();
    void slot_listSelChanged(const QItemSelection &selected);
    void slot_listDoubleClicked(const QModelIndex &index);
    void slot_Finished(const QT_EXT::QHttpExt::httpInfo *info);
    void slot_cacheTimeout();
    void slot_customContextMenuRequested(const QPoint &pos);
    void updateAnimation();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    // A hook for subclasses: a slide without a picture is about to be drawn.
    virtual void slideNeeded(int index, const QVariant &data, ImageInfo *info);

private:
    friend class PictureFlowSoftwareRenderer;
    void slot_readProgress(qint64 received, qint64 total);
    QRect centerRect() const;
    PictureFlowPrivate *d;
};

// A flat, read-only model over a cover flow's slides: captions as text,
// pictures as icons of one size.
class CoverFlowModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit CoverFlowModel(QObject *parent = nullptr);

    void setSlides(const QVector<ImageInfo *> *slides, int width, int height);

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    const QVector<ImageInfo *> *m_slides = nullptr;
    QSize m_decorationSize;
    int m_columnCount = 1;
};

} // namespace QT_EXT

// An icon list that reports each change of its selection.
class PictureListView : public QListView
{
    Q_OBJECT
public:
    explicit PictureListView(QWidget *parent = nullptr);

signals:
    void signal_selChanged(const QItemSelection &selected);

protected:
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;
};
