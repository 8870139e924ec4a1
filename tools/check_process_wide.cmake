# Fails when a header of the game's folders declares a mutable process-wide
# variable: `inline` or `extern` (or namespace-scope `static`) without const.
# The game's state has owners that hand it down as parameters; the few
# records that stay process-wide are named in ALLOWED as folder/file.h:name
# (docs/architecture.md says why each one stays).
# Run with -DSOURCE_DIR=... -DFOLDERS=a,b,... [-DALLOWED=x/y.h:name,...]
cmake_policy(SET CMP0057 NEW)
string(REPLACE "," ";" FOLDERS "${FOLDERS}")
string(REPLACE "," ";" ALLOWED "${ALLOWED}")
set(problems "")
foreach(folder ${FOLDERS})
  file(GLOB headers ${SOURCE_DIR}/${folder}/*.h)
  foreach(path ${headers})
    file(STRINGS ${path} lines REGEX "^(inline|extern|static|thread_local)[ \t]")
    foreach(line ${lines})
      if(line MATCHES "(^|[^a-zA-Z_])(const|constexpr|constinit)[ \t]" OR line MATCHES "^extern[ \t]+\"C\"")
        continue()
      endif()
      # An initialiser may call a function; a declaration with parentheses
      # before it is a function, not a variable, unless it names a pointer
      # to one: (*name).
      string(REGEX REPLACE "[ \t]*(=|\\{).*$" "" declared "${line}")
      if(declared MATCHES "\\([ \t]*\\*[ \t]*([A-Za-z_][A-Za-z0-9_]*)[ \t]*\\)")
        set(declared "${CMAKE_MATCH_1}")
      elseif(declared MATCHES "\\(")
        continue()
      endif()
      string(REGEX REPLACE "//.*$" "" declared "${declared}")
      string(REGEX REPLACE "\\[.*$" "" declared "${declared}")
      string(REGEX REPLACE "[ \t;]+$" "" declared "${declared}")
      string(REGEX MATCH "[A-Za-z_][A-Za-z0-9_]*$" name "${declared}")
      file(RELATIVE_PATH shown ${SOURCE_DIR} ${path})
      if("${shown}:${name}" IN_LIST ALLOWED)
        continue()
      endif()
      string(APPEND problems "  ${shown}: ${line}\n")
    endforeach()
  endforeach()
endforeach()
if(problems)
  message(FATAL_ERROR "Mutable process-wide variables declared in headers:\n${problems}")
endif()
