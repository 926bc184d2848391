#pragma once

#include "streams/mediatags.h"

// The tag queue of a stream's finished recording files. A file joins it as
// it is closed (on any thread, the audio library's included) and is handled
// later, once its encoder has let go of it: a file shorter than the
// clean-up minimum is removed (the status bar names it), any other gets its
// tags while "SaveAudioTags" is on.
class RecordedFileTags : public CMediaTags
{
public:
    bool sendTags(const BASS::Song &song) override;

protected:
    // Every finished file is queued: its length is judged when it is sent.
    bool acceptsTags(const BASS::Song &song) const override;
};
