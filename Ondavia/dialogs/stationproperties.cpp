/*
 * Edits a station in m_preset, a member copy that setPreset() fills and slot_Accepted() completes
 * from the form. The address list mirrors the streams of that preset, and each entry added by
 * addUrlEntry() carries the memory address of its stream record so that streamOfEntry() can find
 * it again. Streams are added and removed in m_preset at once, while the other fields wait for OK.
 * A pasted logo lies in a temporary file named by m_pastedFile until OK renames it or
 * dropPastedLogo() deletes it.
 */
#include "dialogs/stationproperties.h"
#include "ui_stationproperties.h"

#include "core/mainwindowapi.h"
#include "core/sharedicons.h"
#include "dialogs/recordingformatdlg.h"
#include "settings/appsettings.h"
#include "settings/ccountriesfile.h"
#include "settings/clangmanager.h"
#include "settings/countryapp.h"
#include "presets/favoritesindex.h"
#include "stationservice/lumetraapi.h"

#include "formatting.h"
#include "messageboxes.h"
#include "stringhelpers.h"

#include "station.h"
#include "outsidepictures.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryFile>

namespace {

// Stands in when a station has no logo. m_defaultLogo records that it is showing, so that
// slot_Accepted() does not save it as the station's own.
const char *const DefaultLogo = ":/Vantrelo/Resources/RadioStation.png";

// The picture a label shows, whatever form it was given in.
QPixmap labelPicture(const QLabel *label)
{
    return label->pixmap(Qt::ReturnByValue);
}

} // namespace

StationProperties::StationProperties(QWidget *parent, bool readOnly)
    : QDialog(parent)
    , ui(new Ui_StationPropertiesClass)
{
    ui->setupUi(this);
    m_urlOptional = false;
    m_defaultLogo = false;
    m_readOnly = readOnly;
    ui->lblHelp->clear();
    ui->lblHeading->clear();
    // A station name is the station's own text, never markup.
    ui->lblHeading->setTextFormat(Qt::PlainText);
    ui->lblHelp->setTextFormat(Qt::PlainText);

    // OK leads to the checks in slot_Accepted() and not straight to accept(), so a failed check
    // can keep the dialog open.
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &StationProperties::slot_Accepted);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &StationProperties::reject);
    connect(ui->btGetCurrent, &QPushButton::clicked, this, &StationProperties::slot_getCurrent);
    connect(ui->btLookUp, &QPushButton::clicked, this, &StationProperties::slot_lookUpCountry);
    connect(ui->btRecordingFormat, &QPushButton::clicked, this, &StationProperties::slot_setRecordingFormat);
    connect(ui->btPasteLogo, &QPushButton::clicked, this, &StationProperties::slot_pasteLogo);
    connect(ui->btDeleteStream, &QPushButton::clicked, this, &StationProperties::slot_deleteStream);
    connect(ui->btAddStream, &QPushButton::clicked, this, &StationProperties::slot_addStream);
    // The signal gives an index, but the slot looks streams up by address, so the entry's text is
    // passed on.
    connect(ui->cbURL, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { slot_urlCurrentIndexChanged(ui->cbURL->itemText(index)); });
    connect(ui->cbCountries, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &StationProperties::slot_countryCurrentIndexChanged);
    // The window fills the record before the emit returns.
    connect(this, &StationProperties::signal_GetCurrentStream, this, [](Preset &preset) {
        if (MainWindowApi *window = mainWindowApi())
            window->getCurrentStream(preset);
    }, Qt::DirectConnection);

    for (int code : streamTypeCodes())
        addStreamType(code);
    // The form's box is narrower than its names: it takes the width they
    // need, up to the column it stands in.
    const QSize typesSize = ui->cbStreamTypes->sizeHint();
    // With a box of 80, names needing 120 and a column of 100, the width becomes 100.
    ui->cbStreamTypes->resize(qMin(qMax(ui->cbStreamTypes->width(), typesSize.width()), ui->lblStreamType->width()),
                              ui->cbStreamTypes->height());

    QT_EXT::addEllipsis(ui->btRecordingFormat);
    ui->lblLogo->clear();
    ui->sbVolume->setRange(0, 100);

    setWindowTitle(tr("New Station"));
    setWindowIcon(QIcon(QStringLiteral(":/Vantrelo/Resources/RadioStation.ico")));
    // Lets an address be typed that is not in the list yet.
    ui->cbURL->setEditable(true);

    // A read-only dialog cannot be accepted with the button, and its country, state and genre
    // lists are not loaded.
    if (m_readOnly) {
        ui->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(false);
    } else {
        ui->cbCountries->load(true);
        ui->cbStates->load(true);
        ui->cbGenres->load(true);
    }
    ui->lblLogo->setScaledContents(true);
}

