# ondavia_glob_sources(<out-var> <dir>... [EXCLUDE <regex>...])
# Collects the C++ sources, headers, forms and resource files under each dir.
function(ondavia_glob_sources out)
    cmake_parse_arguments(ARG "" "" "EXCLUDE" ${ARGN})
    set(files)
    foreach(dir IN LISTS ARG_UNPARSED_ARGUMENTS)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS
            ${dir}/*.cpp ${dir}/*.c ${dir}/*.h ${dir}/*.ui ${dir}/*.qrc)
        list(APPEND files ${found})
    endforeach()
    foreach(rx IN LISTS ARG_EXCLUDE)
        list(FILTER files EXCLUDE REGEX "${rx}")
    endforeach()
    list(SORT files)
    set(${out} ${files} PARENT_SCOPE)
endfunction()

# ondavia_precompile(<target>)
# The target's C++ sources start from the precompiled Qt headers. The header
# is named by its include name, so that nothing the compiler cache hashes
# names the clone's folder; the compiler cache hashes a checksum of what
# makes the precompiled header (the header, Qt's and the compiler's
# versions; the flags are in every source's own command line) instead of the
# precompiled file, which differs from one folder to the next.
option(ONDAVIA_PCH "Precompile the Qt headers most sources include" ON)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/cmake/pch/ondavia_pch.h)
file(SHA256 ${PROJECT_SOURCE_DIR}/cmake/pch/ondavia_pch.h ONDAVIA_PCH_HASH)
function(ondavia_precompile target)
    if(NOT ONDAVIA_PCH)
        return()
    endif()
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch)
    target_precompile_headers(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:<ondavia_pch.h>>")
    set(sum "${ONDAVIA_PCH_HASH} Qt ${Qt5Core_VERSION} ${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION} ${target}\n")
    foreach(ext gch pch)
        file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${target}.dir/cmake_pch.hxx.${ext}.sum
            CONTENT "${sum}")
    endforeach()
endfunction()

# ondavia_suite_pch(<suite> <libs>...)
# A test suite reuses the precompiled headers of the suites over the same
# highest library: GCC takes a precompiled header only where every macro it
# was made with is defined alike, so one is made per library with the
# suites' own set (the test support and QtTest on top of that library).
function(ondavia_suite_pch suite)
    if(NOT ONDAVIA_PCH)
        return()
    endif()
    set(base none)
    foreach(lib OndaviaCore bassqt QtExtLib platform_audio platform_desktop)
        if(lib IN_LIST ARGN)
            set(base ${lib})
            break()
        endif()
    endforeach()
    set(host ondavia_suite_pch_${base})
    if(NOT TARGET ${host})
        add_library(${host} OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch/pch_host.cpp)
        target_link_libraries(${host} PRIVATE ondavia_testsupport Qt5::Test)
        if(NOT base STREQUAL "none")
            target_link_libraries(${host} PRIVATE ${base})
        endif()
        set_target_properties(${host} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
        ondavia_precompile(${host})
    endif()
    target_precompile_headers(${suite} REUSE_FROM ${host})
endfunction()

# ondavia_library(<name> DIRS <dir>... [EXCLUDE <regex>...] [STATIC])
# A library from the globbed folders; an empty folder still builds. The
# program's own libraries are shared when ONDAVIA_SHARED_LIBS is on (the
# default), so that the many test programs link one copy of them instead of
# each carrying all of it with its debug information; STATIC keeps a helper
# library static (the test support, whose symbols each suite picks).
function(ondavia_library name)
    cmake_parse_arguments(ARG "STATIC" "" "DIRS;EXCLUDE" ${ARGN})
    ondavia_glob_sources(src ${ARG_DIRS} EXCLUDE ${ARG_EXCLUDE})
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_stub.cpp)
    if(NOT EXISTS ${stub})
        file(WRITE ${stub} "// keeps an empty library buildable\nnamespace { [[maybe_unused]] int ${name}_stub = 0; }\n")
    endif()
    if(ONDAVIA_SHARED_LIBS AND NOT ARG_STATIC)
        add_library(${name} SHARED ${src} ${stub})
    else()
        add_library(${name} STATIC ${src} ${stub})
    endif()
    set_target_properties(${name} PROPERTIES AUTOUIC_SEARCH_PATHS "${ARG_DIRS}")
    ondavia_precompile(${name})
endfunction()

# ondavia_version_note(<target> VERSION <a.b[.c[.d]]> PRODUCT <text> DESCRIPTION <text>)
# Builds the version note (the ELF note ".note.ondavia.version") into one of
# our program files: the crash log's list of modules gives its company
# ("Quenvale"), product, description and version from it.
function(ondavia_version_note target)
    cmake_parse_arguments(ARG "" "VERSION;PRODUCT;DESCRIPTION" "" ${ARGN})
    string(REPLACE "." ";" parts "${ARG_VERSION}.0.0.0")
    list(GET parts 0 ONDAVIA_NOTE_MAJOR)
    list(GET parts 1 ONDAVIA_NOTE_MINOR)
    list(GET parts 2 ONDAVIA_NOTE_BUILD)
    list(GET parts 3 ONDAVIA_NOTE_REVISION)
    set(ONDAVIA_NOTE_TARGET ${target})
    set(ONDAVIA_NOTE_PRODUCT "${ARG_PRODUCT}")
    set(ONDAVIA_NOTE_DESCRIPTION "${ARG_DESCRIPTION}")
    set(note ${CMAKE_CURRENT_BINARY_DIR}/${target}_versionnote.cpp)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/versionnote.cpp.in ${note} @ONLY)
    target_sources(${target} PRIVATE ${note})
    # The note's layout (core/fileversioninfo.h), header only.
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
        target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/Ondavia)
    endif()
endfunction()

# ondavia_add_qtest(<name> SOURCES <files>... [LIBS <targets>...] [TIMEOUT <s>] [LABELS <l>...] [XVFB]
#                   [DATABASE_TEMPLATES])
# One QtTest executable, run headless on the no-sound device. With XVFB the
# suite runs on the X server xvfb-run starts for it (QT_QPA_PLATFORM=xcb);
# without xvfb-run it runs offscreen with ONDAVIA_MISSING_XVFB set, which the
# suite reports as the missing program. DATABASE_TEMPLATES builds the shipped
# database templates first and tells the suite their folder
# (ONDAVIA_DATABASE_TEMPLATE_DIR in its environment, which every suite gets).
function(ondavia_add_qtest name)
    cmake_parse_arguments(ARG "XVFB;DATABASE_TEMPLATES" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ondavia_testsupport Qt5::Test ${ARG_LIBS})
    ondavia_suite_pch(${name} ${ARG_LIBS})
    if(ARG_DATABASE_TEMPLATES)
        add_dependencies(${name} ondavia_database_templates)
    endif()
    # Suites over the extension library fail on a message box or sign-in
    # prompt they did not answer.
    set(guarded QtExtLib bassqt OndaviaCore)
    foreach(lib IN LISTS ARG_LIBS)
        if(lib IN_LIST guarded)
            target_link_libraries(${name} PRIVATE ondavia_dialogguard)
            break()
        endif()
    endforeach()
    # Suites over the program's core build windows that start up when the
    # suite asks, not a second after they were made.
    if("OndaviaCore" IN_LIST ARG_LIBS)
        target_link_libraries(${name} PRIVATE ondavia_startguard)
    endif()
    # Under ThreadSanitizer the sanitizer is told of Qt's lock hand-overs,
    # which the Qt library (not built with it) cannot tell it itself.
    if(ONDAVIA_TSAN)
        target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/tsan/qtsync.cpp)
        target_link_libraries(${name} PRIVATE ${CMAKE_DL_LIBS})
    endif()
    if(ARG_XVFB)
        add_test(NAME ${name} COMMAND sh -c
            "command -v xvfb-run >/dev/null 2>&1 && exec xvfb-run -a -s '-screen 0 1280x1024x24' \"$0\"; ONDAVIA_MISSING_XVFB=1 QT_QPA_PLATFORM=offscreen exec \"$0\""
            $<TARGET_FILE:${name}>)
        set(platform xcb)
    else()
        add_test(NAME ${name} COMMAND ${name})
        set(platform offscreen)
    endif()
    set_tests_properties(${name} PROPERTIES
        TIMEOUT ${ARG_TIMEOUT}
        LABELS "${ARG_LABELS}"
        ENVIRONMENT "QT_QPA_PLATFORM=${platform};ONDAVIA_AUDIO_DEVICE=nosound;ONDAVIA_SOURCE_DIR=${PROJECT_SOURCE_DIR};ONDAVIA_DATABASE_TEMPLATE_DIR=${ONDAVIA_DATABASE_TEMPLATE_DIR};QT_LOGGING_RULES=*.debug=false;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp:print_suppressions=0")
endfunction()

# ondavia_add_fuzzer(<name> SOURCES <files>... [LIBS <targets>...] [CORPUS <dir>]
#                    [RUNS_PERCENT <n>])
# A libFuzzer target; the CI runs it for a short while from its seed corpus.
# RUNS_PERCENT: a target whose every input costs a connection or a file (a
# loopback server, a settings file) runs that share of the inputs the others
# run (default 100), so the fuzz phase stays short.
function(ondavia_add_fuzzer name)
    cmake_parse_arguments(ARG "" "CORPUS;RUNS_PERCENT" "SOURCES;LIBS" ${ARGN})
    if(NOT ARG_RUNS_PERCENT)
        set(ARG_RUNS_PERCENT 100)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set_property(GLOBAL APPEND PROPERTY ONDAVIA_FUZZERS "${name}|${ARG_CORPUS}|${ARG_RUNS_PERCENT}")
endfunction()
