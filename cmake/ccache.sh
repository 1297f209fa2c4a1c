#!/bin/sh
# The compiler launcher where ccache is installed: cmake/ccache.sh SOURCE_ROOT CCACHE COMPILER...
# Paths under the source root are hashed relative to the build folder, so a clone in another
# folder hits the cache of this one. Precompiled headers are cached too where ccache may ignore
# time macros and the defines a header was made with (the compiler refuses one made with others).
root=$1
ccache=$2
shift 2
# A precompiled header made again: ccache would hash the old one beside it as if it were included,
# a key no fresh folder has, and the new header (never the same bytes twice) would then make every
# file that includes it miss as well. Without the old one the key is the same in every folder.
previous=
for argument in "$@"; do
    if [ "$previous" = -o ]; then
        case $argument in *.gch | *.pch) rm -f "$argument" ;; esac
    fi
    previous=$argument
done
CCACHE_BASEDIR=$root CCACHE_SLOPPINESS=pch_defines,time_macros exec "$ccache" "$@"
