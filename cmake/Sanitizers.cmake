# ZANDLE_SANITIZE=address,undefined (or thread) instruments every target, libraries and tests
# alike, so a fault stops the test where it happens. Undefined behaviour is never recovered from:
# a finding fails the test instead of scrolling past in its output.
if(ZANDLE_SANITIZE STREQUAL "")
  return()
endif()
if(ZANDLE_FUZZ)
  message(FATAL_ERROR "ZANDLE_FUZZ brings its own sanitizers; leave ZANDLE_SANITIZE empty")
endif()
set(zandle_sanitize_flags -fsanitize=${ZANDLE_SANITIZE} -fno-omit-frame-pointer)
if(ZANDLE_SANITIZE MATCHES "undefined")
  list(APPEND zandle_sanitize_flags -fno-sanitize-recover=undefined)
endif()
add_compile_options(${zandle_sanitize_flags})
add_link_options(-fsanitize=${ZANDLE_SANITIZE})
message(STATUS "Zandle: sanitizers ${ZANDLE_SANITIZE}")
