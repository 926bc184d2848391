/*
 * Arranges the panes of a page by hand, in pixels, without a Qt layout. Each pane setter hides the
 * pane it replaces, stores the new one with its size and then runs layoutPanes(), which a resize
 * runs too, so the geometry comes from one place. Once createSplitter() has made a splitter, that
 * becomes the main pane and the pane getters answer from its children by position. Its state is
 * restored in setSplitterSizes() and saved in the destructor.
 */
#include "browser/treebaseframe.h"

#include "widgets/appwebbrowser.h"
#include "settings/appsettings.h"
#include "widgets/panelheader.h"

#include <QEvent>
#include <QSplitter>

TreeBaseFrame::TreeBaseFrame(QWidget *parent, bool withHeader)
    : QFrame(parent)
{
    if (withHeader)
        headerBar = new PanelHeader(this);
}

TreeBaseFrame::~TreeBaseFrame()
{
    // The splitter is a child widget that the base class deletes later, so its state can still be
    // read here.
    if (splitterWidget)
        AppSettings::instance().SaveDockState(splitterWidget);
}

void TreeBaseFrame::initPanel()
{
    // The program's web view reports its page's status messages and hovered
    // links itself once asked to.
    for (QWidget *pane : {mainPane.data(), rightPane.data()}) {
        // A null pane or one of another kind fails the cast and is skipped. With a splitter as
        // main pane its children are not looked at.
        if (auto *view = qobject_cast<AppWebBrowser *>(pane))
            view->enableStatusMessages();
    }
    initialized = true;
}

// ---- the header bar -----------------------------------------------------------

void TreeBaseFrame::setHeaderText(const QString &text)
{
    if (headerBar)
        headerBar->setText(text);
}

QString TreeBaseFrame::headerText() const
{
    return headerBar ? headerBar->text() : QString();
}

void TreeBaseFrame::setHeaderToolTip(const QString &text)
{
    if (headerBar)
        headerBar->setToolTip(text);
}

// ---- panes --------------------------------------------------------------------

QList<QWidget *> TreeBaseFrame::contentWidgetList() const
{
    QList<QWidget *> list;
    for (const QPointer<QWidget> &widget : contentWidgets)
        list.append(widget.data());
    return list;
}

void TreeBaseFrame::setMainWidget(QWidget *widget)
{
    if (mainPane && mainPane != widget)
        mainPane->hide();
    // A widget set a second time is not listed twice. A former main pane stays in the list, so it
    // already has the current size when it is set again.
    if (widget && !contentWidgets.contains(widget))
        contentWidgets.append(widget);
    mainPane = widget;
    if (!widget) {
        layoutPanes();
        return;
    }
    if (topPane)
        setTabOrder(topPane, widget);
    layoutPanes();
    widget->setFocus();
    widget->show();
}

void TreeBaseFrame::setTopWidget(QWidget *widget, int height)
{
    if (topPane && topPane != widget)
        topPane->hide();
    topPane = widget;
    // Zero means that no height was given, so the earlier one stays.
    if (height != 0)
        topHeightValue = height;
    if (widget) {
        widget->show();
        if (mainPane)
            setTabOrder(widget, mainPane);
    }
    layoutPanes();
}

void TreeBaseFrame::setLeftWidget(QWidget *widget, int width)
{
    if (leftPane && leftPane != widget)
        leftPane->hide();
    leftPane = widget;
    if (width != 0)
        leftWidth = width;
    if (widget)
        widget->show();
    layoutPanes();
}

void TreeBaseFrame::setRightWidget(QWidget *widget, int width)
{
    if (rightPane && rightPane != widget)
        rightPane->hide();
    rightPane = widget;
    if (width != 0)
        rightWidth = width;
    if (widget)
        widget->show();
    layoutPanes();
}

void TreeBaseFrame::setBottomWidget(QWidget *widget, int height)
{
    if (bottomPane && bottomPane != widget)
        bottomPane->hide();
    bottomPane = widget;
    if (height != 0)
        bottomHeight = height;
    if (widget)
        widget->show();
    layoutPanes();
}

QWidget *TreeBaseFrame::mainWidget() const
{
    // The main pane is the second child. With fewer than two children the answer is mainPane,
    // which is the splitter itself unless another widget has been set since.
    if (splitterWidget && (splitterWidget->count() == 2 || splitterWidget->count() == 3))
        return splitterWidget->widget(1);
    return mainPane;
}

QWidget *TreeBaseFrame::leftWidget() const
{
    if (splitterWidget)
        return splitterWidget->widget(0);
    return leftPane;
}

