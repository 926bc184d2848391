# The order of the program's libraries at start-up.
#
# Before main() the dynamic loader looks up every symbol the loaded libraries
# need, searching the program's libraries one after another in the order the
# program names them, then the ones they name, and so on (some 190 libraries
# here, most brought by QtWebKit and FFmpeg). A symbol that lives in a library
# far down that list costs a visit to every library before it: on this system
# half of the time before main() went into those searches. Naming the
# libraries most symbols are found in right after the program's own, most
# used first, shortens them; it was measured at 12-20 ms of a start.
#
# The list comes from the loader's own account of a start
# (LD_DEBUG=bindings): the system libraries that answered the most look-ups.
# Moving them up may not change which library a symbol binds to: a library
# earlier in the list must not define a strong symbol a later one also
# defines. Checked for this list on Debian 12 with nm -D over every loaded
# library (only weak C++ template copies, which are the same code, change
# hands). A library not found is left out; the program then loads it where
# it did before.
set(ONDAVIA_STARTUP_LIBRARIES
    libc.so.6 libcrypto.so.3 libQt5Core.so.5 libstdc++.so.6 libtag.so.1 libQt5Gui.so.5 libglib-2.0.so.0
    libsqlite3.so.0 libQt5Widgets.so.5 libQt5Qml.so.5
    libQt5Quick.so.5 libsrt-gnutls.so.1.5 libgio-2.0.so.0 libicuuc.so.72 libnettle.so.8 libgnutls.so.30
    libmbedcrypto.so.7 libavutil.so.57 libcodec2.so.1.0 libunistring.so.2 libgobject-2.0.so.0
    libpango-1.0.so.0 libdbus-1.so.3 libcairo.so.2 libm.so.6 libxml2.so.2 libQt5WebKit.so.5
    libQt5WebKitWidgets.so.5 libharfbuzz.so.0 libquazip5.so.1 liblcms2.so.2 libhogweed.so.6 libzvbi.so.0
    libX11.so.6 libmount.so.1 libQt5Sensors.so.5 libpulse.so.0 libsystemd.so.0 libpng16.so.16
    libQt5Network.so.5 libxslt.so.1 libssh-gcrypt.so.4 libssl.so.3 libfreetype.so.6 libgstreamer-1.0.so.0
    libFLAC.so.12 libsodium.so.23 libopenmpt.so.0 libgmp.so.10 libgssapi_krb5.so.2 libvorbis.so.0
    libpixman-1.so.0 libjpeg.so.62 libz.so.1 libselinux.so.1 libzstd.so.1 libavcodec.so.59 libogg.so.0
    libfontconfig.so.1 libmp3lame.so.0)

option(ONDAVIA_STARTUP_ORDER "Name the most used system libraries first in the program" ON)

# target: the program; ARGN: its own libraries, named first.
function(ondavia_startup_link_order target)
    if(NOT ONDAVIA_STARTUP_ORDER OR ONDAVIA_SANITIZE OR ONDAVIA_TSAN OR ONDAVIA_FUZZ)
        return()
    endif()
    set(found)
    foreach(name IN LISTS ONDAVIA_STARTUP_LIBRARIES)
        find_library(path NAMES ${name} NO_CACHE)
        if(path)
            list(APPEND found ${path})
        endif()
        unset(path)
    endforeach()
    if(found)
        # After the program's own libraries, kept even where the program
        # calls nothing of them directly (a library the loader meets again
        # further down stays where it first came).
        set(own)
        foreach(library IN LISTS ARGN)
            list(APPEND own "$<TARGET_LINKER_FILE:${library}>")
        endforeach()
        target_link_libraries(${target} PRIVATE "-Wl,--push-state,--no-as-needed" ${own} ${found} "-Wl,--pop-state")
    endif()
endfunction()
