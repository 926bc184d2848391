// Drawing one page of a station list: the page head with its style sheet
// and scripts, the column headers, one block per station from the row
// templates and the paging links at the end. Everything is text; the
// finished page is loaded in one call.
//
// Every text taken from a station record passes through recordText() before
// it enters the page: escaped for HTML, and with its braces written as
// character references, so a record that holds a tag's name ("{LISTEN_URL}")
// is shown as it stands and never filled in by a later replacement. Station
// and link ids enter hrefs and element ids percent-encoded, "_" included.

#include "htmlviews/treestationview.h"

#include "htmlviews/stationviewtext.h"

#include "core/mainwindowapi.h"
#include "htmlsanitizer.h"
#include "presets/preset.h"
#include "presets/presetstream.h"
#include "streams/schedulelist.h"
#include "settings/appsettings.h"
#include "settings/clangmanager.h"
#include "stringhash.h"

#include <QFile>
#include <QUrl>

#include <algorithm>
#include <vector>

// Q_INIT_RESOURCE declares a function of the global namespace, so this wrapper has to stand
// outside every namespace; inside the unnamed one below, the declared name would not be found by
// the linker.
static void initStationViewResources()
{
    Q_INIT_RESOURCE(stationview);
}

namespace {

// Counted in QChars of two bytes, so the reserved page buffer takes 1 MiB.
constexpr int PageBufferSize = 524288;
constexpr int CommentLength = 120;
constexpr int GridNameLength = 40;
constexpr int StreamTypeWebsite = 10;
// A stream whose bitrate value reaches this number is drawn without a bitrate.
constexpr int NoBitrate = 32767;

// A template of the page, read once from the compiled-in resources.
const QString &stationViewTemplate(const char *name)
{
    // The cache is keyed by the template's name as content, not by its address. The returned
    // reference points into the cache; the callers here copy or append the text at once and never
    // change it. There is no lock, so calls belong on one thread.
    static QHash<QByteArray, QString> texts;
    const QByteArray key(name);
    auto it = texts.constFind(key);
    if (it == texts.constEnd()) {
        initStationViewResources();
        QFile file(QStringLiteral(":/Vantrelo/Resources/stationview/") + QLatin1String(name));
        QString text;
        if (file.open(QIODevice::ReadOnly))
            text = QString::fromUtf8(file.readAll());
        // The files end with a line break that is no part of the template.
        while (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
        // A file that could not be opened is stored as an empty text, so it is not tried again on
        // later calls.
        it = texts.insert(key, text);
    }
    return it.value();
}

QString colourName(const QColor &colour, const char *fallback)
{
    // QColor::name() gives "#rrggbb" in lower case. The fallbacks are written the same way, which
    // lets buildPageTemplate compare the result as text.
    return colour.isValid() ? colour.name() : QString::fromLatin1(fallback);
}

// A name that is an address ("://" after its first character) is listed as
// "Custom URL".
bool isAddressName(const QString &name)
{
    return name.indexOf(QLatin1String("://")) > 0;
}

} // namespace

namespace StationViewText {

// "{" and "}" as character references: a record text never forms a tag.
QString recordText(const QString &text)
{
    // The escape has to come first: run after the braces, it would meet the "&" of "&#123;" and
    // spoil the reference. "{A}" ends as "&#123;A&#125;".
    QString escaped = BASS::escapeHtml(text);
    if (escaped.contains(QLatin1Char('{')) || escaped.contains(QLatin1Char('}'))) {
        escaped.replace(QLatin1Char('{'), QLatin1String("&#123;"));
        escaped.replace(QLatin1Char('}'), QLatin1String("&#125;"));
    }
    return escaped;
}

// Where a logo goes into an img element: a path of the local disk becomes a
// file address, anything that already names its scheme stays.
QString logoAddress(const QString &logo)
{
    if (logo.startsWith(QLatin1Char('/')))
        return QUrl::fromLocalFile(logo).toString(QUrl::FullyEncoded);
    return logo;
}

// Without a schedule list no station counts as scheduled, and the list is not asked about an empty
// id.
bool isStationScheduled(const QString &stationId)
{
    if (ScheduleList *schedules = WindowObjects::schedules())
        return !stationId.isEmpty() && schedules->isScheduled(stationId);
    return false;
}

// The result is HTML and is put into the page without recordText(), which would show its markup as
// text. It is empty when there is no schedule list.
QString stationSchedulesHtml(const QString &stationId)
{
    // The schedules' summary (the program's own HTML).
    if (ScheduleList *schedules = WindowObjects::schedules())
        return schedules->stationSchedulesHtml(stationId);
    return QString();
}

} // namespace StationViewText

using StationViewText::logoAddress;
using StationViewText::recordText;

// ---- the page ---------------------------------------------------------------

void TreeStationView::showPage(int page, bool force)
{
    // This test comes before the page number is looked at, so an empty, unfiltered list shows its
    // message whatever page is asked for. An empty filtered list goes on to the checks below.
    if (m_shownStations->isEmpty() && !isFiltered()) {
        showNothingFound();
        return;
    }
    // Read again on each call, since buildStationRow uses it to decide whether the comments of
    // favorites are hidden.
    m_showComments = AppSettings::instance().GetShowComments();
    // Pages count from 1. The force flag redraws the current page, for instance after a change of
    // settings, but does not let page 0 or a negative one through.
    if (page <= 0 || (page == currentPage() && !force))
        return;
    // A page past the last one, or one that would begin after the last
    // station (an empty filtered list), draws nothing: the page shown stays,
    // and so does its number.
    const QList<PresetPtr> &list = *m_shownStations;
    if (pageCount(stationCount()) < page)
        return;
    const int first = firstRowOfPage(page);
    if (first >= list.size())
        return;
    // The number must be set before the page is built, because buildPageEnd reads currentPage()
    // for the paging links.
    setCurrentPage(page);
    m_filterValuesCollected = false;

    QString &buffer = m_pageBuffer;
    // Only the text is dropped here; the member keeps its storage from page to page, where clear()
    // would give it up and force a new allocation.
    buffer.truncate(0);
    if (buffer.capacity() < PageBufferSize)
        buffer.reserve(PageBufferSize);
    // The page head must be finished before the first row is added. Its replacements run over the
    // whole buffer and would also fill tags such as {PLAY_IMAGE} in rows, where each station needs
    // its own value. It also sets m_logoColumnWidth, which the rows read.
    buildPageTemplate(buffer);
    setFoundCountText(QStringLiteral("%1 ").arg(stationCount()) + tr("Stations Found"));

    // The sum is made in 64 bits because a very large page size would overflow an int: 20 +
    // 2147483647 does not fit. The smaller of the two values is at most list.size(), so storing it
    // in an int is fine.
    const int end = std::min<qint64>(list.size(), qint64(first) + rowsPerPage());
    for (int index = first; index < end; ++index) {
        // Not const: drawing writes the logo and the page number back into the station.
        Preset &preset = *list.at(index);
        // A station that only opens in a browser uses up its place.
        if (!m_showBrowserOnly && preset.isBrowserOnly())
            continue;
        // Positions start at 1 on each page; buildStationRow derives the breaks between table rows
        // from them.
        buildStationRow(buffer, preset, index - first + 1);
        preset.setPage(page);
    }
    buildPageEnd(buffer);
    // Both hooks get the whole text after the table and paging links are written and before it is
    // loaded, the last point at which a subclass can still change the page.
    pageEndHook(buffer);
    pageDoneHook(buffer);
    setPageHtml(buffer);
}

// Appends the head, fills the filter link and opens the table, then replaces the remaining tags
// over everything written so far. The column headers are put in before those replacements, so tags
// they bring along are filled as well.
void TreeStationView::buildPageTemplate(QString &page)
{
    // The column is two units wider than the picture: "32" gives "34". A width that is not a
    // number counts as 0 and gives "2". Each row reads the result for {LOGO_COL_WIDTH}.
    m_logoColumnWidth = QString::number(m_logoWidth.toInt() + 2);
    buildStationMenuActions();

    page += stationViewTemplate("pagehead.html");
    buildClearFilterLink(page);
    if (m_listLayout) {
        // The {HEADER} tag only marks the place: the header row is built in a string of its own
        // and put there at once. buildPageEnd closes the table.
        page += QStringLiteral("<table class=\"stations\" border=\"0\" width=\"100%\">{HEADER}");
        QString header;
        buildColumnHeaders(header);
        replaceTag(page, "{HEADER}", header);
    } else {
        // No table row is opened here. In the grid, buildStationRow writes the row breaks and
        // buildPageEnd closes the last row.
        page += QStringLiteral("<table class=\"clsTable\" width=\"100%\">");
    }

    replaceTag(page, "{BODY_COLOR_BACK}", colourName(m_colors.theme.background, "#ffffff"));
    replaceTag(page, "{BODY_COLOR_TEXT}", colourName(m_colors.theme.foreground, "#000000"));
    replaceTag(page, "{HEADER_COLOR_BACK}", colourName(m_colors.header.background, "#e8e8e8"));
    replaceTag(page, "{HEADER_COLOR_TEXT}", colourName(m_colors.header.foreground, "#000000"));
    replaceTag(page, "{LOGO_WIDTH}", m_logoWidth);
    replaceTag(page, "{LOGO_HEIGHT}", m_logoHeight);
    replaceTag(page, "{BORDER_RADIUS}", QStringLiteral("4px"));

    QString family = font().family();
    if (family == QLatin1String("MS Shell Dlg 2"))
        family = QStringLiteral("Arial");
    // A family name goes into the style sheet as a quoted string.
    family.remove(QLatin1Char('\'')).remove(QLatin1Char('"')).remove(QLatin1Char('<'));
    // The name's own quotes are already gone, so the two added here are the only ones and the name
    // cannot end the string early.
    family = QLatin1Char('\'') + family + QLatin1Char('\'');
    // Qt returns -1 as the point size of a font that was set in pixels; such a font is written as
    // 9pt.
    int points = font().pointSize();
    if (points <= 0)
        points = 9;
    const QString size = QStringLiteral("%1pt").arg(points);
    replaceTag(page, "{BODY_FONT_FAMILY}", family);
    replaceTag(page, "{TABLE_FONT_FAMILY}", family);
    replaceTag(page, "{TABLE_PAGE_FONT_FAMILY}", family);
    replaceTag(page, "{BODY_FONT_SIZE}", size);
    replaceTag(page, "{TABLE_FONT_SIZE}", size);
    replaceTag(page, "{TABLE_PAGE_FONT_SIZE}", size);

    // These values are for the page head only. The rows use some of the same tags, but they are
    // filled station by station in buildStationRow.
    replaceTag(page, "{PLAY_IMAGE}", m_imagePlay);
    replaceTag(page, "{PLAY_OVER_IMAGE}", m_imagePlayOver);
    // Works on the text of the colour, so a background that was never set takes the fallback and
    // counts as white too. White pages get light dotted lines, others darker solid ones.
    const bool white = colourName(m_colors.theme.background, "#ffffff") == QLatin1String("#ffffff");
    replaceTag(page, "{BORDER_BOTTOM_STYLE}", white ? QStringLiteral("dotted") : QStringLiteral("solid"));
    replaceTag(page, "{BORDER_BOTTOM_COLOR}", white ? QStringLiteral("#D8D8D8") : QStringLiteral("#666666"));
    replaceTag(page, "{STATION_NAME_COLOR_TEXT}", colourName(m_colors.name.foreground, "#000000"));
    replaceTag(page, "{CLASS_LISTEN_URL}", QStringLiteral("clsPlay"));
    replaceTag(page, "{STATION_ROW_COLOR_TEXT}", colourName(m_colors.theme.foreground, "#000000"));
}

// The tag is replaced in both cases, by an empty text when no filter is set; otherwise it would
// stay visible in the page.
void TreeStationView::buildClearFilterLink(QString &page)
{
    if (!isFiltered()) {
        replaceTag(page, "{CLEAR_FILTER}", QString());
        return;
    }
    QString link = QStringLiteral(
        "<div style=\"display:inline;margin-right:8px\"><a class=\"clsFilterURL\" href=\"{CLEAR_URL}\" "
        "title=\"%1\">%2</a></div>")
                       .arg(tr("The contents are currently filtered - click here to show all stations"),
                            m_textClearFilter);
    // The command goes without an argument here, for the link that shows all stations. The header
    // cells send the same command with the number of their filter column.
    replaceTagWithLink(link, "{CLEAR_URL}", QStringLiteral("cmd11"), QString());
    replaceTag(page, "{CLEAR_FILTER}", link);
}

// The headers of subclass columns come last, after the common ones, and inside the same table row.
void TreeStationView::buildColumnHeaders(QString &header)
{
    header += QStringLiteral("<tr>");
    buildHeader(header, QStringLiteral("Logo"), SortLogo, FilterNone);
    buildHeader(header, tr("Name"), SortName, FilterName);
    buildHeader(header, tr("Genre/Tags"), SortGenre, FilterGenre);
    buildHeader(header, tr("Country"), SortCountry, FilterCountry);
    buildHeader(header, tr("ST"), SortStreamType, FilterStreamType);
    buildHeader(header, tr("BR"), SortBitrate, FilterBitrate);
    buildHeader(header, tr("MD"), SortMetadata, FilterTrackInfo);
    buildExtraColumnHeaders(header);
    header += QStringLiteral("</tr>");
}

// Builds one cell from its template, fills the cell's tags in a string of its own and only then
// appends it to the header, so the replacements never touch the cells before it.
void TreeStationView::buildHeader(QString &header, const QString &title, int sortColumn, int filterColumn)
{
    // The grid has no header row, so a call made in that layout adds nothing.
    if (!m_listLayout)
        return;
    QString cell = stationViewTemplate("headercell.html");
    // Put in first because it is a template itself: tags it contains are filled by the
    // replacements that follow.
    replaceTag(cell, "{FILTER_IMAGE_URL}", stationViewTemplate("headerfilter.html"));

    QString sortImage;
    // Column 0 stands for "cannot be sorted" and gets an empty address. Of the others, only the
    // column the list is sorted by shows an arrow: up for order 1, down for any other value.
    if (sortColumn != 0) {
        if (sortColumn == m_sortColumn) {
            sortImage = QStringLiteral("<img class=\"clsSortImage\" src=\"%1\">")
                            .arg(resourceUrl(m_sortOrder == 1 ? QStringLiteral("bullet_arrow_up.png")
                                                              : QStringLiteral("bullet_arrow_down.png")));
        }
        replaceTagWithLink(cell, "{SORT_URL}", QStringLiteral("cmd9"), QString::number(sortColumn));
    } else {
        replaceTag(cell, "{SORT_URL}", QString());
    }
    replaceTag(cell, "{SORT_IMAGE}", sortImage);

    // Both links carry the column's number, so the command knows which filter to open or clear.
    // They are filled for column 0 as well; only the filter picture is left out there.
    replaceTagWithLink(cell, "{FILTER_URL}", QStringLiteral("cmd10"), QString::number(filterColumn));
    replaceTagWithLink(cell, "{FILTER_CLEAR_URL}", QStringLiteral("cmd11"), QString::number(filterColumn));

    replaceTag(cell, "{FILTER_TEXT}",
               filterColumn != 0
                   ? QStringLiteral("<img class=\"clsFilterImage\" src=\"%1\">").arg(resourceUrl(QStringLiteral("filter.png")))
                   : QString());
    replaceTag(cell, "{FILTER_CLEAR_TEXT}", QString());

    // A translated title may hold "&" or "<". The plain title is kept for the hash below.
    const QString shownTitle = BASS::escapeHtml(title);
    // Italics mark a column whose filter is active at the moment.
    replaceTag(cell, "{SORT_TEXT}",
               isFilterColumnActive(filterColumn) ? QStringLiteral("<i>") + shownTitle + QStringLiteral("</i>")
                                                  : shownTitle);
    replaceTag(cell, "{SORT_TITLE}", sortColumn == SortLogo ? QString() : m_textSortHint);
    QString filterName;
    // The hint needs a readable name where the header has only an abbreviation: "BR" is announced
    // as "Bitrate", "ST" as "Stream Type". Other columns use their own title, already escaped.
    switch (filterColumn) {
    case FilterBitrate:
        filterName = tr("Bitrate");
        break;
    case FilterStreamType:
        filterName = tr("Stream Type");
        break;
    case FilterTrackInfo:
        filterName = tr("Metadata");
        break;
    case FilterGenre:
        filterName = tr("Genre");
        break;
    default:
        filterName = shownTitle;
        break;
    }
    replaceTag(cell, "{FILTER_TITLE}", m_textFilterHint + tr(" by ") + filterName);
    replaceTag(cell, "{FILTER_CLEAR_TITLE}", m_textClearFilter);
    replaceTag(cell, "{SORT_CLASS}", QString());
    replaceTag(cell, "{FILTER_CLASS}", QString());
    replaceTag(cell, "{FILTER_CLEAR_CLASS}", QString());
    // The id depends on the title as shown, so it differs between languages for translated
    // headers. Code that looks the element up has to hash the same translated title.
    replaceTag(cell, "{ID_HEADER_FILTER}", QStringLiteral("idHeaderFilter_%1").arg(hashAscii(title)));
    header += cell;
}

// Closes what buildPageTemplate opened. The grid also gets a block that moves the paging links
// towards the middle; it stays open around them and is closed once they are written.
void TreeStationView::buildPageEnd(QString &page)
{
    if (m_listLayout)
        page += QStringLiteral("</table>");
    else
        page += QStringLiteral("</tr></table><div style=\"position:relative;left:40%\">");
    page += m_pagingPlaceholder;
    buildPageLinks(page, pageCount(stationCount()), currentPage());
    if (!m_listLayout)
        page += QStringLiteral("</div>");
    buildCacheLink(page, QString(), QString());
    // The flag is already set while showPage still has to run its hooks and load the text, so code
    // in those hooks sees the view as loaded.
    setLoaded(true);
}

// Adds nothing here. buildPageEnd calls it after the paging links, with two empty texts.
void TreeStationView::buildCacheLink(QString &, const QString &, const QString &)
{
}

void TreeStationView::pageEndHook(QString &)
{
}

void TreeStationView::pageDoneHook(QString &)
{
}

// Called once for each row after the common tags are filled. Tags that had no value still stand in
// the row and can be replaced here.
void TreeStationView::fillRowExtras(Preset &, QString &)
{
}

// Columns of the subclasses: none here.
void TreeStationView::buildExtraColumnHeaders(QString &)
{
}

void TreeStationView::extraColumnText(const Preset &, QString &)
{
}

void TreeStationView::extraColumnValue(int, QString &)
{
}

// The cells go into the row's {EXTRA_COLUMNS}. The number comes in as 6 and ends up in {COL_SPAN},
// so whoever adds cells has to raise it to match.
void TreeStationView::buildExtraColumns(const Preset &, QString &, int &)
{
}

// Joins the first letters of both names: "abba" and "mono" give "A - M". An empty name leaves its
// part out, and two empty ones give an empty title.
QString TreeStationView::pageRangeTitle(const Preset &first, const Preset &last)
{
    // The title goes into a page link's title attribute: HTML text.
    QString title;
    const QString firstName = first.stationName();
    const QString lastName = last.stationName();
    if (!firstName.isEmpty())
        title += firstName.at(0);
    if (!lastName.isEmpty())
        title += QStringLiteral(" - ") + lastName.at(0);
    // Upper case comes before the escape; the other way round, "&amp;" would turn into "&AMP;".
    return BASS::escapeHtml(title.toUpper());
}

// ---- one station --------------------------------------------------------------

namespace {

// A tag's name as text, made once: the tables of the rows look their tags
// up by views of the row's text, without a new string for each tag found.
QStringView tagName(const char *tag)
{
    // The key is the address of the text, not its content, so tags must be string literals or
    // other texts that live as long as the program. Two addresses with equal text only make two
    // equal entries. Entries are never removed or changed, so the returned views stay valid; the
    // characters do not move when the table grows.
    static QHash<const char *, QString> names;
    auto it = names.constFind(tag);
    if (it == names.constEnd())
        it = names.insert(tag, QString::fromLatin1(tag));
    return QStringView(it.value());
}

// The values of a row's tags, put into the row in one pass over its text:
// a value is never read again for tags, and a tag without a value stays for
// fillRowExtras.
class RowTags
{
public:
    // Room for more tags than buildStationRow sets, so the table does not grow while it is filled.
    RowTags() { m_values.reserve(80); }

