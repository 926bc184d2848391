#include "apptoolbar.h"

#include "core/mainwindowapi.h"
#include "menurunner.h"
#include "presets/preset.h"
#include "presets/stationdragdata.h"

#include <QActionEvent>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QWidgetAction>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>

namespace {

const char *const StationIdType = "text/station_id";

} // namespace

// ---- AppToolBar ---------------------------------------------------------------

MainWindowApi *AppToolBar::windowOf(const QWidget *widget)
{
    if (widget) {
        if (auto *api = dynamic_cast<MainWindowApi *>(widget->window()))
            return api;
    }
    return mainWindowApi();
}

AppToolBar::AppToolBar(QWidget *parent)
    : QT_EXT::ToolBarBase(parent)
{
}

void AppToolBar::showContextMenu(const QPoint &globalPos)
{
    runToolbarMenu(this, globalPos);
}

void AppToolBar::runToolbarMenu(QWidget *parent, const QPoint &globalPos)
{
    MainWindowApi *window = windowOf(parent);
    if (!window)
        return;
    QMenu menu(parent);
    const QList<QToolBar *> bars = window->toolBars();
    for (QToolBar *bar : bars) {
        if (!bar)
            continue;
        QAction *entry = menu.addAction(bar->windowTitle());
        entry->setCheckable(true);
        entry->setChecked(bar->isVisible());
        entry->setData(QVariant::fromValue<qulonglong>(reinterpret_cast<quintptr>(bar)));
    }
    menu.addSeparator();
    QAction *configure = menu.addAction(QStringLiteral("%1...").arg(tr("Configure toolbars")));
    QPointer<QWidget> guard(parent);
    QAction *chosen = QT_EXT::execMenu(&menu, globalPos);
    if (!chosen || !guard)
        return;
    if (chosen == configure) {
        window->configureToolbars(nullptr);
        return;
    }
    // The toolbar of the entry, when it is still one of the window's.
    const quintptr address = quintptr(chosen->data().toULongLong());
    for (QToolBar *bar : window->toolBars()) {
        if (reinterpret_cast<quintptr>(bar) == address) {
            bar->setVisible(!bar->isVisible());
            return;
        }
    }
}

void AppToolBar::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData() && event->mimeData()->hasFormat(QLatin1String(StationIdType)))
        event->acceptProposedAction();
}

void AppToolBar::dropEvent(QDropEvent *event)
{
    // The window decides what a drop over a toolbar does.
    event->ignore();
}

// ---- AppToolBarButton ---------------------------------------------------------

AppToolBarButton::AppToolBarButton(QWidget *parent)
    : QToolButton(parent)
{
    setMouseTracking(true);
    connect(this, &QToolButton::pressed, this, &AppToolBarButton::slot_Pressed);
}

MainWindowApi *AppToolBarButton::mainWindow() const
{
    return AppToolBar::windowOf(this);
}

void AppToolBarButton::slot_Pressed()
{
}

void AppToolBarButton::mousePressEvent(QMouseEvent *event)
{
    m_moveCount = 0;
    // A right press opens the menu: its release (when the menu leaves one)
    // is no click.
    m_isPressed = event->button() != Qt::RightButton;
    if (event->button() == Qt::RightButton) {
        if (m_preset) {
            if (MainWindowApi *window = mainWindow())
                window->showStationButtonMenu(*m_preset, event->globalPos());
        }
        return;
    }
    QToolButton::mousePressEvent(event);
}

void AppToolBarButton::mouseMoveEvent(QMouseEvent *event)
{
    if (m_isPressed) {
        ++m_moveCount;
        if (m_moveCount > 2) {
            slot_startDrag();
            m_moveCount = 0;
        }
    }
    QToolButton::mouseMoveEvent(event);
}

void AppToolBarButton::mouseReleaseEvent(QMouseEvent *event)
{
    // A release that ends a drag (or has no press before it) plays nothing.
    if (m_isPressed && m_moveCount < 2 && m_preset) {
        // The record is held while the click is carried out: playing may
        // rebuild the toolbar.
        const QSharedPointer<Preset> preset = m_preset;
        if (MainWindowApi *window = mainWindow())
            window->playToolbarPreset(*preset);
    }
    m_isPressed = false;
    m_moveCount = 0;
    QToolButton::mouseReleaseEvent(event);
}

void AppToolBarButton::slot_startDrag()
{
    if (!m_preset)
        return;
    auto *drag = new QDrag(this);
    auto *data = new QMimeData;
    data->setData(QLatin1String(StationIdType), StationDragData::encodeButton(m_preset->stationId()));
    drag->setMimeData(data);
    if (!icon().isNull())
        drag->setPixmap(icon().pixmap(iconSize()));
    // A drag ends with the button released.
    m_isPressed = false;
    setDown(false);
    const Qt::DropAction result = execDrag(drag);
    drag->deleteLater();
    // A target took the button, or the window moved it (and took this one
    // off its toolbar at once): it goes, with its action.
    if (result != Qt::IgnoreAction || !parentWidget()) {
        if (m_action)
            m_action->deleteLater();
        else
            deleteLater();
    }
}

Qt::DropAction AppToolBarButton::execDrag(QDrag *drag)
{
    return drag->exec(Qt::MoveAction);
}

// ---- the main toolbar ---------------------------------------------------------

QString ToolBarApp::twoLineLabel(const QString &text)
{
    if (text.contains(QLatin1Char('\n')))
        return text;
    const int middle = text.size() / 2;
    int best = -1;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char(' ') && (best < 0 || qAbs(i - middle) < qAbs(best - middle)))
            best = i;
    }
    if (best <= 0 || best >= text.size() - 1)
        return text;
    return text.left(best) + QLatin1Char('\n') + text.mid(best + 1);
}

namespace {

// What the action shows without a label of its own: its text without the
// "&" marks and a closing "...".
QString plainLabel(const QAction *action)
{
    QString text = action->text();
    text.remove(QLatin1Char('&'));
    if (text.endsWith(QLatin1String("...")))
        text.chop(3);
    return text.trimmed();
}

// The label an action had before the toolbar put it on two lines, and
// whether that label was the one its text gives.
const char LabelSource[] = "ondavia_toolbarLabelSource";
const char LabelFromText[] = "ondavia_toolbarLabelFromText";

} // namespace

void ToolBarApp::putLabelsOnTwoLines()
{
    m_twoLineLabels = true;
    for (QAction *action : actions())
        putOnTwoLines(action);
}

void ToolBarApp::actionEvent(QActionEvent *event)
{
    AppToolBar::actionEvent(event);
    if (m_twoLineLabels && (event->type() == QEvent::ActionAdded || event->type() == QEvent::ActionChanged))
        putOnTwoLines(event->action());
}

void ToolBarApp::putOnTwoLines(QAction *action)
{
    // Commands only: a widget (a station's button) keeps its own text.
    if (!action || qobject_cast<QWidgetAction *>(action) || action->isSeparator())
        return;
    const QString source = action->property(LabelSource).toString();
    QString label = action->iconText();
    if (!source.isEmpty() && label == twoLineLabel(source)) {
        // The toolbar's own two lines, while what they came from stands.
        if (!action->property(LabelFromText).toBool() || plainLabel(action) == source)
            return;
        // A new text (another language): its label goes on two lines.
        label = plainLabel(action);
    }
    if (label.contains(QLatin1Char('\n')))
        return;
    const QString wrapped = twoLineLabel(label);
    if (wrapped == label)
        return;
    action->setProperty(LabelFromText, label == plainLabel(action));
    action->setProperty(LabelSource, label);
    action->setIconText(wrapped);
}
