#!/bin/sh
# The compiler launcher: runs the compiler through ccache so that a clone of
# the same commit in another folder hits the cache. Arguments: the source
# root, ccache, then the compiler and its arguments.
#
# ccache hashes paths under the source root relative to it, and leaves out
# the working folder; the sloppiness lets it cache sources that start from a
# precompiled header, hashing the checksum file beside it instead of the
# precompiled file (which names the folder it was made in); the depend mode
# takes the included files from the compiler's own dependency list instead of
# running the preprocessor once more on every miss. The paths clang's
# precompiled-header arguments carry after -Xclang are not rewritten by
# ccache, so they are made relative to the working folder here.
base=$1
ccache=$2
shift 2
export CCACHE_BASEDIR="$base" CCACHE_NOHASHDIR=1 CCACHE_DEPEND=1
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime CCACHE_PCH_EXTSUM=1
count=$#
prev=""
while [ "$count" -gt 0 ]; do
    arg=$1
    shift
    count=$((count - 1))
    new=$arg
    if [ "$prev" = "-Xclang" ]; then
        case $arg in
            "$base"/*) new=$(realpath -m --relative-to=. "$arg") ;;
        esac
    fi
    set -- "$@" "$new"
    prev=$arg
done
exec "$ccache" "$@"