// Catches a pasted file left over when the dialog is destroyed without OK or Cancel. After either
// of them m_pastedFile is empty and nothing is deleted.
StationProperties::~StationProperties()
{
    dropPastedLogo();
}

// Gives the order of the type box and is also the list of codes slot_Accepted() admits, where 0 is
// then refused separately.
QList<int> StationProperties::streamTypeCodes()
{
    // "Undefined" first, then the common types, then the rarer ones.
    return {0,
            BASS::StreamTypeAAC,
            BASS::StreamTypeMP3,
            BASS::StreamTypeWMA,
            BASS::StreamTypeOGG,
            BASS::StreamTypeRealPlayer,
            BASS::StreamTypeFLAC,
            BASS::StreamTypeMP3Pro,
            BASS::StreamTypeMP4,
            BASS::StreamTypeWebsite};
}

void StationProperties::addStreamType(int code)
{
    if (code == 0)
        ui->cbStreamTypes->addItem(tr("Undefined"), 0);
    else
        ui->cbStreamTypes->addItem(streamTypeIcon(code), BASS::Station::streamTypeName(code), code);
}

void StationProperties::addUrlEntry(const PresetStreamPtr &stream)
{
    // The entry keeps the address of the stream record inside the preset.
    ui->cbURL->addItem(streamTypeIcon(stream->streamType()), stream->url(),
                       QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(stream.data())));
}

// The stored address is only compared with the streams now in the preset and never followed as a
// pointer. An entry without data, or one whose stream is gone, therefore gives a null pointer
// instead of a dangling one.
PresetStreamPtr StationProperties::streamOfEntry(int index) const
{
    if (index < 0 || index >= ui->cbURL->count())
        return PresetStreamPtr();
    const QVariant data = ui->cbURL->itemData(index);
    if (!data.isValid())
        return PresetStreamPtr();
    const quintptr address = data.value<quintptr>();
    for (const PresetStreamPtr &stream : m_preset.streams()) {
        if (reinterpret_cast<quintptr>(stream.data()) == address)
            return stream;
    }
    return PresetStreamPtr();
}

// Makes slot_Accepted() let an empty address pass; it has no effect on the other checks.
void StationProperties::setUrlOptional()
{
    m_urlOptional = true;
}

