/*
 * Edits how recordings are named: a format text with placeholders, a date format and a folder
 * rule. The caller fills the fields through the setters and reads them back through the matching
 * getters; nothing is written to the settings here. The help label doubles as a tool, since its
 * links carry a placeholder or the word "Default", and slot_helpLinkActivated() pastes the
 * matching text into the format field. The Test button shows the format with the placeholders
 * filled in for the present moment.
 */
#include "recordingformatdlg.h"

#include "core/programobjects.h"
#include "environment.h"
#include "messageboxes.h"
#include "settings/appsettings.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The help links carry these texts, slot_helpLinkActivated() looks for them in the clicked link,
// and testText() replaces them, so all three have to use the same constants.
const char *const StationNamePlaceholder = "%StationName%";
const char *const DatePlaceholder = "%Date%";
const char *const TimePlaceholder = "%Time%";
const char *const DefaultDateFormat = "dd.MMM.yyyy";

// Kept as the data of the combo box rows, so code asks for the type and not the row number; the
// rows can be reordered or translated without touching the getters.
enum FolderType {
    FolderNone = 0,
    FolderStationName = 1,
    FolderCustom = 2,
};

} // namespace

RecordingFormatDlg::RecordingFormatDlg(QWidget *parent)
    : QT_EXT::BaseDialog(parent)
{
    setObjectName(QStringLiteral("RecordingFormatDlg"));
    resize(400, 310);
    auto *grid = new QGridLayout(this);
    grid->setSpacing(6);
    grid->setContentsMargins(11, 11, 11, 11);

    m_lblHelp = new QLabel(this);
    m_lblHelp->setObjectName(QStringLiteral("lblHelp"));
    m_lblHelp->setTextFormat(Qt::RichText);
    m_lblHelp->setMinimumHeight(64);
    m_lblHelp->setOpenExternalLinks(false);
    m_lblFormat = new QLabel(tr("Format"), this);
    m_lblFormat->setObjectName(QStringLiteral("lblFormat"));
    QFont bold = m_lblFormat->font();
    bold.setBold(true);
    m_lblFormat->setFont(bold);
    m_teFormat = new QLineEdit(this);
    m_teFormat->setObjectName(QStringLiteral("teFormat"));
    m_btTest = new QPushButton(tr("Test"), this);
    m_btTest->setObjectName(QStringLiteral("btTest"));
    m_btTest->setMaximumWidth(100);
    auto *line = new QFrame(this);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    m_lblDateFormat = new QLabel(tr("Date Format"), this);
    m_lblDateFormat->setObjectName(QStringLiteral("lblDateFormat"));
    m_cbDateFormats = new QComboBox(this);
    m_cbDateFormats->setObjectName(QStringLiteral("cbDateFormats"));
    m_cbDateFormats->setEditable(true);
    m_lblFolderType = new QLabel(tr("Folder Options"), this);
    m_lblFolderType->setObjectName(QStringLiteral("lblFolderType"));
    m_cbFolderTypes = new QComboBox(this);
    m_cbFolderTypes->setObjectName(QStringLiteral("cbFolderTypes"));
    m_teFolder = new QLineEdit(this);
    m_teFolder->setObjectName(QStringLiteral("teFolder"));
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttonBox->setObjectName(QStringLiteral("buttonBox"));

    grid->addWidget(m_lblHelp, 0, 0, 1, 3);
    grid->addWidget(m_lblFormat, 1, 0);
    grid->addWidget(m_teFormat, 1, 1);
    grid->addWidget(m_btTest, 1, 2);
    grid->addWidget(line, 2, 0, 1, 3);
    grid->addWidget(m_lblDateFormat, 3, 0);
    grid->addWidget(m_cbDateFormats, 3, 1, 1, 2);
    grid->addWidget(m_lblFolderType, 4, 0);
    grid->addWidget(m_cbFolderTypes, 4, 1, 1, 2);
    grid->addWidget(m_teFolder, 5, 1, 1, 2);
    grid->setRowStretch(6, 1);
    grid->addWidget(m_buttonBox, 7, 0, 1, 3);

    setButtonBox(m_buttonBox, m_teFormat);
    connect(m_btTest, &QPushButton::clicked, this, &RecordingFormatDlg::slot_Test);
    connect(m_lblHelp, &QLabel::linkActivated, this, &RecordingFormatDlg::slot_helpLinkActivated);
    connect(m_cbFolderTypes, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &RecordingFormatDlg::slot_folderTypesIndexChanged);

    // The help: each placeholder with a link that inserts it, then one for
    // the stored default format.
    const auto link = [](const QString &target, const QString &text) {
        return QStringLiteral("<a href=\"%1%2\"> %3</a>").arg(QStringLiteral("vtr://"), target, text);
    };
    const struct {
        const char *placeholder;
        QString description;
    } placeholders[] = {
        {StationNamePlaceholder, tr("Station Name")},
        {DatePlaceholder, tr("Current Date")},
        {TimePlaceholder, tr("Current Time")},
    };
    QString help = QStringLiteral("<html>");
    bool first = true;
    for (const auto &entry : placeholders) {
        const QString name = QLatin1String(entry.placeholder);
        help += QStringLiteral("%1=%2").arg(name, entry.description);
        if (first)
            help += QLatin1Char(' ');
        help += link(name, tr("Add")) + QStringLiteral("<br>");
        first = false;
    }
    help += link(QStringLiteral("Default"), tr("Add Default format"));
    help += QStringLiteral("</html>");
    m_lblHelp->setText(help);

    m_cbDateFormats->addItems({QStringLiteral("dd.MM.yyyy"), QStringLiteral("MM.dd.yyyy"),
                               QStringLiteral("dd.MMM.yyyy"), QStringLiteral("ddd.MMM.yyyy"),
                               QStringLiteral("yyyy.MM.dd"), QStringLiteral("yyyy.dd.MM"),
                               QStringLiteral("yyyy.MMM.dd")});
    m_cbFolderTypes->addItem(tr("None"), FolderNone);
    m_cbFolderTypes->addItem(tr("Station Name"), FolderStationName);
    m_cbFolderTypes->addItem(tr("Custom"), FolderCustom);
    // Brings the folder field in line with the starting row without relying on a signal sent while
    // the box was being filled. That row is "None", so the field starts out disabled.
    slot_folderTypesIndexChanged(m_cbFolderTypes->currentIndex());
    setWindowTitle(tr("Recording Format"));
}

