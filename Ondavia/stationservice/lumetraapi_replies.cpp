// The station service client's reply side: the token loop that every reply
// passes through while it arrives, the result envelope of the service's
// editing pages, operation results, and the dispatch of typed requests.
#include "lumetraapi.h"

#include "core/mainwindowapi.h"
#include "qtextparse.h"
#include "settings/clangmanager.h"

#include <QScopeGuard>
#include <QXmlStreamReader>

#include <utility>

namespace {

// What the reading of one reply keeps between its pieces: the text of the
// open element not yet handed on, and the envelope elements seen under the
// root. Lives as a child of its request.
class ReplyState : public QObject
{
public:
    enum EnvelopeElement { NoElement = 0, ReturnElement = 1, StatusElement = 2, MessageElement = 4 };
    static const int WholeEnvelope = ReturnElement | StatusElement | MessageElement;

    explicit ReplyState(QObject *request)
        : QObject(request)
    {
        setObjectName(tag());
    }

    static QString tag() { return QStringLiteral("LumetraAPI reply state"); }

    static ReplyState *of(QObject *request)
    {
        const QObjectList &children = request->children();
        for (QObject *child : children) {
            if (child->objectName() == tag())
                return static_cast<ReplyState *>(child);
        }
        return new ReplyState(request);
    }

    void reset()
    {
        pending.clear();
        seen = NoElement;
        element = NoElement;
        status.clear();
        message.clear();
        finished = false;
    }

    QString pending;     // raw pieces of text since the last element token
    int seen = NoElement;   // envelope elements met directly under the root
    int element = NoElement; // the envelope element whose text is being read
    QString status;
    QString message;
    bool finished = false; // the root closed: nothing after it is read
};

bool hasNonBlank(const QString &text)
{
    for (const QChar c : text) {
        if (!c.isSpace())
            return true;
    }
    return false;
}

int envelopeElement(const QStringRef &name)
{
    if (name == QLatin1String("return"))
        return ReplyState::ReturnElement;
    if (name == QLatin1String("status"))
        return ReplyState::StatusElement;
    if (name == QLatin1String("message"))
        return ReplyState::MessageElement;
    return ReplyState::NoElement;
}

bool isOk(const QString &text)
{
    return text.compare(QLatin1String("ok"), Qt::CaseInsensitive) == 0;
}

QString withoutLeadingBlanks(const QString &text)
{
    int i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    return text.mid(i);
}

} // namespace

// ---- the token loop ------------------------------------------------------------

bool LumetraAPI::parseReply(BASS::BaseRadioXmlRequest *request)
{
    if (!request)
        return false;
    if (request->kind() == KindFireAndForget)
        return false; // such replies are not read
    ReplyState *state = ReplyState::of(request);
    BASS::BaseRadioXmlParser &parser = request->parser();
    QXmlStreamReader *reader = parser.reader();
    if (reader->tokenType() == QXmlStreamReader::NoToken)
        state->reset(); // a new reply in a request used before
    // The reply is complete once its root closes. What follows is not read:
    // a reader fed in pieces would never see it, so a reply read whole must
    // not either.
    if (state->finished)
        return true;

    // The text of the element handed on as one piece, with the element
    // names as they stood while it came.
    auto flushText = [&]() {
        if (state->pending.isEmpty())
            return;
        if (hasNonBlank(state->pending)) {
            // Handed on by moving: a text passes thousands of times per list.
            // As the XML reader decoded it: once (a name written
            // "&amp;lt;b&amp;gt;" is "&lt;b&gt;", never "<b>").
            QString text = std::move(state->pending);
            state->pending = QString();
            if (state->element != ReplyState::NoElement && parser.depth() == 2) {
                if (state->element == ReplyState::StatusElement)
                    state->status += text;
                else if (state->element == ReplyState::MessageElement)
                    state->message += text;
            }
            const bool wasAtText = m_atText;
            QString outerText = std::exchange(m_text, std::move(text));
            m_atText = true;
            dispatchToken(request);
            m_atText = wasAtText;
            m_text = std::move(outerText);
            return;
        }
        state->pending.clear();
    };

    // The stations reported from here count against the request's maximum.
    BASS::BaseRadioXmlRequest *const outer = m_reading;
    m_reading = request;
    const auto restore = qScopeGuard([this, outer] { m_reading = outer; });
    while (!reader->atEnd() && request->readsOn()) {
        const QXmlStreamReader::TokenType token = reader->readNext();
        // Only a token that is no token carries an error.
        if (token == QXmlStreamReader::Invalid && reader->error() == QXmlStreamReader::PrematureEndOfDocumentError)
            break; // the rest has not arrived yet; pending text waits for it
        switch (token) {
        case QXmlStreamReader::Characters: {
            // Mostly an element's whole text: one string of its size, a copy
            // of its own (not a share of the reader's buffer, which the
            // reader would then copy when it reads on).
            const QStringRef text = reader->text();
            if (state->pending.isEmpty())
                state->pending = QString(text.unicode(), text.size());
            else
                state->pending += text;
            continue;
        }
        case QXmlStreamReader::StartDocument:
            state->reset();
            continue;
        case QXmlStreamReader::StartElement:
            flushText();
            if (!request->readsOn())
                return false;
            parser.onStartElement();
            if (parser.depth() == 1) {
                state->reset();
            } else if (parser.depth() == 2) {
                state->element = envelopeElement(reader->name());
                state->seen |= state->element;
            } else {
                state->element = ReplyState::NoElement;
            }
            break;
        case QXmlStreamReader::EndElement:
            flushText();
            if (!request->readsOn())
                return false;
            parser.onEndElement();
            state->element = ReplyState::NoElement;
            break;
        case QXmlStreamReader::EndDocument:
            flushText();
            continue;
        default:
            // Comments, processing instructions, the document type: nothing
            // to read, and the text around them stays one text.
            continue;
        }
        dispatchToken(request);
        if (token == QXmlStreamReader::EndElement && parser.depth() == 0
            && state->seen == ReplyState::WholeEnvelope) {
            // The root closed over "return", "status" and "message": the
            // service's result envelope, whatever the request asked for.
            request->prepare(KindStationEdit, false);
            request->setResultCode(isOk(withoutLeadingBlanks(state->status)) ? 1 : 2);
            request->setErrorMessage(state->message);
        }
        if (token == QXmlStreamReader::EndElement && parser.depth() == 0) {
            state->finished = true;
            return true;
        }
    }
    return reader->atEnd();
}

