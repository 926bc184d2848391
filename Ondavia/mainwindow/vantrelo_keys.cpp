// The window's keys: its own key table (favourites by number, stop, record,
// mute, volume steps, the open streams, panels and station pop-ups), the ten
// configurable shortcuts that run its rows, the wheel with Ctrl, and the
// keys a focused tree hands on.
#include "mainwindow/vantrelo.h"
#include "logcategories.h"

#include "browser/browsercategory.h"
#include "categories/treetabsframe.h"
#include "cbass.h"
#include "streams/appstream.h"
#include "streams/eventstream.h"
#include "lineeditex.h"
#include "lineeditfilter.h"
#include "mainwindow/keyboardshortcuts.h"
#include "panels/treefavoritesframe.h"
#include "widgets/maininfopanel.h"
#include "panels/treequicksearchframe.h"
#include "presets/favoritestations.h"
#include "settings/appsettings.h"
#include "ui_vantrelo.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCursor>
#include <QDebug>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSlider>
#include <QWheelEvent>

namespace {

constexpr int WheelNotch = 120;

// F2 on an editable row of a view that edits with it opens the row's editor.
bool viewEditsWith(const QAbstractItemView *view, const QKeyEvent *key)
{
    if (!view || key->key() != Qt::Key_F2 || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    const QModelIndex current = view->currentIndex();
    return (view->editTriggers() & QAbstractItemView::EditKeyPressed) && current.isValid()
        && (current.flags() & Qt::ItemIsEditable);
}

} // namespace

void Vantrelo::setupKeys()
{
    m_shortcuts = new KeyboardShortcuts(this);
    m_shortcuts->createActions();
    // File -> Exit names its key; the key itself is the window's key table
    // (runKeyRow), which quits from every page.
    ui->actionExit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    ui->actionExit->setShortcutContext(Qt::WidgetShortcut);
    // A focused tree's type-ahead would take the keypad digits.
    qApp->installEventFilter(this);
}

void Vantrelo::keyPressEvent(QKeyEvent *event)
{
    qCDebug(lcKeys) << "Vantrelo::keyPressEvent key=" << event->key();
    if (runKeyRow(event->key(), event->modifiers())) {
        event->accept();
        return;
    }
    qCDebug(lcKeys) << "QMainWindow::keyPressEvent key=" << event->key();
    QMainWindow::keyPressEvent(event);
}

bool Vantrelo::runKeyRow(int key, Qt::KeyboardModifiers modifiers)
{
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool keypad = modifiers & Qt::KeypadModifier;

    // 1. A random station from the directory.
    if (ctrl && shift && key == Qt::Key_R) {
        playRandomStation(false);
        return true;
    }
    // 2. The now-playing panel to the other edge.
    if (ctrl && key == Qt::Key_T) {
        setMainPanelBottom(!AppSettings::instance().GetShowMainPanelBottom());
        return true;
    }
    // 3. A favourite by its number, else the favourites pop-up.
    if (key >= Qt::Key_0 && key <= Qt::Key_9 && (keypad || ctrl)) {
        const int digit = key - Qt::Key_0;
        const QSharedPointer<Preset> favorite = digit > 0 ? favoriteStations()->at(digit - 1) : nullptr;
        if (favorite)
            QCoreApplication::postEvent(this, new EventConnectPreset(*favorite, 0, false));
        else
            showFavoriteStationsPopup(QCursor::pos());
        return true;
    }
    // 4. The Ctrl keys.
    if (ctrl && runCtrlKeyRow(key))
        return true;

    // 5. The keys without Ctrl (and Ctrl with a key of no row above).
    const bool favoritesShown = m_currentCategory == uint(BrowserCategory::Favorites) && favoritesPanel();
    switch (key) {
    case Qt::Key_Backspace:
        if (ctrl && favoritesShown) {
            // The list's filter box text, applied again, and the list focused.
            if (TreeFavoritesListFrame *frame = favoritesPanel()->listFrame()) {
                if (QT_EXT::LineEditFilter *box = frame->filterBox())
                    frame->applyFilter(box->lineEdit()->text());
            }
            if (QWidget *list = favoritesPanel()->listTree())
                list->setFocus();
        }
        return true;
    case Qt::Key_Enter:
    case Qt::Key_Return:
        return favoritesShown;
    case Qt::Key_Escape:
        setWorking(false);
        if (m_treeTabsFrame)
            m_treeTabsFrame->releaseBusyCursors();
        return false;
    case Qt::Key_F3:
        // The quick search entry over the status area.
        if (m_nowPlayingPanel)
            m_nowPlayingPanel->openQuickSearch();
        return true;
    case Qt::Key_F2:
        if (ctrl)
            selectPreviousStream();
        else
            selectNextStream();
        return true;
    case Qt::Key_F5:
        if (!m_treeTabsFrame)
            return false;
        m_treeTabsFrame->refreshCurrent();
        return true;
    case Qt::Key_Space:
        slot_Pause();
        return true;
    case Qt::Key_F7:
        slot_volumeMute();
        return true;
    case Qt::Key_F8:
        stepVolumeWithin(ctrl ? -1 : -5);
        return true;
    case Qt::Key_F9:
        stepVolumeWithin(ctrl ? 1 : 5);
        return true;
    default:
        break;
    }
    return runMediaKey(key);
}

bool Vantrelo::runCtrlKeyRow(int key)
{
    switch (key) {
    case Qt::Key_S:
        stopAll(false, true);
        return true;
    case Qt::Key_P:
        togglePlay(false);
        return true;
    case Qt::Key_R:
        slot_Record();
        return true;
    case Qt::Key_M:
        slot_volumeMute();
        return true;
    case Qt::Key_L:
        toggleFavoriteLogos();
        return true;
    case Qt::Key_F:
        if (favoritesPanel())
            showPanel(BrowserCategory::Favorites);
        return true;
    case Qt::Key_H:
        showRecentStationsPopup(QCursor::pos());
        return true;
    case Qt::Key_Q:
        // It quits everywhere, as File -> Exit says and as in every desktop
        // program (asking while something records).
        slot_Quit();
        return true;
    case Qt::Key_G:
        // The favourites page switches between its list and its grid.
        if (m_currentCategory == uint(BrowserCategory::Favorites)) {
            if (TreeFavoritesFrame *panel = favoritesPanel()) {
                panel->showNextView();
                return true;
            }
        }
        return false;
    case Qt::Key_W:
        if (TreeQuickSearchFrame *panel = browsePanel()) {
            showBrowsePanel();
            panel->setCurrentList(-1);
        }
        return true;
    case Qt::Key_Z:
    case Qt::Key_Less:
        panelBack();
        return true;
    case Qt::Key_Left:
    case Qt::Key_Up:
        selectPreviousStream();
        return true;
    case Qt::Key_Right:
    case Qt::Key_Down:
        selectNextStream();
        return true;
    default:
        return false;
    }
}

void Vantrelo::keyboardShortcutTriggered(int number)
{
    const QKeySequence standsFor = KeyboardShortcuts::defaultKey(number);
    if (standsFor.isEmpty())
        return;
    const int combined = standsFor[0];
    const int key = combined & ~int(Qt::KeyboardModifierMask);
    Qt::KeyboardModifiers modifiers(combined & int(Qt::KeyboardModifierMask));
    // The small volume steps go with Ctrl held, whatever key the shortcut
    // is set to.
    modifiers |= heldModifiers() & Qt::ControlModifier;
    runKeyRow(key, modifiers);
}

void Vantrelo::stepVolumeWithin(int step)
{
    if (BASS::CBass::IsGlobalMuted())
        return;
    setVolumeChanged(qBound(0, BASS::CBass::GetVolume() + step, 100), true);
}

void Vantrelo::wheelEvent(QWheelEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        m_wheelRemainder = 0;
        QMainWindow::wheelEvent(event);
        return;
    }
    // Whole notches move the slider; what is left counts towards the next.
    m_wheelRemainder += event->angleDelta().y();
    const int steps = m_wheelRemainder / WheelNotch;
    m_wheelRemainder -= steps * WheelNotch;
    if (steps != 0 && m_sldVolume)
        m_sldVolume->setValue(m_sldVolume->value() + steps);
    event->accept();
}

