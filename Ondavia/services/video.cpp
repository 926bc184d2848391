/*
 * Constructors, copying and assignment of the record holder: only the record is copied, neither
 * the parent nor the checked mark.
 */
#include "video.h"

Video::Video(QObject *parent)
    : QObject(parent)
{
}

Video::Video(const DownloadVideo &record)
    : QObject(nullptr)
    , m_record(record)
{
}

Video::Video(const Video &other)
    : QObject(nullptr)
    , m_record(other.m_record)
{
}

Video &Video::operator=(const Video &other)
{
    if (this != &other)
        m_record = other.m_record;
    return *this;
}

Video::~Video() = default;
