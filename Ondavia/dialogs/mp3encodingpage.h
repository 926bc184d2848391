#pragma once

#include "cencoderparams.h"

#include <QMap>
#include <QSharedPointer>
#include <QWidget>

class QComboBox;
class QLabel;

// The encoder options of the four re-encoding output types (MP3, WMA, AAC,
// OGG) on one page: the user picks a type, an encoding, a bitrate or
// quality and the channels; the page keeps one option record per type,
// shows the text that record builds and stores every type's text on save.
class Mp3EncodingPage : public QWidget
{
    Q_OBJECT
public:
    explicit Mp3EncodingPage(QWidget *parent = nullptr);

    // Reads the four stored option texts and shows the current recording type.
    void load();
    // Stores the four option texts; answers true.
    bool save();
    // Shows the options of a recording type (RAW and unknown types change
    // nothing), keeping what was chosen for each type so far.
    void showType(int type);

    // The record of a type (0: the type selected in the type list).
    QSharedPointer<BASS::CEncoderParams> params(int type = 0) const;
    // The option text the type's record builds (0: the selected type).
    QString commandLine(int type = 0) const;

    QComboBox *typesBox() const { return m_cbTypes; }
    QComboBox *channelsBox() const { return m_cbChannels; }
    QComboBox *encodingBox() const { return m_cbEncoding; }
    QComboBox *qualityBox() const { return m_cbQuality; }
    QLabel *commandLineLabel() const { return m_lblCommandLine; }

public slots:
    void slot_typesIndexChanged(int index);
    void slot_encodingIndexChanged(int index);
    void slot_qualityIndexChanged(int index);
    void slot_channelsIndexChanged(int index);

protected:
    void addEncodingType(int code);
    void fillEncodings();
    void fillWmaEncodings();
    void fillAacEncodings();
    void fillOggEncodings();
    void fillBitrates(int type);
    void fillQualityLevels(int type);
    void fillQualities(int type);

private:
    int selectedType() const;
    // Selects the encoding of the type's record and its value list.
    void showRecord(int type);
    // The value list of an encoding; a choice made by the user first clears
    // the values the old encoding had, so only what the new one reads stays.
    void showEncoding(int index, bool chosenByUser);
    void showCommandLine();
    // The record's mode of an encoding entry and back: OGG's constant
    // bitrate is the record's bitrate mode.
    static int recordMode(int type, int entryCode);
    static int entryCode(int type, int recordMode);

    QMap<int, QSharedPointer<BASS::CEncoderParams>> m_params;
    bool m_filling = false;
    QComboBox *m_cbTypes = nullptr;
    QComboBox *m_cbChannels = nullptr;
    QComboBox *m_cbEncoding = nullptr;
    QComboBox *m_cbQuality = nullptr;
    QLabel *m_lblCommandLine = nullptr;
};