QWidget *TreeBaseFrame::rightWidget() const
{
    if (splitterWidget) {
        if (splitterWidget->count() == 3)
            return splitterWidget->widget(2);
        // Of two children the second is both the main and the right pane, so mainWidget() gives
        // the same widget.
        if (splitterWidget->count() == 2)
            return splitterWidget->widget(1);
    }
    return rightPane;
}

QWidget *TreeBaseFrame::bottomWidget() const
{
    if (splitterWidget) {
        if (splitterWidget->count() == 3)
            return splitterWidget->widget(2);
        if (splitterWidget->count() == 2)
            return splitterWidget->widget(1);
    }
    return bottomPane;
}

QWidget *TreeBaseFrame::topWidget() const
{
    if (splitterWidget)
        return splitterWidget->widget(0);
    return topPane;
}

void TreeBaseFrame::createSplitter(const QString &objectName, Qt::Orientation orientation)
{
    // A second call changes nothing, neither the name nor the orientation.
    if (splitterWidget)
        return;
    splitterWidget = new QSplitter(orientation, this);
    splitterWidget->setObjectName(objectName);
    splitterWidget->setHandleWidth(2);
    setMainWidget(splitterWidget);
}

void TreeBaseFrame::setSplitterSizes(const QList<int> &sizes)
{
    if (!splitterWidget)
        return;
    splitterWidget->setSizes(sizes);
    // This comes after setSizes(), so that a stored state overrides the defaults just set.
    AppSettings::instance().RestoreDockState(splitterWidget);
}

// ---- layout ------------------------------------------------------------------------

void TreeBaseFrame::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    layoutPanes();
}

// Rectangles with inclusive edges, in the frame's coordinates.
void TreeBaseFrame::layoutPanes()
{
    const int w = width();
    const int h = height();
    int y = 0;
    if (headerBar) {
        // Inclusive edges make the bar one pixel higher than headerHeight: at 17 it covers rows 0
        // to 17, and y becomes 18.
        headerBar->setGeometry(QRect(QPoint(0, 0), QPoint(w - 1, headerHeight)));
        y = headerHeight + 1;
    }
    if (topPane) {
        const int top = headerBar ? headerHeight : 0;
        topPane->setGeometry(QRect(QPoint(0, top), QPoint(w - 1, top + topHeightValue)));
        y += topHeightValue + 1;
    }

    // The defaults are worked out on the working sizes only, so they follow
    // the frame's size on every layout.
    int l = leftWidth;
    int r = rightWidth;
    int b = bottomHeight;
    QRect content;
    // Sizes left at zero are worked out for the first live widget. Later ones find them set and so
    // get the same rectangle.
    for (const QPointer<QWidget> &widget : qAsConst(contentWidgets)) {
        if (!widget)
            continue;
        content = QRect(QPoint(0, y), QPoint(w, h - 1));
        if (leftPane) {
            if (l == 0)
                l = 100;
            content.setLeft(l + Spacing);
        }
        if (rightPane) {
            // In a frame 800 wide without a left pane the content is 801 wide, so r is 400. The
            // content then ends at 398 and the right pane starts at 401.
            if (r == 0)
                r = content.width() / 2;
            content.setRight(content.right() - r - Spacing);
        }
        if (bottomPane) {
            // For a content area of rows 0 to 599, b becomes 300: the content ends at row 299 and
            // the bottom pane covers rows 301 to 599.
            if (b == 0)
                b = content.height() / 2;
            content.setBottom(content.bottom() - b);
        }
        widget->setGeometry(content);
    }
    if (leftPane)
        leftPane->setGeometry(QRect(QPoint(0, y), QPoint(l, h - 1)));
    if (rightPane)
        rightPane->setGeometry(QRect(QPoint(w + 1 - r, y), QPoint(w - 1, h - 1)));
    if (bottomPane)
        bottomPane->setGeometry(QRect(QPoint(content.left(), content.bottom() + Spacing),
                                      QPoint(content.right(), h - 1)));
}

void TreeBaseFrame::focusInEvent(QFocusEvent *event)
{
    QFrame::focusInEvent(event);
    // Asking mainWidget() instead of mainPane sends the focus into the splitter's second child,
    // not to the splitter.
    if (QWidget *pane = mainWidget())
        pane->setFocus();
}

void TreeBaseFrame::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        for (QWidget *pane : {topPane.data(), mainPane.data(), rightPane.data()}) {
            if (pane)
                pane->setFont(font());
        }
    }
}