bool Vantrelo::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // A text entry or a tree keeps Escape (it clears or closes); the
        // window's row runs when the key comes back unused.
        auto *key = static_cast<QKeyEvent *>(event);
        auto *widget = qobject_cast<QWidget *>(watched);
        auto *view = qobject_cast<QAbstractItemView *>(watched);
        const bool ownEscape = key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier
            && (qobject_cast<QLineEdit *>(widget) || view);
        // F2 on an editable row edits it (shortcut 1 does not take it then).
        if (widget && widget->window() == this && (ownEscape || viewEditsWith(view, key))) {
            event->accept();
            return true;
        }
        return QMainWindow::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress)
        return QMainWindow::eventFilter(watched, event);
    auto *view = qobject_cast<QAbstractItemView *>(watched);
    if (!view || view->window() != this)
        return QMainWindow::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (viewEditsWith(view, key))
        return QMainWindow::eventFilter(watched, event);
    const Qt::KeyboardModifiers modifiers = key->modifiers();
    const bool keypadDigit =
        (modifiers & Qt::KeypadModifier) && key->key() >= Qt::Key_0 && key->key() <= Qt::Key_9;
    // Only a keypad digit is taken before the view sees it: its search
    // would eat it. Ctrl and function keys go to the view first (a list's
    // own Ctrl+Z, Ctrl+C), and one it leaves comes on to the window.
    if (!keypadDigit)
        return QMainWindow::eventFilter(watched, event);
    // The window's row, when it has one, instead of the tree's search.
    if (runKeyRow(key->key(), modifiers)) {
        key->accept();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}
