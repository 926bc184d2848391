#pragma once

#include <QFrame>
#include <QList>
#include <QPointer>

class PanelHeader;
class QSplitter;

// The frame of a browser page or side panel. It lays its panes out itself:
// an optional header bar on top, an optional top bar (a search or button
// row) under it, and the content area below: the main pane with optional
// left, right and bottom panes around it, or one splitter as the main pane.
// Every widget that has been the main pane keeps being laid out over the
// content area; only the current one is visible. A replaced pane is hidden,
// never deleted (the frame's children go with the frame).
//
// It also remembers whether its page was set up (initPanel, on the page's
// first show) and loaded, hands the focus to the main pane and keeps the
// fonts of its panes in step with its own.
class TreeBaseFrame : public QFrame
{
    Q_OBJECT
public:
    explicit TreeBaseFrame(QWidget *parent = nullptr, bool withHeader = false);
    ~TreeBaseFrame() override;

    // The lazy set-up of a page, run when the page is first shown.
    // Overrides return at once when isInitialized(), do their own set-up and
    // end with this one.
    virtual void initPanel();

    void setHeaderText(const QString &text);
    QString headerText() const;
    void setHeaderToolTip(const QString &text);
    PanelHeader *header() const { return headerBar; }
    void setHeaderHeight(int height) { headerHeight = height; }
    int headerBarHeight() const { return headerHeight; }
    void setTopHeight(int height) { topHeightValue = height; }
    int topHeight() const { return topHeightValue; }

    void setMainWidget(QWidget *widget);
    void setTopWidget(QWidget *widget, int height = 0);
    void setLeftWidget(QWidget *widget, int width = 0);
    void setRightWidget(QWidget *widget, int width = 0);
    void setBottomWidget(QWidget *widget, int height = 0);

    // With a splitter these answer from the splitter's widgets.
    QWidget *mainWidget() const;
    QWidget *leftWidget() const;
    QWidget *rightWidget() const;
    QWidget *bottomWidget() const;
    QWidget *topWidget() const;
    // Every widget that has been the main pane (gone ones as null).
    QList<QWidget *> contentWidgetList() const;

    // Makes the frame's splitter (once) and makes it the main pane; the
    // owner adds the panes to it.
    void createSplitter(const QString &objectName, Qt::Orientation orientation);
    // The sizes are defaults: a state saved under the splitter's name wins.
    void setSplitterSizes(const QList<int> &sizes);
    QSplitter *splitter() const { return splitterWidget; }

    void setLoaded(bool on = true) { loaded = on; }
    bool isLoaded() const { return loaded; }
    void setInitialized(bool on = true) { initialized = on; }
    bool isInitialized() const { return initialized; }

    static constexpr int Spacing = 2;

protected:
    void focusInEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

    // The layout of resizeEvent, also run when a pane changes.
    virtual void layoutPanes();

private:
    bool loaded = false;
    bool initialized = false;
    QSplitter *splitterWidget = nullptr;
    // Panes deleted by their owners read as null.
    QList<QPointer<QWidget>> contentWidgets;
    QPointer<QWidget> mainPane;
    QPointer<QWidget> leftPane;
    QPointer<QWidget> rightPane;
    QPointer<QWidget> topPane;
    QPointer<QWidget> bottomPane;
    PanelHeader *headerBar = nullptr;
    int headerHeight = 17;
    int bottomHeight = 0;
    int topHeightValue = 48;
    int rightWidth = 0;
    int leftWidth = 0;
};
