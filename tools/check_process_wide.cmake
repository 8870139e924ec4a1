# Fails when a header of the game's folders declares a mutable process-wide
# variable: `inline` or `extern` (or namespace-scope `static`) without const;
# and when a source file of those folders defines one at file scope (in an
# anonymous namespace too: it is still one per process).
# The game's state has owners that hand it down as parameters; the few
# records that stay process-wide are named in ALLOWED as folder/file:name
# (docs/architecture.md says why each one stays).
# Run with -DSOURCE_DIR=... -DFOLDERS=a,b,... [-DALLOWED=x/y.h:name,...]
cmake_policy(SET CMP0057 NEW)
string(REPLACE "," ";" FOLDERS "${FOLDERS}")
string(REPLACE "," ";" ALLOWED "${ALLOWED}")
set(problems "")

# Adds `line` of `path` to the problems unless it declares no variable or an
# allowed one. An initialiser may call a function; a declaration with
# parentheses before it is a function, not a variable, unless it names a
# pointer to one: (*name).
function(check_declaration path line)
  if(line MATCHES "(^|[^a-zA-Z_])(const|constexpr|constinit)[ \t]")
    return()
  endif()
  string(REGEX REPLACE "[ \t]*(=|\\{|;).*$" "" declared "${line}")
  if(declared MATCHES "\\([ \t]*\\*[ \t]*([A-Za-z_][A-Za-z0-9_]*)[ \t]*\\)")
    set(declared "${CMAKE_MATCH_1}")
  elseif(declared MATCHES "\\(")
    return()
  endif()
  string(REGEX REPLACE "//.*$" "" declared "${declared}")
  string(REGEX REPLACE "\\[.*$" "" declared "${declared}")
  string(REGEX REPLACE "[ \t]+$" "" declared "${declared}")
  string(REGEX MATCH "[A-Za-z_][A-Za-z0-9_]*$" name "${declared}")
  file(RELATIVE_PATH shown ${SOURCE_DIR} ${path})
  if("${shown}:${name}" IN_LIST ALLOWED)
    return()
  endif()
  set(problems "${problems}  ${shown}: ${line}\n" PARENT_SCOPE)
endfunction()

foreach(folder ${FOLDERS})
  file(GLOB headers ${SOURCE_DIR}/${folder}/*.h)
  foreach(path ${headers})
    file(STRINGS ${path} lines REGEX "^(inline|extern|static|thread_local)[ \t]")
    foreach(line ${lines})
      if(NOT line MATCHES "^extern[ \t]+\"C\"")
        check_declaration(${path} "${line}")
      endif()
    endforeach()
  endforeach()
  # Source files: a declaration starts at the left margin (the code's style
  # puts file-scope names there and indents everything inside a function or
  # record). What is no variable is skipped: namespaces, types, templates,
  # aliases, function heads and prototypes.
  file(GLOB sources ${SOURCE_DIR}/${folder}/*.cpp)
  foreach(path ${sources})
    file(STRINGS ${path} lines REGEX "^[A-Za-z].*[;{=][ \t]*$")
    foreach(line ${lines})
      if(NOT line MATCHES "^(namespace|using|template|struct|enum|class|union|typedef|static_assert|extern \"C\")([ \t]|$)")
        check_declaration(${path} "${line}")
      endif()
    endforeach()
  endforeach()
endforeach()
if(problems)
  message(FATAL_ERROR "Mutable process-wide variables declared in headers or defined in source files:\n${problems}")
endif()