void RecordingFormatDlg::setFormat(const QString &format)
{
    m_teFormat->setText(format);
}

QString RecordingFormatDlg::format() const
{
    return m_teFormat->text();
}

void RecordingFormatDlg::setDateFormat(const QString &format)
{
    // An empty setting falls back to "dd.MMM.yyyy", the third entry. The search respects case
    // because letters in date patterns change meaning with it: "MM" is the month, "mm" the
    // minutes.
    const QString wanted = format.isEmpty() ? QLatin1String(DefaultDateFormat) : format;
    const int index = m_cbDateFormats->findText(wanted, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        m_cbDateFormats->setCurrentIndex(index);
}

QString RecordingFormatDlg::dateFormat() const
{
    // The box is editable, so this can be a pattern the user typed and not one of the listed
    // entries.
    return m_cbDateFormats->currentText();
}

void RecordingFormatDlg::setFolderFormat(const QString &format)
{
    // Anything that is not recognised below is taken as the user's own folder text. An empty
    // format counts as the station name folder, not as no folder.
    int type = FolderCustom;
    if (format.isEmpty() || format == QLatin1String(FOLDER_STATION_NAME))
        type = FolderStationName;
    else if (format == QLatin1String(FOLDER_NONE))
        type = FolderNone;
    m_cbFolderTypes->setCurrentIndex(m_cbFolderTypes->findData(type));
    if (type == FolderCustom)
        m_teFolder->setText(format);
    // Called directly because setCurrentIndex() sends no signal when the index stays the same, and
    // the folder field would then keep its old state.
    slot_folderTypesIndexChanged(m_cbFolderTypes->currentIndex());
}

QString RecordingFormatDlg::folderFormat() const
{
    if (m_cbFolderTypes->currentIndex() < 0)
        return QString();
    // The reverse of setFolderFormat(): the two fixed types return their constants, and the custom
    // type returns the text as typed.
    switch (m_cbFolderTypes->currentData().toInt()) {
    case FolderNone: return QLatin1String(FOLDER_NONE);
    case FolderStationName: return QLatin1String(FOLDER_STATION_NAME);
    default: return m_teFolder->text();
    }
}

bool RecordingFormatDlg::canAccept()
{
    // Only an empty field is refused; the placeholders are not checked, so a fixed text without
    // any of them is accepted.
    return !m_teFormat->text().isEmpty();
}

void RecordingFormatDlg::slot_helpLinkActivated(const QString &link)
{
    QString text;
    for (const char *placeholder : {StationNamePlaceholder, DatePlaceholder, TimePlaceholder}) {
        if (link.indexOf(QLatin1String(placeholder)) > 0) {
            text = QLatin1String(placeholder);
            break;
        }
    }
    // Read from the settings at the time of the click. If no format is stored there, nothing is
    // pasted and the field just gets the focus.
    if (text.isEmpty() && link.indexOf(QLatin1String("Default")) > 0)
        text = AppSettings::instance().GetRecordingFormat();
    if (!text.isEmpty()) {
        // Through the clipboard, so it lands at the cursor over a selection.
        QApplication::clipboard()->setText(text);
        // Replaces whatever the user had on the clipboard. The text stays there afterwards and can
        // be pasted again.
        m_teFormat->paste();
    }
    m_teFormat->setFocus();
}

QString RecordingFormatDlg::testText() const
{
    // Read once, so date and time belong to the same moment even if midnight passes during the
    // replacements.
    const QDateTime now = QT_EXT::clock();
    QString text = m_teFormat->text();
    // A fixed sample stands in for the name, and case is ignored, so "%stationname%" works too. At
    // 14:05, "%StationName% %Time%" gives "Station Name 14.05" in an untranslated program.
    text.replace(QLatin1String(StationNamePlaceholder), tr("Station Name"), Qt::CaseInsensitive);
    text.replace(QLatin1String(DatePlaceholder), now.date().toString(m_cbDateFormats->currentText()),
                 Qt::CaseInsensitive);
    text.replace(QLatin1String(TimePlaceholder), now.time().toString(QStringLiteral("hh.mm")), Qt::CaseInsensitive);
    return text;
}

void RecordingFormatDlg::slot_Test()
{
    QT_EXT::msgInformation(testText(), QString(), this);
    m_teFormat->setFocus();
}

void RecordingFormatDlg::slot_folderTypesIndexChanged(int index)
{
    // With no row selected, itemData() is invalid and converts to 0, which is FolderNone, so the
    // field is disabled. Its text is kept and shows again when the user returns to the custom
    // type.
    m_teFolder->setEnabled(m_cbFolderTypes->itemData(index).toInt() == FolderCustom);
}