void StationProperties::setPreset(Preset *station)
{
    // Without a station the one playing is fetched. slot_getCurrent() calls back with a real
    // pointer, so this goes only one level deep.
    if (!station) {
        slot_getCurrent();
        return;
    }
    m_preset = *station;
    ui->lblHeading->setText(m_preset.stationName());

    for (const QString &folder : favoriteFolders())
        ui->cbFolders->addItem(folder);

    ui->teStationName->setText(m_preset.stationName());
    ui->cbFolders->setEditText(m_preset.folder());
    // The country has to come before the state: a change of country runs
    // slot_countryCurrentIndexChanged(), which refills the states and clears the state text.
    ui->cbCountries->setCurrentCountry(m_preset.country());
    ui->cbStates->setCurrentState(m_preset.countryState());
    ui->cbGenres->setCurrentGenre(m_preset.genre());
    ui->teTags->setText(m_preset.tags());
    ui->teBitrate->setText(m_preset.bitrateText());

    ui->cbURL->clear();
    QString currentUrl;
    for (const PresetStreamPtr &stream : m_preset.streams()) {
        addUrlEntry(stream);
        if (stream->isCurrent())
            currentUrl = stream->url();
    }
    // Matched with case, because two addresses may differ in nothing else. If no stream is
    // current, the selection stays as filling the list left it.
    const int current = ui->cbURL->findText(currentUrl, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (!currentUrl.isEmpty() && current >= 0)
        ui->cbURL->setCurrentIndex(current);

    ui->teWebsite->setText(m_preset.website());
    ui->teComment->setText(m_preset.comment());

    // The picture held by the preset comes first, then the logo file, then the default picture.
    QPixmap logo = m_preset.logoPixmap();
    if (logo.isNull()) {
        const QString path = m_preset.logoPath(false);
        if (!path.isEmpty())
            QT_EXT::loadOutsidePixmapFile(logo, path);
    }
    m_defaultLogo = false;
    if (logo.isNull()) {
        logo.load(QString::fromLatin1(DefaultLogo));
        m_defaultLogo = true;
    }
    ui->lblLogo->setPixmap(logo);

    // Called directly, since setCurrentIndex() emits nothing when the index stays the same.
    showStreamOptions(m_preset.currentStream());
    // A negative volume is not shown; the box keeps the value it has.
    if (m_preset.volume() >= 0)
        ui->sbVolume->setValue(m_preset.volume());
    setWindowTitle(tr("Station Properties"));
}

void StationProperties::showStreamOptions(const PresetStreamPtr &stream)
{
    if (!stream)
        return;
    // A type missing from the box gives -1 and leaves the selection alone.
    const int type = ui->cbStreamTypes->findData(stream->streamType());
    if (type >= 0)
        ui->cbStreamTypes->setCurrentIndex(type);
    ui->chkMetaData->setChecked(stream->hasMetadata());
}

// Builds the logo's path from the station id and creates its folder. The result is empty when the
// station has no id, so callers test it before they write a file.
QString StationProperties::logoTarget()
{
    if (m_preset.stationId().isEmpty())
        m_preset.ensureIds();
    // A station without an id (no stream address yet) has no logo name.
    if (m_preset.stationId().isEmpty())
        return QString();
    QString name = m_preset.stationId() + QStringLiteral(".png");
    // The id becomes a file name here, so characters a file name cannot hold have to go first.
    QT_EXT::makeFileNameSafe(name);
    const QString path = AppSettings::instance().GetLogoFilePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    return path;
}

// Clearing the name makes a second call harmless, so several closing paths can call it.
void StationProperties::dropPastedLogo()
{
    if (!m_pastedFile.isEmpty())
        QFile::remove(m_pastedFile);
    m_pastedFile.clear();
}

// The checks for name, address and type come before the first change to m_preset. A failed check
// returns without accept(), which leaves the dialog open with the focus on the field concerned.
void StationProperties::slot_Accepted()
{
    if (!m_readOnly) {
        const QString name = ui->teStationName->text();
        if (name.isEmpty()) {
            ui->teStationName->setFocus();
            return;
        }
        const QString url = ui->cbURL->currentText();
        if (url.isEmpty() && !m_urlOptional) {
            QT_EXT::msgInformation(tr("Missing URL"));
            ui->cbURL->setFocus();
            return;
        }
        // Found through the entry and not through the typed text, so an address edited in place
        // changes its own stream instead of adding another.
        const PresetStreamPtr stream = streamOfEntry(ui->cbURL->currentIndex());
        const int type = ui->cbStreamTypes->currentData().toInt();
        // 0 is one of the listed codes, "Undefined", and therefore needs its own test. A box with
        // no selection also yields 0.
        if (!streamTypeCodes().contains(type) || type == 0) {
            QT_EXT::msgInformation(tr("Invalid Stream Type"));
            ui->cbStreamTypes->setFocus();
            return;
        }
        if (stream) {
            stream->setUrl(url);
            stream->setBitrateText(ui->teBitrate->text());
            stream->setStreamType(type);
            stream->setMetadata(ui->chkMetaData->isChecked());
        } else {
            PresetStream added;
            added.setUrl(url);
            added.setBitrateText(ui->teBitrate->text());
            added.setStreamType(type);
            added.setMetadata(ui->chkMetaData->isChecked());
            m_preset.addStream(added, true);
        }

        m_preset.setStationName(name);
        m_preset.setFolder(ui->cbFolders->currentText());
        // The name shown may be a translated one, so the preset gets what translateCountry()
        // returns for it.
        m_preset.setCountry(CLangManager::instance().translateCountry(ui->cbCountries->currentText()));
        m_preset.setCountryState(ui->cbStates->currentText());
        m_preset.setGenre(ui->cbGenres->currentText());
        m_preset.setTags(ui->teTags->text());
        m_preset.setWebsite(ui->teWebsite->text());
        m_preset.setComment(ui->teComment->text());
        m_preset.setVolume(ui->sbVolume->value());

        if (!m_pastedFile.isEmpty()) {
            // The pasted picture takes the station's logo name only now.
            m_logoFile = logoTarget();
            if (!m_logoFile.isEmpty()) {
                // QFile::rename() does not overwrite, so an older logo of that name has to be
                // removed first.
                QFile::remove(m_logoFile);
                // On success m_pastedFile is cleared, so that dropPastedLogo() below finds nothing
                // to delete. On failure m_logoFile is cleared instead, which sends the picture
                // through the label branch that follows.
                if (QFile::rename(m_pastedFile, m_logoFile))
                    m_pastedFile.clear();
                else
                    m_logoFile.clear();
            }
            dropPastedLogo();
        }
        // Reached when no pasted file took the logo's name. The picture on the label is then
        // saved, unless it is the default one.
        if (m_logoFile.isEmpty()) {
            const QPixmap logo = labelPicture(ui->lblLogo);
            if (!logo.isNull() && !m_defaultLogo) {
                const QString path = logoTarget();
                if (!path.isEmpty() && logo.save(path))
                    m_logoFile = path;
            }
        }
        // Without a new file the preset keeps the logo it had.
        if (!m_logoFile.isEmpty())
            m_preset.setLogo(m_logoFile);
    }
    accept();
}

// Cancel and Escape both arrive here, so the waiting picture is deleted before the dialog closes.
void StationProperties::reject()
{
    dropPastedLogo();
    QDialog::reject();
}

void StationProperties::slot_getCurrent()
{
    ui->teStationName->setFocus();
    Preset current;
    // The connection made in the constructor is direct, so the record is already filled when the
    // next statement reads it.
    emit signal_GetCurrentStream(current);
    if (current.isEmpty(false)) {
        QT_EXT::msgInformation(tr("No current station found"));
        return;
    }
    // A pointer to a local is enough, because setPreset() copies the station before it returns.
    setPreset(&current);
}

void StationProperties::slot_GetCurrentStream(Preset &preset)
{
    if (MainWindowApi *window = mainWindowApi())
        window->getCurrentStream(preset);
}

// Looks the country up from the website, or from the stream address when no website is entered.
void StationProperties::slot_lookUpCountry()
{
    ui->teStationName->setFocus();
    QString address = ui->teWebsite->text();
    if (address.isEmpty())
        address = ui->cbURL->currentText();
    if (address.isEmpty()) {
        QT_EXT::msgInformation(QStringLiteral("You need to enter a website or url"));
        return;
    }
    const QString red = QStringLiteral("QLineEdit { color: red; }");
    ui->cbCountries->setStyleSheet(red);
    ui->cbStates->setStyleSheet(red);
    // Kept because the box shows "Searching..." during the lookup and needs its old text back if
    // nothing is found.
    const QString previous = ui->cbCountries->currentText();
    ui->cbCountries->setEditText(tr("Searching") + QStringLiteral("..."));
    // The result is read right after the call below, so control does not return to the event loop
    // in between. Without this the "Searching..." text would not be painted in time.
    QApplication::processEvents();

    IpLocation location;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    {
        LumetraAPI service;
        service.lookupHostAddress(address, location);
    }
    // Override cursors are stacked, so the one set above has to be taken off exactly once.
    QApplication::restoreOverrideCursor();

    QString country = location.countryName;
    if (country.isEmpty()) {
        QT_EXT::msgInformation(tr("Nothing Found"));
        country = previous;
    }
    ui->cbCountries->setEditText(country);
    ui->cbCountries->setFocus();
}

void StationProperties::slot_addStream()
{
    const QString url = ui->cbURL->currentText();
    ui->cbURL->setFocus();
    if (url.isEmpty()) {
        ui->lblHelp->setText(tr("URL cannot be empty"));
        return;
    }
    // Compared with case, like the search in setPreset(), so addresses that differ only in case
    // count as two streams.
    if (ui->cbURL->findText(url, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0) {
        ui->lblHelp->setText(tr("Stream already exists"));
        return;
    }
    PresetStream stream;
    stream.setUrl(url);
    bool ok = false;
    // "128" gives 128, while "128 kbps" is not a number as a whole and gives 0.
    const int bitrate = ui->teBitrate->text().toInt(&ok, 10);
    stream.setBitrate(ok ? bitrate : 0);
    stream.setStreamType(ui->cbStreamTypes->currentData().toInt());
    stream.setUserDefined(true);
    const PresetStreamPtr added = m_preset.addStream(stream, true);
    if (!added) {
        ui->lblHelp->setText(tr("Failed to add new stream"));
        return;
    }
    // The entry has to be made from the record addStream() returned. The local one has another
    // memory address, and streamOfEntry() would not find it in the preset.
    addUrlEntry(added);
    ui->lblHelp->setText(tr("New stream added"));
}

void StationProperties::slot_deleteStream()
{
    ui->cbURL->setFocus();
    // An address that belongs to no stream of the preset ends the slot with the list unchanged.
    const PresetStreamPtr stream = m_preset.findStreamByUrl(ui->cbURL->currentText());
    if (!stream)
        return;
    m_preset.removeStream(stream->streamId());
    ui->cbURL->removeItem(ui->cbURL->currentIndex());
    // Goes back to the first remaining stream, so the form does not stay on the removed one.
    if (ui->cbURL->count() > 0)
        ui->cbURL->setCurrentIndex(0);
}

// Shows the clipboard picture at once and also writes it to a temporary file, which
// slot_Accepted() later renames. Lying in the logo folder, the file needs no move to another
// folder.
void StationProperties::slot_pasteLogo()
{
    const QImage image = QApplication::clipboard()->image();
    if (image.isNull()) {
        QT_EXT::msgInformation(tr("No image found in the clipboard") + QLatin1Char('.'));
        ui->teStationName->setFocus();
        return;
    }
    const QPixmap picture = QPixmap::fromImage(image);
    ui->lblLogo->setPixmap(picture);
    // The label now holds a real logo. Should the temporary file fail, slot_Accepted() can still
    // save the picture from the label.
    m_defaultLogo = false;
    // The picture waits beside the logos until OK names it after the station.
    const QString folder = QFileInfo(AppSettings::instance().GetLogoFilePath(QStringLiteral("x.png"))).absolutePath();
    // A temporary file cannot be created in a folder that does not exist.
    QDir().mkpath(folder);
    // Only one pasted picture waits at a time, so an earlier one is deleted before its name is
    // replaced.
    dropPastedLogo();
    QTemporaryFile file(folder + QStringLiteral("/pasted-XXXXXX.png"));
    // The file has to outlive this local object, whose destructor would otherwise delete it. From
    // here on m_pastedFile is what keeps track of it.
    file.setAutoRemove(false);
    if (file.open()) {
        // The name with its XXXXXX replaced exists only once the file is open.
        m_pastedFile = file.fileName();
        // Closed first, because save() opens the file again by its name.
        file.close();
        if (!picture.save(m_pastedFile, "PNG"))
            dropPastedLogo();
    }
    ui->teStationName->setFocus();
}

void StationProperties::slot_setRecordingFormat()
{
    RecordingFormatDlg dialog(this);
    dialog.setFormat(m_preset.recordingFormat());
    dialog.setDateFormat(m_preset.recordingDateFormat());
    dialog.setFolderFormat(m_preset.recordingFolder());
    // The three formats go into m_preset as soon as the inner dialog is accepted; if it is
    // cancelled they stay as they were.
    if (dialog.exec() == QDialog::Accepted) {
        m_preset.setRecordingFormat(dialog.format());
        m_preset.setRecordingDateFormat(dialog.dateFormat());
        m_preset.setRecordingFolder(dialog.folderFormat());
    }
    ui->teStationName->setFocus();
}

// Puts the name, the website and then the addresses on lines of their own. The addresses come from
// the list, so one that is typed but not added is left out.
void StationProperties::slot_copyDetails()
{
    QString text = ui->teStationName->text() + QLatin1Char('\n') + ui->teWebsite->text() + QLatin1Char('\n');
    for (int i = 0; i < ui->cbURL->count(); ++i)
        text += ui->cbURL->itemText(i) + QLatin1Char('\n');
    QApplication::clipboard()->setText(text);
    ui->teStationName->setFocus();
}

void StationProperties::slot_countryCurrentIndexChanged(int index)
{
    // An index with no country behind it leaves the states as they are.
    NS_COUNTRIES::CountryApp *country = ui->cbCountries->countryAt(index);
    if (!country)
        return;
    ui->cbStates->fillStates(country, true, true, false);
    // The state entered before belongs to the previous country, so its text is cleared.
    ui->cbStates->setEditText(QString());
}

// Brings type and metadata box into line with the stream chosen. An address unknown to the preset
// changes neither.
void StationProperties::slot_urlCurrentIndexChanged(const QString &url)
{
    if (const PresetStreamPtr stream = m_preset.findStreamByUrl(url))
        showStreamOptions(stream);
}
