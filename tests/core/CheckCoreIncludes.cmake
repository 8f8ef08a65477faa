cmake_minimum_required(VERSION 3.25)
# Fails when a file of the core includes anything but a C++ standard library header or another
# header of the core itself (quoted, from the repository root: "core/..."). Run with
# -DCORE_DIR=<core>.
if(NOT CORE_DIR)
    message(FATAL_ERROR "CORE_DIR is not set")
endif()

set(standard_headers
    algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat charconv
    chrono cinttypes climits clocale cmath codecvt compare complex concepts condition_variable
    coroutine csetjmp csignal cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar
    cwctype deque exception execution expected filesystem format forward_list fstream functional
    future initializer_list iomanip ios iosfwd iostream istream iterator latch limits list locale
    map memory memory_resource mutex new numbers numeric optional ostream queue random ranges
    ratio regex scoped_allocator semaphore set shared_mutex source_location span sstream stack
    stacktrace stdexcept stop_token streambuf string string_view syncstream system_error thread
    tuple type_traits typeindex typeinfo unordered_map unordered_set utility valarray variant
    vector version)
# The core runs on one thread and touches no files or processes.
set(forbidden_standard_headers
    thread mutex shared_mutex condition_variable future barrier latch semaphore stop_token
    filesystem fstream iostream csignal)

file(GLOB_RECURSE sources "${CORE_DIR}/*.h" "${CORE_DIR}/*.hpp" "${CORE_DIR}/*.cpp")
if(NOT sources)
    message(FATAL_ERROR "no sources found under ${CORE_DIR}")
endif()

set(violations "")
foreach(source IN LISTS sources)
    file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS lines)
        if(line MATCHES "#[ \t]*include[ \t]*<([^>]+)>")
            set(header "${CMAKE_MATCH_1}")
            if(NOT header IN_LIST standard_headers OR header IN_LIST forbidden_standard_headers)
                list(APPEND violations "${source}: <${header}>")
            endif()
        elseif(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
            set(header "${CMAKE_MATCH_1}")
            if(header MATCHES "\\.\\." OR NOT header MATCHES "^core/" OR NOT EXISTS "${CORE_DIR}/../${header}")
                list(APPEND violations "${source}: \"${header}\" is not a header of the core")
            endif()
        else()
            list(APPEND violations "${source}: unrecognised include: ${line}")
        endif()
    endforeach()
endforeach()

if(violations)
    list(JOIN violations "\n  " report)
    message(FATAL_ERROR "The core may include only C++ standard headers and its own headers:\n  ${report}")
endif()
list(LENGTH sources count)
message(STATUS "${count} core files include only standard and core headers")
