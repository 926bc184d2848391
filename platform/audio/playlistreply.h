// Playlist replies a URL creator follows itself (NET_PLAYLIST 2): PLS and
// M3U. Only the stream URLs are read; titles and lengths are the engine's.
#pragma once

#include <string>
#include <vector>

namespace ondaudio {

enum class PlaylistKind { None, Pls, M3u };

// From the reply's content type, else the URL's extension.
PlaylistKind playlistKind(const std::string &contentType, const std::string &url);
// True when the body reads as a playlist (not an audio stream mislabelled).
bool looksLikePlaylist(const std::string &body);
// The http(s) URLs of the body in order; relative ones resolved against base.
std::vector<std::string> playlistEntries(const std::string &body, const std::string &base);

} // namespace ondaudio