bool LumetraAPI::isErrorReply(BASS::BaseRadioXmlRequest *)
{
    return false;
}

void LumetraAPI::dispatchToken(BASS::BaseRadioXmlRequest *request)
{
    switch (request->kind()) {
    case KindCustom:
        parseCustom(request);
        break;
    case KindStations:
    case KindFavorites:
    case KindHistory:
    case KindHistoryTopTen:
    case KindPopular:
    case KindRecommended:
    case KindNewStations:
        parseStations(request);
        break;
    case KindGenres:
        parseGenres(request);
        break;
    case KindNetworks:
        parseNetworks(request);
        break;
    case 2: // an operation's result
        parseReturnDefault(request);
        break;
    case KindAddFavorite:
    case KindRemoveFavorite:
    case KindStationEdit:
        parseReturn(request);
        break;
    default:
        // The list kinds of other directories never come to this client.
        break;
    }
}

// ---- results -----------------------------------------------------------------

void LumetraAPI::parseError(const QString &reply, BASS::BaseRadioXmlRequest *request)
{
    if (!request || !reply.contains(QLatin1String("<status>")))
        return;
    QT_EXT::QtTextParse parse(reply);
    const QString status = withoutLeadingBlanks(parse.getElementText(QStringLiteral("status")));
    request->setResultCode(isOk(status) ? 1 : 2);
    request->setErrorMessage(parse.getElementText(QStringLiteral("message")));
}

void LumetraAPI::parseStatusReply(BASS::BaseRadioXmlRequest *request)
{
    parseReturn(request);
}

void LumetraAPI::parseReturn(BASS::BaseRadioXmlRequest *request)
{
    if (!request || !m_atText)
        return;
    const QString &element = request->parser().currentName();
    if (element == QLatin1String("return"))
        request->setResultCode(isOk(m_text) ? 1 : 2);
    else if (element == QLatin1String("message"))
        request->setErrorMessage(m_text);
}

void LumetraAPI::parseReturnDefault(BASS::BaseRadioXmlRequest *request)
{
    parseReturn(request);
}

// ---- typed requests ----------------------------------------------------------

void LumetraAPI::parseCustom(BASS::BaseRadioXmlRequest *request)
{
    switch (request->requestType()) {
    case TypeExcludeList:
        parseExcludeList(request);
        break;
    case TypeExternalStations:
        parseStationImport(request);
        break;
    case TypeTags:
        parseTags(request);
        break;
    case TypeLastFmPlaylists:
        parseLastFmPlaylists(request);
        break;
    case 1002:
        parseLastFmPlaylistTracks(request);
        break;
    case 1003:
    case 1004:
    case 1005:
        parseLive365Stations(request);
        break;
    case 1006:
        parseLive365Playlist(request);
        break;
    case 1009:
        parseLastFmTracks(request);
        break;
    case 1010:
        parseLastFmArtists(request);
        break;
    case 1011:
        parseLastFmTags(request);
        break;
    default:
        // Last.fm loved tracks (1008) are read and ignored.
        break;
    }
}

// ---- genre names -------------------------------------------------------------

void LumetraAPI::translateGenres(QString &text)
{
    if (text.isEmpty())
        return;
    const CLangManager &language = CLangManager::instance();
    if (language.isGenreTableEmpty())
        return;
    const MainWindowApi *window = mainWindowApi();
    if (window && window->isEnglishLanguage())
        return;
    const QString separators = QStringLiteral(",/");
    QStringList items;
    int i = 0;
    while (i < text.size()) {
        int end = i;
        while (end < text.size() && !separators.contains(text.at(end)))
            ++end;
        const QString item = text.mid(i, end - i);
        if (item.isEmpty())
            break;
        items << item;
        i = end;
        while (i < text.size() && separators.contains(text.at(i)))
            ++i;
        while (i < text.size() && (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('\t')))
            ++i;
    }
    for (const QString &item : qAsConst(items)) {
        QString translated = item.trimmed();
        language.originalGenre(translated);
        text.replace(item, translated, Qt::CaseSensitive);
    }
}
