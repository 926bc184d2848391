/*
 * Draws a list of saved texts as a row of rich text links and keeps it in the settings. loadTags()
 * fills m_tags from the settings and rebuild() turns it into HTML; addTag() and configure() change
 * the list and rebuild the label. linkTo() and linkTarget() are each other's reverse, so an owner
 * can get the tag back from a clicked link. The object name is both the settings key and a part of
 * each link, so it has to be set before loadTags().
 */
#include "widgets/tagslabel.h"

#include "core/mainwindowpointer.h"
#include "formatting.h"
#include "menurunner.h"
#include "widgets/tagslabeldlg.h"

#include <QCursor>
#include <QMenu>
#include <QPixmap>
#include <QScrollBar>
#include <QSettings>
#include <QUrl>
#include <QWheelEvent>

namespace {

// White, light steel blue while the label has the focus.
const char *const kLabelSheet = "%1 {\n     border: 1px black;\n     border-radius: 4px;\n     padding: 0 2px;\n"
                                "     background: white;\t}\n%1:focus { background: lightsteelblue; }";
const char *const kScrollSheet = "QWidget {\n     border: 0px black;\n     border-radius: 4px;\n     padding: 2 2px;\n"
                                 "     background: white;\t}\nQWidget:focus { background: lightsteelblue; }";

} // namespace

// The arrow picture lives in the library's resources.
static void initTagsLabelPictures()
{
    Q_INIT_RESOURCE(search_icons);
}

TagsLabel::TagsLabel(QWidget *parent)
    : QLabel(parent)
{
    initTagsLabelPictures();
    setStyleSheet(QString::fromLatin1(kLabelSheet).arg(QStringLiteral("QLabel")));
    // The owner handles the links.
    setOpenExternalLinks(false);
    // The keyboard flag also gives the label a strong focus policy; without it the label would not
    // take the focus and the sheet's :focus colour would not show.
    setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    setMinimumHeight(20);
    setMaximumHeight(22);
    setWordWrap(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &TagsLabel::slot_customContextMenuRequested);
}

// Tags that addTag() put in are written here at the latest, as addTag() itself does not save.
TagsLabel::~TagsLabel()
{
    if (!objectName().isEmpty())
        saveTags();
}

QString TagsLabel::linkBase()
{
    return QStringLiteral("http://tags.ondavia/");
}

QString TagsLabel::linkTarget(const QString &link)
{
    if (!link.startsWith(linkBase()))
        return QString();
    // The first "_" after the base ends the object name, which therefore must hold none; later
    // ones belong to the tag. For a label named "artists", "artists_AC%2FDC" after the base gives
    // "AC/DC".
    const int sep = link.indexOf(QLatin1Char('_'), linkBase().size());
    if (sep < 0)
        return QString();
    return QUrl::fromPercentEncoding(link.mid(sep + 1).toUtf8());
}

QString TagsLabel::linkTo(const QString &target) const
{
    // The tag is percent-encoded: it can hold neither markup nor a break of
    // the link, and linkTarget() gives it back as typed.
    return linkBase() + objectName() + QLatin1Char('_') + QString::fromLatin1(QUrl::toPercentEncoding(target));
}

void TagsLabel::loadTags()
{
    if (!objectName().isEmpty()) {
        QSettings settings;
        if (settings.contains(objectName()))
            readSearchHistory(settings.value(objectName()).toString(), m_tags);
    }
    rebuild();
}

void TagsLabel::saveTags()
{
    if (objectName().isEmpty())
        return;
    QSettings settings;
    settings.setValue(objectName(), writeSearchHistory(m_tags, m_maxTags));
}

void TagsLabel::addTag(const QString &text)
{
    if (text.isEmpty() || findSearchHistory(m_tags, text))
        return;
    auto entry = SearchHistoryPtr::create();
    entry->setText(text);
    entry->touch();
    m_tags.append(entry);
    rebuild();
}

// The empty list is saved at once. clear() empties the label's text, the arrow link included,
// until the next rebuild().
void TagsLabel::clearTags()
{
    m_tags.clear();
    saveTags();
    clear();
}

