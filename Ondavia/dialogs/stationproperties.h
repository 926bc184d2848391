#pragma once
// The station editor: one station record with its name, folder, location,
// genre, tags, website, comment, volume, logo, recording format and its
// streams. The dialog works on its own copy of the record; the caller reads
// the edited record back with preset() once exec() returned Accepted. The
// only thing it writes itself is the station's logo picture: a pasted logo
// waits in a temporary file and becomes "<station id>.png" in the logos
// folder on OK; Cancel removes it.

#include "presets/preset.h"

#include <QDialog>
#include <QString>

#include <memory>

class Ui_StationPropertiesClass;

class StationProperties : public QDialog
{
    Q_OBJECT

public:
    StationProperties(QWidget *parent, bool readOnly);
    ~StationProperties() override;

    // Fills the dialog from the record; null fills it from the playing station.
    void setPreset(Preset *station);
    // An empty URL passes OK (a suggestion may name no stream).
    void setUrlOptional();
    Preset &preset() { return m_preset; }

    // The stream type codes the type box offers, in its order.
    static QList<int> streamTypeCodes();

    Ui_StationPropertiesClass *form() const { return ui.get(); }
    // The file a pasted logo waits in until OK (empty: nothing pasted).
    QString pastedLogoFile() const { return m_pastedFile; }

signals:
    void signal_GetCurrentStream(Preset &preset);

public slots:
    void slot_lookUpCountry();
    void slot_GetCurrentStream(Preset &preset);
    void slot_getCurrent();
    void slot_Accepted();
    void slot_setRecordingFormat();
    void slot_pasteLogo();
    void slot_copyDetails();
    void slot_addStream();
    void slot_deleteStream();
    void slot_countryCurrentIndexChanged(int index);
    void slot_urlCurrentIndexChanged(const QString &url);

public:
    void reject() override;

private:
    void addStreamType(int code);
    void addUrlEntry(const PresetStreamPtr &stream);
    PresetStreamPtr streamOfEntry(int index) const;
    void showStreamOptions(const PresetStreamPtr &stream);
    QString logoTarget();
    void dropPastedLogo();

    std::unique_ptr<Ui_StationPropertiesClass> ui;
    Preset m_preset;
    QString m_logoFile;
    QString m_pastedFile;
    bool m_urlOptional = false;
    bool m_readOnly = false;
    bool m_defaultLogo = false;
};
