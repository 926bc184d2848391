#pragma once

#include "presets/treeitem.h"

#include <QDateTime>
#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QTreeWidgetItem>
#include <QVariant>

#include <memory>

class Preset;
class QTreeWidget;

// The record behind a station row of the station trees. It holds a shared
// station record when the row shows a station of the program, and plain
// texts when the row was built from directory data without one; every
// accessor answers from the record when there is one, else from the texts.
// Texts and maps are made on their first use and freed with the item; the
// station record is shared with whoever else holds it.
class TreeStationItem : public TreeItem
{
public:
    explicit TreeStationItem(int type);
    ~TreeStationItem() override;

    void setPreset(const QSharedPointer<Preset> &preset) { m_preset = preset; }
    const QSharedPointer<Preset> &presetRef() const { return m_preset; }
    Preset *preset() const { return m_preset.data(); }

    // The stream a per-stream child row shows (see streamUrl).
    void setStreamIndex(int index) { m_streamIndex = index; }

    // The row's own texts, used when it has no station record.
    void setGroupName(const QString &name);   // the name text
    void setGroupKey(const QString &country); // the country text
    void setStateText(const QString &text);
    void setGenreText(const QString &text);
    void setCommentText(const QString &text);
    void setLogoText(const QString &text);
    void setUrlText(const QString &text);
    void setWebsiteText(const QString &text);
    void setOptionsText(const QString &text);
    void setCustomTagText(const QString &text);
    // The directory's own text; set and not empty, it marks a row without a
    // record as external.
    void setDirectoryText(const QString &text);
    QString optionsText() const;

    void setKeyText(const QString &text) { m_keyText = text; }
    QString keyText() const { return m_keyText; }
    void setFlag(bool flag) { m_flag = flag; }
    bool flag() const { return m_flag; }
    void setParentItem(QTreeWidgetItem *row) { m_parentItem = row; }
    QTreeWidgetItem *parentItem() const { return m_parentItem; }
    void setUserValue(const QVariant &value) { m_userValue = value; }
    QVariant userValue() const { return m_userValue; }
    bool hasUserValue() const { return m_userValue.isValid(); }
    void setRowState(int state) { m_rowState = state; }
    int rowState() const { return m_rowState; }
    void setStreamType(int code) { m_streamType = code; }
    int streamType() const { return m_streamType; }

    // Child rows the station trees keep with the row, by stream type and by text.
    QMap<int, QTreeWidgetItem *> &childMap();
    QMap<QString, QTreeWidgetItem *> &childMap2();

    QString name() const;
    QString country() const;
    QString countryState() const;
    QString genre() const;
    QString tags() const;
    QString comment() const;
    QString logo() const;
    QString website() const;
    QString customTag() const;
    QString listenUrl() const;
    // The current stream's URL, or that of the stream at the stream index
    // when it lies above 0 and inside the record's streams; always cut
    // before the first "|".
    QString streamUrl() const;
    QString stationId() const;
    QString bitrateText() const;
    // The bitrate text read as a number up to its first space (after the
    // first character); 0 when it is none.
    int bitrateNumber() const;
    int playCount() const;
    QDateTime dateAdded() const;
    QDateTime lastPlayed() const;
    bool hasMetadata() const;
    bool usesLastUrl() const;
    bool isFavorite() const;
    // Sets the record's favourite flag; nothing without a record.
    void setFavorite(bool on);
    bool isExternal() const;
    bool commentIsEmpty() const;
    bool hasListenUrl() const;
    bool hasWebsite() const;
    QString directoryText() const;
    bool hasDirectoryText() const;

    // Source tests on the stream URL, else the listen URL (case-sensitive).
    bool isLastFM() const;
    bool isLive365() const;
    bool isShoutcast() const;
    // The row shows a playing, stalled or connected station.
    bool isActive() const;

private:
    static QString textOf(const std::unique_ptr<QString> &text) { return text ? *text : QString(); }
    static void store(std::unique_ptr<QString> &member, const QString &text);

    int m_streamIndex = 0;
    bool m_flag = false;
    QTreeWidgetItem *m_parentItem = nullptr;
    QString m_keyText;
    std::unique_ptr<QString> m_directoryText;
    std::unique_ptr<QString> m_name;
    std::unique_ptr<QString> m_country;
    std::unique_ptr<QString> m_state;
    std::unique_ptr<QString> m_options;
    std::unique_ptr<QString> m_genre;
    std::unique_ptr<QString> m_tags;
    std::unique_ptr<QString> m_comment;
    std::unique_ptr<QString> m_logo;
    std::unique_ptr<QString> m_url;
    std::unique_ptr<QString> m_website;
    std::unique_ptr<QString> m_customTag;
    QVariant m_userValue;
    QSharedPointer<Preset> m_preset;
    std::unique_ptr<QMap<int, QTreeWidgetItem *>> m_childMap;
    std::unique_ptr<QMap<QString, QTreeWidgetItem *>> m_childMap2;
    int m_rowState = 0;
    int m_streamType = 0;
};

// A tree-widget row of the station trees. It points at its station item
// (not owned) and orders rows by the tree's sort column.
class StationTreeWidgetItem : public QTreeWidgetItem
{
public:
    // Adds the row to the tree widget (top level) or under the parent row.
    StationTreeWidgetItem(QTreeWidget *tree, TreeStationItem *item);
    StationTreeWidgetItem(QTreeWidgetItem *parent, TreeStationItem *item);
    ~StationTreeWidgetItem() override;

    TreeStationItem *stationItem() const { return m_item; }
    void setStationItem(TreeStationItem *item) { m_item = item; }

    bool operator<(const QTreeWidgetItem &other) const override;

private:
    TreeStationItem *m_item = nullptr;
};
