/*
 * Writes artist, title, album, comment and an optional JPEG cover into an existing audio file
 * through TagLib. writeTo picks a writer by the file name's suffix: MP3, MP4 and FLAC each store
 * the cover in their own way, and other formats get the four texts only. Each writer opens the
 * file, changes the tag in memory and reaches the disk only with save(), whose result travels back
 * to the caller.
 */
#include "recordingtags.h"
#include "logcategories.h"

#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mp4tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tag.h>
#include <taglib/xiphcomment.h>

#include <QDebug>
#include <QFile>

namespace {

TagLib::String toTag(const QString &text)
{
    return TagLib::String(text.toUtf8().constData(), TagLib::String::UTF8);
}

void setText(TagLib::Tag *tag, const RecordingTags &tags)
{
    // The old texts are replaced even where the new one is empty, so nothing is merged with what
    // the file held.
    tag->setArtist(toTag(tags.artist));
    tag->setTitle(toTag(tags.title));
    tag->setAlbum(toTag(tags.album));
    tag->setComment(toTag(tags.comment));
}

TagLib::ByteVector bytes(const QByteArray &data)
{
    // The explicit size matters: JPEG data holds zero bytes, which would end a plain C string
    // early.
    return TagLib::ByteVector(data.constData(), static_cast<unsigned int>(data.size()));
}

bool writeMpeg(const QString &path, const RecordingTags &tags)
{
    TagLib::MPEG::File file(QFile::encodeName(path).constData());
    if (!file.isValid())
        return false;
    // True creates the tag when the file has none, so the pointer can be used unchecked.
    TagLib::ID3v2::Tag *tag = file.ID3v2Tag(true);
    setText(tag, tags);
    if (!tags.coverJpeg.isEmpty()) {
        // Without this the new cover would sit beside the old ones. With no new cover the old
        // pictures stay.
        tag->removeFrames("APIC");
        auto *picture = new TagLib::ID3v2::AttachedPictureFrame;
        picture->setMimeType("image/jpeg");
        picture->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
        picture->setPicture(bytes(tags.coverJpeg));
        // The tag takes ownership of the frame and deletes it; it must not be deleted here.
        tag->addFrame(picture);
    }
    // Only the tag in front: no ID3v1 or APE block after the audio.
    return file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers);
}

bool writeMp4(const QString &path, const RecordingTags &tags)
{
    TagLib::MP4::File file(QFile::encodeName(path).constData());
    if (!file.isValid() || !file.tag())
        return false;
    setText(file.tag(), tags);
    if (!tags.coverJpeg.isEmpty()) {
        TagLib::MP4::CoverArtList covers;
        covers.append(TagLib::MP4::CoverArt(TagLib::MP4::CoverArt::JPEG, bytes(tags.coverJpeg)));
        // setItem replaces the whole "covr" entry, so no removal is needed first.
        file.tag()->setItem("covr", TagLib::MP4::Item(covers));
    }
    return file.save();
}

bool writeFlac(const QString &path, const RecordingTags &tags)
{
    TagLib::FLAC::File file(QFile::encodeName(path).constData());
    if (!file.isValid())
        return false;
    setText(file.xiphComment(true), tags);
    if (!tags.coverJpeg.isEmpty()) {
        file.removePictures();
        auto *picture = new TagLib::FLAC::Picture;
        picture->setMimeType("image/jpeg");
        picture->setType(TagLib::FLAC::Picture::FrontCover);
        picture->setData(bytes(tags.coverJpeg));
        // The file object owns the picture from here on.
        file.addPicture(picture);
    }
    return file.save();
}

} // namespace

bool RecordingTags::writeTo(const QString &path) const
{
    // Only the suffix test uses the lower-case copy; the file is opened by its original path,
    // since file names can be case-sensitive.
    const QString lower = path.toLower();
    bool ok = false;
    if (lower.endsWith(QLatin1String(".mp3"))) {
        ok = writeMpeg(path, *this);
    } else if (lower.endsWith(QLatin1String(".m4a")) || lower.endsWith(QLatin1String(".mp4"))) {
        ok = writeMp4(path, *this);
    } else if (lower.endsWith(QLatin1String(".flac"))) {
        ok = writeFlac(path, *this);
    } else {
        // OGG, WMA and whatever else TagLib reads; a raw AAC stream (ADTS)
        // has no tag of its own and stays as it is.
        TagLib::FileRef file(QFile::encodeName(path).constData());
        if (!file.isNull() && file.tag()) {
            setText(file.tag(), *this);
            ok = file.save();
        }
    }
    if (!ok)
        qCWarning(lcEngine).noquote() << "RecordingTags: could not tag" << path;
    return ok;
}
