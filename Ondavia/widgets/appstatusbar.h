#pragma once

#include <QStatusBar>

class QAction;
class QMenu;

// The main window's status bar. Its context menu chooses which of the
// window's status labels are shown; the choice is stored in the setting
// "StatusBarLabels" (the sum of the shown labels' bits, 0 for all) and
// announced with signal_statusLabelChanged().
class AppStatusBar : public QStatusBar
{
    Q_OBJECT

public:
    // The bits of the status labels.
    enum Label {
        TimeRemaining = 2,
        TimePlayed = 4,
        TimeRecorded = 8,
        SizeRecorded = 16,
        ScrobblingStatus = 32,
    };

    explicit AppStatusBar(QWidget *parent = nullptr);

    // Fills a menu with the five label entries, ticked from the setting.
    virtual void buildLabelMenu(QMenu *menu);
    // Runs the label menu (made the first time) at a position of the bar.
    virtual void showLabelMenu(const QPoint &pos);

    QMenu *labelMenu() const { return m_labelMenu; }
    // True when a label of that bit shows under a stored value.
    static bool isLabelShown(int labels, int bit) { return labels == 0 || (labels & bit) != 0; }

    // Makes a shown message clickable: while the bar shows exactly that
    // text, a click on the bar reports the link. Any other message ends it.
    void setMessageLink(const QString &text, const QString &link);
    // The link of the message shown now; empty when it has none.
    QString currentMessageLink() const;

signals:
    void signal_statusLabelChanged();
    void signal_messageLinkClicked(const QString &link);

public slots:
    void slot_contextMenu(QAction *action);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void slot_messageChanged(const QString &text);

    QMenu *m_labelMenu = nullptr;
    QString m_linkText;
    QString m_link;
};