void TagsLabel::setTagsHtml(const SavedSearchList &list, const QString &tooltip, bool withTooltip)
{
    QString html = QStringLiteral("<table><tr>");
    const QString arrow = QT_EXT::imageToHtml(QPixmap(QStringLiteral(":/Vantrelo/Resources/bullet_arrow_down.png")));
    html += QStringLiteral("<td><a href=\"%1\">%2</a></td>").arg(linkTo(QStringLiteral("menu")), arrow);
    // Sorting a copy leaves the order of the caller's list alone, which is m_tags when rebuild()
    // calls.
    SavedSearchList sorted = list;
    sortSearchHistory(sorted);
    for (const SearchHistoryPtr &entry : qAsConst(sorted)) {
        if (!entry || entry->text().isEmpty())
            continue;
        // Both texts go in by one arg() call. In a chain of two, the "%2" inside a link such as
        // "AC%2FDC" would be taken for the place of the second text.
        html += QStringLiteral("<td valign=\"top\"><a href=\"%1\">%2</a></td>")
                    .arg(linkTo(entry->text()).toHtmlEscaped(), entry->text().toHtmlEscaped());
    }
    html += QStringLiteral("</tr></table>");
    setText(html);
    if (withTooltip) {
        QString tip = tooltip;
        if (!tip.isEmpty())
            tip += QStringLiteral("<br>");
        tip += QStringLiteral("<b>%1</b>").arg(tr("Right click to configure"));
        setToolTip(tip);
    }
}

void TagsLabel::rebuild()
{
    setTagsHtml(m_tags, QString(), true);
}

void TagsLabel::slot_customContextMenuRequested(const QPoint &)
{
    if (m_menuEnabled)
        showMenu();
}

void TagsLabel::showMenu()
{
    QMenu menu(this);
    QAction *clearAction = menu.addAction(tr("Clear"));
    menu.addSeparator();
    QAction *configureAction = menu.addAction(QStringLiteral("%1...").arg(tr("Configure")));
    menu.addSeparator();
    SavedSearchList sorted = m_tags;
    sortSearchHistory(sorted);
    for (const SearchHistoryPtr &entry : qAsConst(sorted)) {
        if (!entry || entry->text().isEmpty())
            continue;
        QString shown = entry->text();
        // A menu reads "&" as the mark of its shortcut letter.
        shown.replace(QLatin1Char('&'), QLatin1String("&&"));
        menu.addAction(shown)->setData(entry->text());
    }
    QAction *chosen = QT_EXT::execMenu(&menu, QCursor::pos());
    if (!chosen)
        return;
    // The fixed entries are told by their action, not their text, so a tag named "Clear" is still
    // reported as a tag. The text sent is the action's data: "R&B" has the menu text "R&&B" but is
    // sent as "R&B".
    if (chosen == clearAction)
        clearTags();
    else if (chosen == configureAction)
        configure();
    else
        emit signal_itemSelected(chosen->data().toString());
}

void TagsLabel::configure()
{
    SavedSearchList sorted = m_tags;
    sortSearchHistory(sorted);
    TagsLabelDlg dialog(qobject_cast<QWidget *>(mainWindowObject()));
    dialog.setTags(sorted);
    if (dialog.exec() != QDialog::Accepted)
        return;
    for (const SearchHistoryPtr &entry : dialog.removedTags()) {
        if (!removeSearchHistory(m_tags, entry))
            continue;
        // The list is saved and redrawn before the signal, so a slot that reads tags() finds the
        // entry gone already.
        saveTags();
        rebuild();
        emit signal_itemDeleted(entry->text());
    }
}

void TagsLabel::wheelEvent(QWheelEvent *event)
{
    if (!m_scrollArea) {
        event->ignore();
        return;
    }
    const int delta = event->angleDelta().y();
    QScrollBar *bar = m_scrollArea->horizontalScrollBar();
    // angleDelta() counts eighths of a degree and a usual wheel notch is 120: 120 / 8 / 15 = 1
    // lowers the bar by 20, and -240 raises it by 40. The bar itself keeps the value within its
    // range.
    bar->setValue(bar->value() - (delta / 8 / 15) * 20);
    event->accept();
}

TagsLabelScroll::TagsLabelScroll(QWidget *parent)
    : QScrollArea(parent)
{
    setStyleSheet(QString::fromLatin1(kScrollSheet));
    m_label = new TagsLabel(this);
    // Without this the label would ignore the wheel. The bars are hidden below, but setting their
    // value still scrolls the strip.
    m_label->setScrollArea(this);
    setWidget(m_label);
    setWidgetResizable(true);
    setMinimumHeight(20);
    setMaximumHeight(24);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}