    // Setting a tag twice keeps the later value. An empty value still counts as a value: fill()
    // then removes the tag instead of leaving it.
    void set(const char *tag, const QString &value) { m_values.insert(tagName(tag), value); }

    // Copies the text piece by piece into a new string and looks each tag up on the way. With {X}
    // set to "{Y}", the text "a{X}b" becomes "a{Y}b", and that {Y} is not looked up again in this
    // pass.
    void fill(QString &text) const
    {
        QString out;
        out.reserve(text.size() + text.size() / 2);
        // The lookups read the characters of the text through this view, so the text must stay
        // unchanged until the swap at the end.
        const QStringView whole(text);
        int pos = 0;
        for (;;) {
            const int open = text.indexOf(QLatin1Char('{'), pos);
            if (open < 0)
                break;
            const int close = text.indexOf(QLatin1Char('}'), open + 1);
            if (close < 0)
                break;
            // Goes back to the last "{" before the "}", so a stray brace does not hide a tag. In
            // "p{x{PLAY}" the first brace is at 1, the closing one at 8 and the tag begins at 3:
            // "p{x" is copied and "{PLAY}" is looked up. The result is never before the brace
            // found first, so the copied length is not negative.
            const int next = text.lastIndexOf(QLatin1Char('{'), close);
            out += text.midRef(pos, next - pos);
            const auto it = m_values.constFind(whole.mid(next, close - next + 1));
            if (it != m_values.constEnd())
                out += it.value();
            else
                out += text.midRef(next, close - next + 1);
            pos = close + 1;
        }
        // Copies what follows the last tag, including an opening brace that is never closed.
        out += text.midRef(pos);
        text.swap(out);
    }

private:
    QHash<QStringView, QString> m_values;
};

} // namespace

// Fills the template in two passes. The first puts in fragments that contain tags themselves, the
// second fills those tags together with the template's own. One pass would not do, since RowTags
// never reads its values again.
void TreeStationView::buildStationRow(QString &page, Preset &preset, int position)
{
    const QString id = preset.stationId();
    QString row = stationViewTemplate(m_listLayout ? "stationrow.html" : "stationgrid.html");

    // Fragments that hold tags of their own go in first (one pass over the
    // row for all of them), so that the ids and pictures inside them are
    // filled with the rest.
    const bool hideComment = preset.isFavorite() && !m_showComments;
    RowTags fragments;
    fragments.set("{FAVORITES_IMAGE_HTML}",
                  QStringLiteral("<div id=\"{ID_FAVORITES_IMAGE}\" "
                                 "style=\"padding-left:4px;padding-top:1px;display:inline\">"
                                 "{STATION_FAVORITE_IMAGE}</div>"));
    // Only a favorite whose comments are switched off needs the mouse handlers, because its edit
    // links and comment are hidden until then. Other rows get an empty text.
    fragments.set("{MOUSEOVER_SHOW_COMMENT}",
                  hideComment ? QStringLiteral("onmouseover=\"mainTableMouseOver('{ID_STATION_EDIT_URLS}')\"  "
                                               "onmouseout=\"mainTableMouseOut('{ID_STATION_EDIT_URLS}')\"")
                              : QString());
    fragments.set("{MOUSEOVER_ROW}",
                  QStringLiteral("onmouseover=\"mainTableMouseOver('{ID_DIV_PLAY}')\"  "
                                 "onmouseout=\"mainTableMouseOut('{ID_DIV_PLAY}')\""));
    {
        // The link address is filled right away, while {ID_ADD_TO_FAVORITES} waits for the second
        // pass. A favorite gets the command and texts for removing it, any other station those for
        // adding it.
        QString favorites = QStringLiteral("<a href=\"{ADD_TO_FAVORITES_URL}\" id=\"{ID_ADD_TO_FAVORITES}\" "
                                           "title=\"%1\"><img src=\"%2\" class=\"clsFavImage\"></a>");
        if (preset.isFavorite()) {
            favorites = favorites.arg(m_textRemoveFavorite, m_imageNotFavorite);
            replaceTagWithLink(favorites, "{ADD_TO_FAVORITES_URL}", QStringLiteral("cmd8"), id);
        } else {
            favorites = favorites.arg(m_textAddFavorite, m_imageFavorite);
            replaceTagWithLink(favorites, "{ADD_TO_FAVORITES_URL}", QStringLiteral("cmd7"), id);
        }
        fragments.set("{ADD_FAVORITES_HTML}", favorites);
    }
    // The subclasses' cells may hold the row's tags too.
    QString extraCells;
    int columns = 6;
    buildExtraColumns(preset, extraCells, columns);
    fragments.set("{EXTRA_COLUMNS}", extraCells);
    // Tags without a value in this first table remain in the row, which is how they reach the
    // second pass.
    fragments.fill(row);

    RowTags tags;
    // Set to an empty text on purpose: left out, the tag would stay in the row.
    tags.set("{START_DIV_STATION_ROW}", QString());
    tags.set("{END_DIV_STATION_ROW}", QString());
    tags.set("{STATION_ROW_COLOR_BACK}", colourName(m_colors.theme.background, "#ffffff"));
    tags.set("{STATION_ROW_COLOR_TEXT}", colourName(m_colors.theme.foreground, "#000000"));
    tags.set("{CLS_COVER_ART}", QStringLiteral("clsCoverArt2"));

    MainWindowApi *window = mainWindowApi();
    // Without a main window no station counts as open, and the row shows the play picture. An open
    // station shows the stop picture and has no second picture for the pointer.
    const bool open = window && window->isStationOpen(id);
    tags.set("{PLAY_IMAGE}", open ? m_imageStop : m_imagePlay);
    tags.set("{PLAY_OVER_IMAGE}", open ? QString() : m_imagePlayOver);
    tags.set("{MENU_IMAGE}", m_imageMenu);

    // The logo, which also tells whether the station carries track
    // information (a Last.fm station always does).
    bool metadata = preset.hasMetadata();
    QString logo;
    // A logo that is found is stored in the station even if it is not drawn: the test that follows
    // clears only the local copy.
    stationLogo(preset, logo);
    if (!logo.isEmpty())
        preset.setLogo(logo);
    if (!showsOwnLogo(preset))
        logo.clear();
    const QString url = preset.currentUrl();
    // The logo of a known service takes the place of the station's own. For Last.fm the metadata
    // mark is set too, and it stays even if the default picture is drawn below.
    if (Preset::isLastFMUrl(url)) {
        logo = resourceUrl(QStringLiteral("lastfm_logo.jpg"));
        metadata = true;
    } else if (Preset::isLive365Url(url)) {
        logo = resourceUrl(QStringLiteral("live365.gif"));
    } else if (Preset::isShoutcastUrl(url)) {
        logo = resourceUrl(QStringLiteral("shoutcast.gif"));
    }
    // Comes last, so switched-off logos hide the service logos as well.
    if (!m_showLogos || logo.isEmpty())
        logo = m_imageDefaultStation;
    tags.set("{STATION_LOGO}", recordText(logoAddress(logo)));
    tags.set("{STATION_METADATA_IMAGE}",
             metadata ? QStringLiteral("<img src=\"%1\" class=\"clsTinyImage\" title=\"\">").arg(m_imageMetadata)
                      : QString());

    const QString comment = preset.comment();
    // A comment of exactly 120 characters is shown whole and needs no title. From 121 on the row
    // shows the short form and the full text moves into the title.
    if (comment.size() > CommentLength) {
        tags.set("{STATION_COMMENT}", recordText(preset.shortComment(CommentLength)));
        tags.set("{STATION_NAME_TITLE}", recordText(comment));
    } else {
        tags.set("{STATION_COMMENT}", recordText(comment));
        tags.set("{STATION_NAME_TITLE}", QString());
    }

    // The helper replaces a tag inside a given text. Handing it a text that is nothing but the tag
    // turns its result into the bare value for the table.
    QString fragment = QStringLiteral("{STATION_STREAM_TYPES}");
    buildStreamsHtml(fragment, preset);
    tags.set("{STATION_STREAM_TYPES}", fragment);
    fragment = QStringLiteral("{STATION_BITRATES}");
    buildBitratesHtml(fragment, preset);
    tags.set("{STATION_BITRATES}", fragment);

    // The limits are 64 and 128: a bitrate of 64 is brown, 96 goldenrod and 128 already green.
    const int bitrate = preset.bitrateValue();
    tags.set("{BITRATE_COLOR}",
             bitrate <= 64    ? QStringLiteral("Brown")
             : bitrate < 128  ? QStringLiteral("DarkGoldenRod")
                              : QStringLiteral("ForestGreen"));
    tags.set("{COMMENT_VISIBLE}", hideComment ? QStringLiteral("none") : QStringLiteral("inline"));
    tags.set("{SCHEDULE_STATION_HTML}", QString());
    tags.set("{SCHEDULED_STATION_HTML}", StationViewText::isStationScheduled(id) ? buildScheduledIcon(id) : QString());
    tags.set("{STATION_FAVORITE_IMAGE}",
             preset.isFavorite() && m_showFavoriteMarks
                 ? QStringLiteral("<img src=\"%1\" class=\"clsFavImage\" title=\"\">").arg(m_imageFavorite)
                 : QString());

    const QString name = preset.stationName();
    const bool addressName = isAddressName(name);
    // The grid cuts the name to 40 characters before recordText() runs; cutting afterwards could
    // split a character reference in the middle. The full name still goes into {STATION_TITLE}.
    QString shownName = addressName ? tr("Custom URL") : name;
    if (!m_listLayout && !addressName)
        shownName = shownName.left(GridNameLength);
    tags.set("{STATION_NAME}", recordText(shownName));
    tags.set("{STATION_LABEL_TITLE}", addressName ? recordText(name) : QString());
    tags.set("{STATION_TITLE}", recordText(name));

    const QString country = preset.country();
    tags.set("{STATION_COUNTRY_URL}", internalLink(QStringLiteral("cmd18"), country));
    // Built once, because two tags of the row open the same menu.
    const QString menuLink = internalLink(QStringLiteral("cmd30"), id);
    tags.set("{STATION_CONTEXT_MENU_URL}", menuLink);
    tags.set("{MENU_URL}", menuLink);
    tags.set("{LISTEN_URL}", internalLink(QStringLiteral("cmd6"), id));
    tags.set("{COL_SPAN}", QString::number(columns));
    tags.set("{TITLE_STATION_LOGO}", QString());
    tags.set("{LOGO_COL_WIDTH}", m_logoColumnWidth);
    // The flag is asked for only when the country has at least two characters; otherwise the tag
    // is emptied.
    tags.set("{STATION_COUNTRY_FLAG}",
             country.size() > 1 ? recordText(AppSettings::instance().GetFlagPath(country, true)) : QString());

    QString place = recordText(CLangManager::instance().originalCountry(country));
    const QString state = preset.countryState();
    const QString city = preset.city();
    // The city stands above the state: country, then city, then state, each on its own line. Empty
    // parts leave no blank line. The line breaks are added outside recordText(), which would show
    // them as text.
    if (!state.isEmpty()) {
        if (!city.isEmpty())
            place += QStringLiteral("<br>") + recordText(city);
        place += QStringLiteral("<br>") + recordText(state);
    } else if (!city.isEmpty()) {
        place += QStringLiteral("<br>") + recordText(city);
    }
    tags.set("{STATION_COUNTRY}", place);
    tags.set("{STATION_GENRE}", buildGenreTagsHtml(preset));
    // The title falls back to the listen address when the station has no current one.
    const QString listenTitle = url.isEmpty() ? preset.currentListenUrl() : url;
    tags.set("{LISTEN_URL_TITLE}", recordText(listenTitle));
    tags.set("{MENU_URL_TITLE}", m_textMenu);
    tags.set("{CLASS_LISTEN_URL}", QStringLiteral("clsPlay"));

    // Tags of subclass columns.
    tags.set("{STATION_METADATA_TITLE}", m_textMetadataTitle);
    fragment = QStringLiteral("{OTHER_STREAMS}");
    buildOtherStreamsLink(fragment, &preset);
    tags.set("{OTHER_STREAMS}", fragment);
    tags.set("{SEARCH_STATION_HTML}", QString());
    tags.set("{SCHEDULE_IMAGE}", m_imageSchedule);
    tags.set("{STATION_WEBSITE_URL}", internalLink(QStringLiteral("cmd20"), id));
    tags.set("{SCHEDULE_URL}", internalLink(QStringLiteral("cmd22"), id));
    tags.set("{STATION_WEBSITE_TITLE}", m_textWebsite);
    tags.set("{SCHEDULE_URL_TITLE}", m_textScheduleTitle);
    tags.set("{PLAY_TITLE}", m_textPlay);
    tags.set("{FAVORITE_TITLE}", QString());

    // The element ids.
    static const struct {
        const char *tag;
        const char *prefix;
    } ids[] = {
        {"{ID_DIV_PLAY}", "idPlayRow"},
        {"{ID_STATION_ROW}", "idStationRow"},
        {"{ID_STREAM_TYPE}", "idStreamType"},
        {"{ID_BITRATE}", "idBitrate"},
        {"{ID_STATION_NAME}", "idStationName"},
        {"{ID_STATION_GENRE}", "idStationGenre"},
        {"{ID_STATION_COUNTRY}", "idStationCountry"},
        {"{ID_STATION_COMMENT}", "idStationComment"},
        {"{ID_ADD_TO_FAVORITES}", "idAddToFavorites"},
        {"{ID_STATION_EDIT_URLS}", "idStationEditURLs"},
        {"{ID_LISTEN_URL}", "idListenURL"},
        {"{ID_STATION_LOGO}", "idStationLogo"},
        {"{ID_LISTEN_IMAGE}", "idListenImage"},
        {"{ID_OTHER_STREAMS}", "idOtherStreams"},
        {"{ID_FAVORITES_IMAGE}", "idFavoritesImage"},
        {"{ID_SCHEDULED_IMAGE}", "idScheduledImage"},
    };
    // Encoded once for all the element ids. Station "7" gets "idPlayRow_7", "idBitrate_7" and so
    // on, so ids differ from row to row and the mouse handlers in the fragments name the same
    // elements.
    const QString encodedId = encodeElementId(id);
    for (const auto &entry : ids)
        tags.set(entry.tag, QLatin1String(entry.prefix) + QLatin1Char('_') + encodedId);

    // The order matters: fillRowExtras is to find only the tags that this table had no value for.
    tags.fill(row);
    fillRowExtras(preset, row);

    // Positions 1, 5, 9 ... begin a table row (the logo grid's four a row).
    if ((position - 1) % 4 == 0)
        page += QStringLiteral("</tr><tr>");
    page += row;
}

// ---- row fragments ----------------------------------------------------------------

namespace {

QString streamColour(int type)
{
    switch (type) {
    case 1:
        return QStringLiteral("ForestGreen");
    case 2:
        return QStringLiteral("Brown");
    case 3:
        return QStringLiteral("DodgerBlue");
    case 4:
        return QStringLiteral("DarkKhaki");
    // An empty name tells buildStreamsHtml to leave the style out.
    default:
        return QString();
    }
}

} // namespace

// Draws a label for each type of current stream and, with more than one stream, a further label
// with their number that opens the streams menu.
void TreeStationView::buildStreamsHtml(QString &row, const Preset &preset)
{
    const QList<PresetStreamPtr> &streams = preset.streams();
    if (streams.isEmpty()) {
        replaceTag(row, "{STATION_STREAM_TYPES}", QString());
        return;
    }
    // Lists all streams, current or not, as in "MP3 - 128k AAC - 64k ", and is shown as the title
    // of each type label.
    QString title;
    // One label per stream type among the current streams, a later current
    // stream of a type taking the place of an earlier one; the labels keep
    // the order in which their types first appear.
    std::vector<std::pair<int, PresetStreamPtr>> shown;
    for (const PresetStreamPtr &stream : streams) {
        title += stream->streamTypeName() + QStringLiteral(" - ") + stream->bitrate() + QStringLiteral("k ");
        if (!stream->isCurrent())
            continue;
        const int type = stream->streamType();
        // A short list searched in order keeps the sequence that a sorted map would lose. Current
        // streams of types 2, 1, 2 give two labels: first type 2, holding the third stream, then
        // type 1.
        auto it = std::find_if(shown.begin(), shown.end(), [type](const auto &entry) { return entry.first == type; });
        if (it != shown.end())
            it->second = stream;
        else
            shown.emplace_back(type, stream);
    }
    // With no current stream the first one stands in, so a station that has streams always shows a
    // label. The list is not empty here because of the early return above.
    if (shown.empty())
        shown.emplace_back(streams.first()->streamType(), streams.first());

    const QString streamTitle = recordText(title);
    QString labels;
    for (const auto &entry : shown) {
        const QString colour = streamColour(entry.first);
        // A type without a colour of its own keeps the label's grey. The
        // texts hold no tags (their braces are escaped): put in as they are.
        labels += QLatin1String("<div class=\"clsMacLabel\" title=\"");
        labels += streamTitle;
        // The title attribute is still open at this point. Its closing quote comes either with the
        // style added here or, for a type without a colour, with the end of the element below,
        // where it closes the style otherwise.
        if (!colour.isEmpty()) {
            labels += QLatin1String("\" style=\"background-color:");
            labels += colour;
        }
        labels += QLatin1String("\">");
        labels += recordText(entry.second->streamTypeName());
        labels += QLatin1String("</div>");
    }
    if (streams.size() > 1) {
        QString count = QStringLiteral(
            "{STREAM_MENU_START}<div class=\"clsMacLabel\" title=\"{STREAMS_TITLE}\" "
            "style=\"background-color:{STREAMS_COLOR}\">{STREAM_COUNT}</div>{STREAM_MENU_END}");
        // Has to go in before the link is filled, since it brings the {LISTEN_URL} tag. That
        // happens inside this fragment, so the tag never mixes with the row's own {LISTEN_URL},
        // which plays the station.
        replaceTag(count, "{STREAM_MENU_START}", QStringLiteral("<a href=\"{LISTEN_URL}\" style=\"text-decoration:none\">"));
        replaceTag(count, "{STREAM_MENU_END}", QStringLiteral("</a>"));
        replaceTagWithLink(count, "{LISTEN_URL}", QStringLiteral("cmd12"), preset.stationId());
        replaceTag(count, "{STREAMS_TITLE}", tr("Click for streams menu"));
        replaceTag(count, "{STREAMS_COLOR}", QStringLiteral("DarkGray"));
        replaceTag(count, "{STREAM_COUNT}", QString::number(streams.size()));
        labels += count;
    }
    const QString html = QLatin1String("<div style=\"display:inline\">") + labels + QLatin1String("</div>");
    replaceTag(row, "{STATION_STREAM_TYPES}", html);
}

// Only the first current stream counts: the loop ends there even if that stream has no bitrate to
// show. Without a current stream the tag is emptied.
void TreeStationView::buildBitratesHtml(QString &row, const Preset &preset)
{
    QString text;
    for (const PresetStreamPtr &stream : preset.streams()) {
        if (!stream->isCurrent())
            continue;
        // A website entry or a value of 32767 and above leaves the text empty; a bitrate of "128"
        // is shown as "128k".
        if (stream->streamType() != StreamTypeWebsite && stream->bitrateValue() < NoBitrate)
            text = recordText(stream->bitrate()) + QStringLiteral("k");
        break;
    }
    replaceTag(row, "{STATION_BITRATES}", text);
}

// Shows the first genre as a link. For "Undefined" the list is still written, but without an item.
QString TreeStationView::buildGenreTagsHtml(const Preset &preset)
{
    QString html = QStringLiteral("<div><ul class=\"inline-tags\">");
    const QString genre = preset.firstGenre();
    if (genre != QLatin1String("Undefined")) {
        QString item = QStringLiteral("<li style=\"padding-right:4px\"><a href=\"{GENRE_URL}\" "
                                      "title=\"{GENRE_TITLE}\">{GENRE_TEXT}</a></li>");
        // The link takes the genre as it is stored, since the command needs the real name; only
        // the visible texts go through recordText().
        replaceTagWithLink(item, "{GENRE_URL}", QStringLiteral("cmd17"), genre);
        replaceTag(item, "{GENRE_TITLE}", recordText(preset.tags()));
        QString text = recordText(genre);
        // The user's tags join the text of the same link: "Jazz" with the tag "night" reads "Jazz,
        // night", but the link still carries only "Jazz".
        if (preset.hasUserTags())
            text += QStringLiteral(", ") + recordText(preset.userTags());
        replaceTag(item, "{GENRE_TEXT}", text);
        html += item;
    }
    html += QStringLiteral("</ul></div>");
    return html;
}

QString TreeStationView::buildGenresHtml(const Preset &preset)
{
    QString html = QStringLiteral("<div><ul class=\"inline-tags\">");
    // Splits at a comma followed by a space: "Rock, Pop" gives two links, "Rock,Pop" stays one.
    // Empty parts are dropped.
    const QStringList genres = preset.genre().split(QStringLiteral(", "), Qt::SkipEmptyParts);
    for (const QString &genre : genres) {
        QString item = QStringLiteral("<li style=\"padding-left:4px\"><a href=\"{GENRE_URL}\">{GENRE_TEXT}</a></li>");
        replaceTagWithLink(item, "{GENRE_URL}", QStringLiteral("cmd17"), genre);
        replaceTag(item, "{GENRE_TEXT}", recordText(genre));
        html += item;
    }
    html += QStringLiteral("</ul></div>");
    return html;
}

// The schedules' HTML goes in unescaped. Both values are put in by one arg() call, so a "%1"
// inside the schedules' text is not taken for a place to fill.
QString TreeStationView::buildScheduledIcon(const QString &stationId)
{
    // The tip sits inside its trigger: initToolTips shows the trigger's own
    // "tip" child while the pointer is over the icon.
    QString html = QStringLiteral("<a href=\"{SCHEDULED_URL}\" class=\"tip_trigger\"><img src=\"%1\" "
                                  "class=\"clsSmallImage\" title=\"\"><span class=\"tip\">%2</span></a>")
                       .arg(m_imageScheduled, StationViewText::stationSchedulesHtml(stationId));
    replaceTagWithLink(html, "{SCHEDULED_URL}", QStringLiteral("cmd23"), stationId);
    return html;
}

void TreeStationView::buildOtherStreamsLink(QString &row, const Preset *preset)
{
    // Without a station the tag is left in the row, whereas a station without streams has it
    // replaced by an empty text.
    if (!preset)
        return;
    QString link;
    if (preset->streamCount() > 0) {
        link = QStringLiteral("<a href=\"{OTHER_STREAMS_URL}\" title=\"%1\">%2</a>")
                   .arg(m_textOtherStreamsTitle, m_textOtherStreams);
        replaceTagWithLink(link, "{OTHER_STREAMS_URL}", QStringLiteral("cmd12"), preset->stationId());
    }
    replaceTag(row, "{OTHER_STREAMS}", link);
}
