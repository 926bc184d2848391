#pragma once

#include <QPoint>
#include <QString>
#include <QWebElement>

class QUrl;
class QWebPage;
class QWebView;

// What every web view of the programs does the same way: text zoom by wheel
// steps, the reduced context menu, scripts and look-ups in the page's
// current frame, and addresses made fit for the debug log.
namespace QT_EXT {

// The smallest text size multiplier the wheel zoom leaves.
constexpr double MinimumTextSizeMultiplier = 0.3;

// Wheel steps of a wheel delta: (delta / 8) / 15, both rounding toward zero,
// so one notch of 120 units is one step and 60 units none.
int wheelZoomSteps(int angleDelta);
// Grows the view's text size multiplier by 0.1 a step (shrinks it for
// negative steps), never below MinimumTextSizeMultiplier.
void zoomTextBySteps(QWebView *view, int steps);

// The page's context menu cut down to Copy, Copy Image, Paste, Reload,
// Back and Forward, each after a separator, shown at globalPos through the
// menu runner; false (nothing shown) when the view has no page.
bool showReducedContextMenu(QWebView *view, const QPoint &globalPos);

// The document element of the page's current frame; a null element without
// page or frame.
QWebElement currentDocumentElement(QWebPage *page);
// Runs the script in the page's current frame and drops its result; false
// when there is no page, no frame or no document.
bool runScriptInCurrentFrame(QWebPage *page, const QString &script);
// Takes the keyboard focus off the focused link of the current frame and
// gives it to the frame; nothing without page or frame.
void blurFocusedLink(QWebPage *page);

// The address without user info, query and fragment: what may go to the
// debug log (a query may carry keys).
QString urlForLog(const QUrl &url);

// Whether a link that leaves the program may go to the desktop's browser:
// web and mail addresses only (never files, scripts or other programs'
// schemes).
bool opensInDesktopBrowser(const QUrl &url);

} // namespace QT_EXT
